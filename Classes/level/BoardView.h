// The level scene's layer. This is the stand-in until the level-scene work builds the real
// screen: as the board's host every banner and shot calls its callback at once, as if its
// animation had ended, so the board goes on.
#pragma once

#include <functional>

#include "board/BoardHost.h"
#include "engine/Scene.h"

class BoardView : public engine::Layer, public BoardHost {
  public:
    static BoardView* create();

    void updateScore(const engine::Vec2& worldPos, int totalScore) override;
    void updateMapLimitValue() override;
    void playComboAction(int combo) override;
    void playBonusTimeAction(const std::function<void()>& callback) override;
    void bonusAction(const std::function<void()>& callback, const engine::Vec2& point) override;
    void afterUseProps() override;
    void onBoardUnplayable() override;

    /// True until the target window shown when the level opens has gone; the back key waits.
    bool isShowingTarget = true;
};
