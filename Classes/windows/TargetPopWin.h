// The target window shown over the board when a level opens: it drops in, shows the level's
// target, and leaves by itself after a pause or on a tap. Leaving starts play through its onDone
// callback (the level scene's: the countdown for a timed level, the board for a level limited by
// moves). The level scene adds it itself; it is not recorded for the back key and sends no
// "OpenWinEvent".
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "board/GameStatus.h"
#include "windows/BaseUI.h"

class SysMap;

class TargetPopWin : public BaseUI {
  public:
    static constexpr const char* kLayout = "PopTarget";
    /// Seconds the window rests before it leaves by itself.
    static constexpr float kRestTime = 1.0f;
    /// Where the panel starts, above the screen.
    static constexpr float kStartY = 1300;
    static const std::vector<std::string>& widgetNames();

    using Callback = std::function<void()>;
    /// The goal of level `mapId` (0: the level last chosen, Global::currMapId); `onDone` runs once
    /// when the window goes (none: the one the level scene registered, setDefaultDone).
    static TargetPopWin* create(MapLimit limitType, int mapId = 0, const Callback& onDone = nullptr);
    using BaseUI::init;
    bool init(MapLimit limitType, int mapId, const Callback& onDone);
    /// What a window made without its own onDone runs when it goes (the level scene sets it).
    static void setDefaultDone(const Callback& onDone);

    /// Clears the scene's target flag, starts play and closes; runs once.
    void btBackCallBack() override;
    bool isClosed() const { return closed_; }

  private:
    void showTarget();
    void showGoalWords(const SysMap& map);
    MapLimit limitType_ = MapLimitMove;
    int mapId_ = 0;
    Callback onDone_;
    bool closed_ = false;
};
