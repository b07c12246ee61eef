// The settings window on the world map (music, effects, help, about) and the pause window in a
// level (music, effects, play again, quit; again and quit are confirmed first). Both have the
// comfort switches too (reduced motion, larger text). The switches are the sound manager's and
// the comfort flags; each toggle is kept in the sound settings file.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/WinOriginType.h"
#include "windows/BaseUI.h"
#include "windows/ConfirmKind.h"

class SettingPopWin : public BaseUI {
  public:
    static constexpr const char* kLayout = "PopSetting";
    /// Knob x within its switch, on and off, and its y.
    static constexpr float kKnobOnX = 105, kKnobOffX = 0, kKnobY = 13.5f;
    /// How far above the screen the panel goes before help (1300) or about (300) opens.
    static constexpr float kHelpRise = 1300, kAboutRise = 300;
    static const std::vector<std::string>& widgetNames();

    /// `onDone` runs once when the window goes (back, help, about, again or quit).
    static SettingPopWin* create(WinOriginType origin, const std::function<void()>& onDone = nullptr);
    using BaseUI::init;
    bool init(WinOriginType origin, const std::function<void()>& onDone);

    void btBackCallBack() override;

  private:
    void showKnobs();
    void onMusic(TouchEventType type);
    void onEffect(TouchEventType type);
    /// Reduced motion and larger text: flips the flag, keeps it, redraws the knobs.
    void onComfort(TouchEventType type, bool& flag);
    /// Help and about (map form): the panel rises, then the window closes and `next` opens.
    void leaveFor(float rise, void (*next)());
    /// Again and quit (level form): confirm feedback, then the confirm window.
    void onLevelButton(engine::Ref* sender, TouchEventType type, ConfirmKind kind);
};
