// The screen around a running board, as the board sees it: where it reports score, limit and
// combos, where the bonus sequence and the shuffle notice are shown, and whom it tells that a prop
// was spent, that the level cannot go on or how it ended. The level scene (BoardView) implements
// it; tests and tools implement their own, so the board runs without any screen. This is the
// board's only way out: it includes no window, scene or player record.
#pragma once

#include <functional>

#include "board/LevelResult.h"
#include "engine/Types.h"

class BoardHost {
  public:
    virtual ~BoardHost() = default;

    /// A cell scored: its lower-left corner in world coordinates and the board's new total.
    virtual void updateScore(const engine::Vec2& worldPos, int totalScore) = 0;
    /// The board's limit (moves or seconds left) changed.
    virtual void updateMapLimitValue() = 0;
    /// A chain ended with `combo` as its combo count.
    virtual void playComboAction(int combo) = 0;
    /// The bonus-time banner; the board waits until `callback` runs.
    virtual void playBonusTimeAction(const std::function<void()>& callback) = 0;
    /// One bonus shot towards `point` (world coordinates); the board waits until `callback` runs.
    virtual void bonusAction(const std::function<void()>& callback, const engine::Vec2& point) = 0;
    /// The notice before a shuffle; the board waits until `callback` runs.
    virtual void showShuffleTip(const std::function<void()>& callback) = 0;
    /// A waiting swap or clear prop has been spent.
    virtual void afterUseProps() = 0;
    /// The board cannot go on (no first board with a move, or a chain cut off mid-level):
    /// the screen tells the player and leaves the level. Called once, when it becomes true.
    virtual void onBoardUnplayable() = 0;
    /// The level has ended, once: `result.won` when the goal was reached with a star; lost with
    /// `goalReached` when the goal was reached without one, else the limit ran out. The host
    /// applies a won result to the player record and opens the victory or failure window.
    virtual void onLevelEnd(const LevelResult& result, bool goalReached) = 0;
};
