// The start-level window for one level: its number, its target, the four props it
// offers with the player's count of each, and start, back and help. Start needs a heart and
// switches to the level scene (which spends the heart). A level file that cannot be loaded or
// played is reported in the window instead, and start is disabled.
#pragma once

#include <string>
#include <vector>

#include "windows/BaseUI.h"

class SysMap;

class StartGamePopWin : public BaseUI {
  public:
    static constexpr const char* kLayout = "PopStartGame";
    /// Every widget name the window looks up.
    static const std::vector<std::string>& widgetNames();

    static StartGamePopWin* create(int mapId);
    using BaseUI::init;
    bool init(int mapId);
    /// The level this window starts.
    int getMapId() const { return mapId_; }

    void btConfirmCallBack() override;
    void btBackCallBack() override;

    /// Why level `mapId` cannot be started ("" when it can): a missing or short file, or a
    /// layout the level check finds unplayable. Names the file.
    static std::string levelProblem(int mapId);

  private:
    void onHelp(engine::Ref* sender, TouchEventType type);
    void showLevel();
    void showProps(const SysMap& map);
    void showTarget(const SysMap& map);
    void showGoalWords(const SysMap& map);
    void showProblem();
    static engine::Node* makeTargetCount(int count);

    std::string problem_;
    int mapId_ = 0;
};
