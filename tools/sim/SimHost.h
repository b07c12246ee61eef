// The screen around the board in the simulator: nothing is shown, every banner and shot ends at
// once, and the host notes when the board reports itself unplayable. The end of the level goes to
// the player record and the window manager's log as in the game (no window is shown).
#pragma once

#include "board/BoardHost.h"
#include "player/UserData.h"
#include "windows/PublicPopWin.h"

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
    void showShuffleTip(const std::function<void()>& callback) override {
        PublicPopWin::showTip(TipShuffle, callback); // no screen: recorded, and runs at once
    }
    void afterUseProps() override {}
    void onBoardUnplayable() override { unplayable = true; }
    void onLevelEnd(const LevelResult& result, bool goalReached) override {
        if (!result.won) {
            PublicPopWin::showFailedWin(goalReached ? FailedNoStar : FailedLimit);
            return;
        }
        UserData::getInstance()->applyLevelResult(result);
        PublicPopWin::showVictoryWin(result);
    }

    bool unplayable = false;
};
