// The failed window: play the same level again (its start window over the level scene) or go
// back to the world map. It shows how far the player got (the goal's count and the score, each
// against its target) and cheers "So close" only when they nearly made it. Looks the same for
// both FailedType values: what it shows comes from the board.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "windows/BaseUI.h"
#include "windows/FailedType.h"

class MapBoard;
class SysMap;

class FailedPopWin : public BaseUI {
  public:
    /// What the window says about a lost level.
    struct Outcome {
        std::string goal;     ///< the goal against its target ("Shells broken: 18 of 25")
        std::string score;    ///< the score, against the one-star score once the goal was reached
        bool isClose = false; ///< at least kCloseShare of the way there
    };
    /// The share of the target that counts as close.
    static constexpr double kCloseShare = 0.85;
    /// The outcome of the board's level; `record` is its level record (the targets at the start).
    static Outcome outcomeOf(const MapBoard& board, const SysMap& record);

    static constexpr const char* kLayout = "PopFail";
    static const std::vector<std::string>& widgetNames();

    /// The callback is kept and never called.
    static FailedPopWin* create(FailedType type, const std::function<void()>& callback = nullptr);
    using BaseUI::init;
    bool init(FailedType type, const std::function<void()>& callback);

    void btConfirmCallBack() override; ///< again
    void btBackCallBack() override;    ///< back to the map
    FailedType getType() const { return type_; }

  private:
    void showOutcome();

    FailedType type_ = FailedLimit;
    std::function<void()> callback_;
};
