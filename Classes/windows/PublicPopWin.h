// The window manager: opens every pop-up window on the running main screen (the world map or the
// level scene) at z-order 99, announces it with "OpenWinEvent" and keeps the open windows in the
// order they were opened, so that the back key always closes the one on top first. Every request is also
// written to a record of strings ("victory", "tip:1",
// ...), kept whether or not a screen is there, so the simulator and headless tests can tell what
// the game asked for with no scene at all.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/WinOriginType.h"
#include "board/LevelResult.h"
#include "windows/ConfirmKind.h"
#include "windows/FailedType.h"
#include "windows/TipType.h"

namespace engine {
class Node;
}
class BaseUI;

class PublicPopWin {
  public:
    using Callback = std::function<void()>;

    /// Z-order of every window on its host screen.
    static constexpr int kWindowZOrder = 99;

    /// The start-level window for level `mapId`. Recorded as "start".
    static void showStartGameWin(int mapId);
    /// The same for the level last chosen (Global::currMapId).
    static void showStartGameWin();
    // The settings, victory and failed windows run `onDone` once when they go, whichever way.

    /// The settings window; from a level it is the pause menu. Recorded as "setting:<origin>".
    static void showSettingWin(WinOriginType origin, const Callback& onDone = nullptr);
    /// The victory window for a won level whose result the level scene has already applied to
    /// the player record. Recorded as "victory".
    static void showVictoryWin(const LevelResult& result, const Callback& onDone = nullptr);
    /// The victory window for the live board's level (MapBoard::getInstance()): its result is
    /// applied to the player record (gold, stars, one save) when the window opens. Recorded as
    /// "victory"; with no screen nothing is applied.
    static void showVictoryWin(const Callback& onDone = nullptr);
    /// The failed window for a lost level's result. Recorded as "failed:<type>".
    static void showFailedWin(FailedType type, const LevelResult& result, const Callback& onDone = nullptr);
    /// The same for the level last chosen (Global::currMapId).
    static void showFailedWin(FailedType type, const Callback& onDone = nullptr);
    /// Recorded as "store".
    static void showStoreWin();
    /// Recorded as "help".
    static void showHelpWin();
    /// Play again or quit the level (asked from the pause menu). Recorded as "confirm:<kind>"
    /// with the kind's number.
    static void showConfirmWin(ConfirmKind kind);
    /// The same for a kind given by its number (1 play again, 2 quit the level).
    static void showConfirmWin(int kind);
    /// The game's quit question (a confirm window, ConfirmQuitGame) on the running screen, the loading
    /// scene included; `answer` runs once with the player's choice. False, with no answer, when
    /// there is no scene to show it on. Recorded as "quit".
    static bool showQuitWin(const std::function<void(bool yes)>& answer);
    /// Recorded as "about".
    static void showAbout();
    /// Recorded as "freePackage".
    static void showFreePackage();
    /// Builds a window that a screen outside this folder defines (auto-released, or null).
    using WindowFactory = std::function<BaseUI*(int arg)>;
    /// The world map registers its two windows here ("lock" takes the level, "unknow" nothing);
    /// an empty factory removes one. A window with no factory is recorded but not opened.
    static void registerWindow(const std::string& name, WindowFactory factory);
    /// The region-unlock window before `level`. Recorded as "lock:<level>".
    static void showLockPopWin(int level);
    /// The end-of-map notice; sends no "OpenWinEvent". Recorded as "unknow".
    static void showUnknow();
    /// A tip that closes itself after a moment and then runs `callback`; not recorded for the
    /// back key and sends no "OpenWinEvent". With no screen to show it on, the callback runs at
    /// once (the board waits on it). Recorded as "tip:<type>".
    static void showTip(TipType type, const Callback& callback = nullptr);

    /// The back key: the top window's back action runs as if its back button were released
    /// (recorded as "close"); at once the window below it (or none) becomes the top. Nothing
    /// without an open window.
    static void closePopWin();
    /// A window closing itself: it leaves the open windows, the one below it becomes the top, and
    /// "CloseWinEvent" is sent. Without a window: every window is forgotten.
    static void setOpenWinEmpty(engine::Node* closed = nullptr);
    /// A window that is destroyed leaves the open windows (no event).
    static void forgetWin(engine::Node* window);

    /// The window the back key closes: the top one of those opened and not yet closed. Not owned.
    static engine::Node* openWin;

    /// The screen windows open on: the world map if it runs, else the level scene; null if none.
    static engine::Node* getHost();
    /// Puts a window on the host as the standard opening does: record for the back key (unless
    /// `recordIt` is false), "OpenWinEvent" (unless `announce` is false), z-order 99. False, and
    /// the window dropped, when there is no host or no window.
    static bool openWindow(BaseUI* window, bool recordIt = true, bool announce = true);

    /// What was asked so far, in order (see each operation).
    static const std::vector<std::string>& getRequests();
    static void clearRequests();
};
