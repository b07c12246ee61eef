// The about box: six lines read from "about/about.plist" (keys labelLeft1..3, labelRight1..3);
// without that file the layout's own texts stay.
#pragma once

#include <string>
#include <vector>

#include "windows/BaseUI.h"

class AboutPopWin : public BaseUI {
  public:
    static constexpr const char* kLayout = "PopAbout";
    static constexpr const char* kAboutFile = "about/about.plist";
    static const std::vector<std::string>& widgetNames();

    static AboutPopWin* create();
    bool init() override;

  private:
    void showTexts();
};
