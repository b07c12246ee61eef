// The screen around the board in the simulator: nothing is shown, every banner and shot ends at
// once, and the host notes when the board reports itself unplayable.
#pragma once

#include "board/BoardHost.h"

class SimHost : public BoardHost {
  public:
    void updateScore(const engine::Vec2&, int) override {}
    void updateMapLimitValue() override {}
    void playComboAction(int) override {}
    void playBonusTimeAction(const std::function<void()>& callback) override {
        if (callback) callback();
    }
    void bonusAction(const std::function<void()>& callback, const engine::Vec2&) override {
        if (callback) callback();
    }
    void afterUseProps() override {}
    void onBoardUnplayable() override { unplayable = true; }

    bool unplayable = false;
};
