// The level scene as the board sees it: the operations the board calls to show score, limit,
// combos and the bonus sequence, and to end a prop. This is the stand-in until the level-scene
// work builds the real screen: every banner and shot calls its callback at once, as if its
// animation had ended, so the board goes on.
#pragma once

#include <functional>

#include "engine/Scene.h"

class BoardView : public engine::Layer {
  public:
    static BoardView* create();

    /// A cell scored: its lower-left corner in world coordinates and the board's new total.
    virtual void updateScore(const engine::Vec2& worldPos, int totalScore);
    /// The board's limit changed.
    virtual void updateMapLimitValue();
    /// A chain ended with `combo` as its combo count.
    virtual void playComboAction(int combo);
    /// The bonus-time banner; `callback` runs when it ends (here: at once).
    virtual void playBonusTimeAction(const std::function<void()>& callback);
    /// One bonus shot towards `point` (world); `callback` runs when it lands (here: at once).
    virtual void bonusAction(const std::function<void()>& callback, const engine::Vec2& point);
    /// A waiting swap or clear prop has been spent.
    virtual void afterUseProps();

    /// True until the target window shown when the level opens has gone; the back key waits.
    bool isShowingTarget = true;
};
