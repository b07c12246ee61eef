// The victory window: level number, final score, stars and the gold award of a won level's
// result, which the level scene has already applied to the player record (and saved) before the
// window shows. Next level and back lead to the world map with the result's level (next also
// opens the next level's start window there); again opens this level's start window.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "board/LevelResult.h"
#include "windows/BaseUI.h"

class VictoryPopWin : public BaseUI {
  public:
    static constexpr const char* kLayout = "PopVictory";
    /// The panel rests this much lower than other windows.
    static constexpr float kDrop = 100;
    static const std::vector<std::string>& widgetNames();

    /// `onDone` runs once when the window goes (next, back or again).
    static VictoryPopWin* create(const LevelResult& result, const std::function<void()>& onDone = nullptr);
    using BaseUI::init;
    bool init(const LevelResult& result, const std::function<void()>& onDone);
    const LevelResult& getResult() const { return result_; }

    void btConfirmCallBack() override; ///< next level
    void btBackCallBack() override;    ///< back to the map
    void btAgainCallBack();            ///< play again

  private:
    void onAgain(engine::Ref* sender, TouchEventType type);

    LevelResult result_;
};
