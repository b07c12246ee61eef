// The victory window: level number, final score, stars and the gold award, which it pays into
// the player's gold once, when it is built. Next level and back lead to the world map (next also
// opens the next level's start window there); again opens this level's start window.
#pragma once

#include <string>
#include <vector>

#include "windows/BaseUI.h"

class VictoryPopWin : public BaseUI {
  public:
    static constexpr const char* kLayout = "PopVictory";
    /// The panel rests this much lower than other windows.
    static constexpr float kDrop = 100;
    static const std::vector<std::string>& widgetNames();

    static VictoryPopWin* create();
    bool init() override;

    void btConfirmCallBack() override; ///< next level
    void btBackCallBack() override;    ///< back to the map
    void btAgainCallBack();            ///< play again

  private:
    void onAgain(engine::Ref* sender, TouchEventType type);
};
