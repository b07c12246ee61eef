// The target window shown over the board when a level opens: it drops in, shows the level's
// target, and leaves by itself after a pause or on a tap. Leaving starts play: the countdown
// for a timed level, the board for a level limited by moves. The level scene adds it itself;
// it is not recorded for the back key and sends no "OpenWinEvent".
#pragma once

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

    /// The goal of level `mapId` (0: the level last chosen, Global::currMapId).
    static TargetPopWin* create(MapLimit limitType, int mapId = 0);
    using BaseUI::init;
    bool init(MapLimit limitType, int mapId);

    /// Clears the scene's target flag, starts play and closes; runs once.
    void btBackCallBack() override;
    bool isClosed() const { return closed_; }

  private:
    void showTarget();
    void showGoalWords(const SysMap& map);
    MapLimit limitType_ = MapLimitMove;
    int mapId_ = 0;
    bool closed_ = false;
};
