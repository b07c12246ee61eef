// Asks before playing the level again (kind 1: yes opens its start window) or quitting it
// (kind 2: yes returns to the world map). No closes the window and play goes on.
#pragma once

#include <string>
#include <vector>

#include "windows/BaseUI.h"

class ConfirmPopWin_1 : public BaseUI {
  public:
    static constexpr const char* kLayout = "PopConfirm1";
    static const std::vector<std::string>& widgetNames();

    static ConfirmPopWin_1* create(int kind);
    using BaseUI::init;
    bool init(int kind);

    void btConfirmCallBack() override;
    void btBackCallBack() override;
    int getKind() const { return kind_; }

  private:
    int kind_ = 1;
};
