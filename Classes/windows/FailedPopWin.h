// The failed window: play the same level again (its start window over the level scene) or go
// back to the world map. It shows how far the player got (the goal's count and the score, each
// against its target) and cheers "So close" only when they nearly made it. Looks the same for
// both FailedType values: what it shows comes from the board.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "board/LevelResult.h"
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

    /// The window for a lost level's result; `onDone` runs once when the window goes (again or
    /// back).
    static FailedPopWin* create(FailedType type, const LevelResult& result,
                                const std::function<void()>& onDone = nullptr);
    /// The same for the level last chosen (Global::currMapId).
    static FailedPopWin* create(FailedType type, const std::function<void()>& onDone = nullptr);
    using BaseUI::init;
    bool init(FailedType type, const LevelResult& result, const std::function<void()>& onDone);

    void btConfirmCallBack() override; ///< again
    void btBackCallBack() override;    ///< back to the map
    FailedType getType() const { return type_; }
    const LevelResult& getResult() const { return result_; }

  private:
    void showOutcome();

    FailedType type_ = FailedLimit;
    LevelResult result_;
};
