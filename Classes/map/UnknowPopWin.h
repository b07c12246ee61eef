// The end-of-map notice: more levels are on their way. One button closes it. Opened by
// PublicPopWin::showUnknow from the node after the last level.
#pragma once

#include "windows/BaseUI.h"

class UnknowPopWin : public BaseUI {
  public:
    /// Null without the layout "PopUnknow".
    static UnknowPopWin* create();
    bool init() override;

  private:
    UnknowPopWin() = default;
};
