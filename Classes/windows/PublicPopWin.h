// The window manager as the board sees it. This stand-in records what was asked, in order, and
// logs it, until the windows work builds the real windows; the tip's callback runs at once, as if
// the tip had closed.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {
class Node;
}

#include "app/WinOriginType.h"
#include "windows/FailedType.h"
#include "windows/TipType.h"

class PublicPopWin {
  public:
    using Callback = std::function<void()>;

    static void showVictoryWin(const Callback& callback = nullptr);
    static void showFailedWin(FailedType type, const Callback& callback = nullptr);
    static void showTip(TipType type, const Callback& callback = nullptr);
    /// The settings window; from a level it is the pause menu. Recorded as "setting:<origin>".
    static void showSettingWin(WinOriginType origin, const Callback& callback = nullptr);
    /// Closes the recorded window as its back button would (recorded as "close"); clears the record.
    static void closePopWin();

    /// The window the back key closes: the last one opened, until any window closes. Not owned.
    static engine::Node* openWin;

    /// What was asked so far: "victory", "failed:<type>", "tip:<type>".
    static const std::vector<std::string>& getRequests();
    static void clearRequests();
};
