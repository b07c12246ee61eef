// A short tip over the screen that closes itself after a moment and then runs its callback
// once: before a shuffle of the board (the callback shuffles), after props were bought, and when
// start is pressed without a heart (it then says when the next heart comes, and stays longer).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "windows/BaseUI.h"
#include "windows/TipType.h"

class ConfirmPopWin_2 : public BaseUI {
  public:
    static constexpr const char* kLayout = "PopConfirm2";
    /// Seconds before the tip closes; the heart tip carries a sentence to read.
    static constexpr float kCloseDelay = 0.6f;
    static constexpr float kHeartTipDelay = 2.0f;
    static const std::vector<std::string>& widgetNames();

    static ConfirmPopWin_2* create(TipType type, const std::function<void()>& callback = nullptr);
    using BaseUI::init;
    bool init(TipType type, const std::function<void()>& callback);
    TipType getType() const { return type_; }

    /// "Next heart in 12:34." for that many seconds; "" when none is coming (full or infinite).
    static std::string nextHeartText(int seconds);

  private:
    void onDelay(float dt);
    TipType type_ = TipShuffle;
    std::function<void()> callback_;
};
