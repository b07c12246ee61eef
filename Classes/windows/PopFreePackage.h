// The free gift notice the world map shows on reaching level 11 (a bomb maker) or 12 (a rainbow
// maker). Either button closes it; after a won level it then opens the level's start window.
#pragma once

#include <string>
#include <vector>

#include "windows/BaseUI.h"

class PopFreePackage : public BaseUI {
  public:
    static constexpr const char* kLayout = "PopFreePackage";
    static const std::vector<std::string>& widgetNames();

    static PopFreePackage* create();
    bool init() override;
    void btBackCallBack() override;
};
