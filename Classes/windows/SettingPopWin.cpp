/*
 * Drives a panel of four switches and two pairs of buttons, set up for the map or for a paused
 * level. The switches have no copy in the window: each handler changes the shared state in
 * SoundMgr or Comfort, has it kept, and redraws the knobs from that state. The buttons that lead
 * elsewhere first slide the panel off the top, and only when that move ends is this window closed
 * and the next one opened.
 */
#include "windows/SettingPopWin.h"

#include "app/Comfort.h"
#include "app/Global.h"
#include "app/JniUtil.h"
#include "app/SoundMgr.h"
#include "engine/Actions.h"
#include "engine/ui/Widgets.h"
#include "windows/PublicPopWin.h"

using engine::Vec2;
using engine::ui::ImageView;
using engine::ui::Widget;

namespace {

namespace names {
constexpr const char* popSetting = "popSetting";
constexpr const char* btBack = "btBackInSetting";
constexpr const char* btMusic = "btMusic";
constexpr const char* musicKnob = "imageMusic";
constexpr const char* btEffect = "btEffect";
constexpr const char* effectKnob = "imageEffect";
constexpr const char* btMotion = "btMotion";
constexpr const char* motionKnob = "imageMotion";
constexpr const char* btBigText = "btBigText";
constexpr const char* bigTextKnob = "imageBigText";
constexpr const char* titleMap = "imgSet";
constexpr const char* titleLevel = "imgPause";
constexpr const char* btHelp = "btHelp";
// The layout calls the about button "btHome"; the string has to match the layout, not the
// constant.
constexpr const char* btAbout = "btHome";
constexpr const char* btAgain = "btAgain";
constexpr const char* btQuit = "btQuit";
} // namespace names

constexpr const char* kMusicOn = "UItex/setting/yingyue1.png";
constexpr const char* kMusicOff = "UItex/setting/yingyue0.png";
constexpr const char* kEffectOn = "UItex/setting/yingxiao1.png";
constexpr const char* kEffectOff = "UItex/setting/yingxiao0.png";
// "On" here means Comfort::reducedMotion is true, so motion1 is the picture for less movement.
constexpr const char* kMotionOn = "UItex/setting/motion1.png";
constexpr const char* kMotionOff = "UItex/setting/motion0.png";
constexpr const char* kBigTextOn = "UItex/setting/text1.png";
constexpr const char* kBigTextOff = "UItex/setting/text0.png";

} // namespace

// Built on the first call and then shared. A widget added to `names` has to be added here by hand
// as well.
const std::vector<std::string>& SettingPopWin::widgetNames() {
    static const std::vector<std::string> list = {
        names::popSetting, names::btBack,     names::btMusic,   names::musicKnob,
        names::btEffect,   names::effectKnob, names::titleMap,  names::titleLevel,
        names::btHelp,     names::btAbout,    names::btAgain,   names::btQuit,
        names::btMotion,   names::motionKnob, names::btBigText, names::bigTextKnob};
    return list;
}

SettingPopWin* SettingPopWin::create(WinOriginType origin, const std::function<void()>& onDone) {
    return engine::createAutoreleased<SettingPopWin>(origin, onDone);
}

bool SettingPopWin::init(WinOriginType origin, const std::function<void()>& onDone) {
    if (!BaseUI::init()) return false;
    setOnDone(onDone);
    // Has to come before the lookups by name below, which search the loaded layout.
    initWidget(kLayout, 2);
    openPop(true);
    // The knobs all start on their off pictures, and showKnobs then sets picture and place from
    // the real values. A widget that is absent or not an ImageView makes the cast null and is
    // passed over.
    if (auto* knob = dynamic_cast<ImageView*>(getWidgetByName(names::musicKnob)))
        knob->loadTexture(kMusicOff);
    if (auto* knob = dynamic_cast<ImageView*>(getWidgetByName(names::effectKnob)))
        knob->loadTexture(kEffectOff);
    if (auto* knob = dynamic_cast<ImageView*>(getWidgetByName(names::motionKnob)))
        knob->loadTexture(kMotionOff);
    if (auto* knob = dynamic_cast<ImageView*>(getWidgetByName(names::bigTextKnob)))
        knob->loadTexture(kBigTextOff);
    showKnobs();

    bindClose(names::btBack);
    bindButton(names::btMusic, [this](engine::Ref*, TouchEventType t) { onMusic(t); });
    bindButton(names::btEffect, [this](engine::Ref*, TouchEventType t) { onEffect(t); });
    // The flag is passed by reference, so onComfort flips Comfort's own value and not a copy.
    bindButton(names::btMotion,
               [this](engine::Ref*, TouchEventType t) { onComfort(t, Comfort::reducedMotion); });
    bindButton(names::btBigText,
               [this](engine::Ref*, TouchEventType t) { onComfort(t, Comfort::largerText); });
    setDefaultButton(names::btBack);

    // Any origin other than WOT_MAIN gets the pause form.
    const bool onMap = origin == WOT_MAIN;
    visible(names::titleMap, onMap);
    visible(names::titleLevel, !onMap);
    // Only the pair of buttons in use is shown and bound. The other pair is never hidden here, so
    // its hidden state has to come from the layout.
    if (onMap) {
        visible(names::btHelp, true);
        visible(names::btAbout, true);
        bindButton(names::btHelp, [this](engine::Ref*, TouchEventType t) {
            if (t == TouchEventType::ENDED) leaveFor(kHelpRise, &PublicPopWin::showHelpWin);
        });
        bindButton(names::btAbout, [this](engine::Ref*, TouchEventType t) {
            if (t == TouchEventType::ENDED) leaveFor(kAboutRise, &PublicPopWin::showAbout);
        });
    } else {
        visible(names::btAgain, true);
        visible(names::btQuit, true);
        bindButton(names::btAgain,
                   [this](engine::Ref* s, TouchEventType t) { onLevelButton(s, t, ConfirmPlayAgain); });
        bindButton(names::btQuit,
                   [this](engine::Ref* s, TouchEventType t) { onLevelButton(s, t, ConfirmQuitLevel); });
    }
    return true;
}

// Reads all four flags afresh on each call, so a handler can call it without saying which switch
// changed.
void SettingPopWin::showKnobs() {
    SoundMgr* sound = SoundMgr::getInstance();
    struct Knob {
        const char* name;
        bool on;
        const char *onImage, *offImage;
    };
    for (const Knob& k : {Knob{names::musicKnob, sound->isMusicOn, kMusicOn, kMusicOff},
                          Knob{names::effectKnob, sound->isSoundOn, kEffectOn, kEffectOff},
                          Knob{names::motionKnob, Comfort::reducedMotion, kMotionOn, kMotionOff},
                          Knob{names::bigTextKnob, Comfort::largerText, kBigTextOn, kBigTextOff}}) {
        auto* knob = dynamic_cast<ImageView*>(getWidgetByName(k.name));
        if (!knob) continue;
        knob->loadTexture(k.on ? k.onImage : k.offImage);
        // A switch that is on puts its knob at (105, 13.5), one that is off at (0, 13.5).
        knob->setPosition(k.on ? kKnobOnX : kKnobOffX, kKnobY);
    }
}

void SettingPopWin::onMusic(TouchEventType type) {
    if (type != TouchEventType::ENDED) return;
    // The order matters: the switch changes first, so that keepSwitches stores the new value and
    // showKnobs draws it.
    SoundMgr::getInstance()->setMusicOn();
    SoundMgr::getInstance()->keepSwitches();
    SoundMgr::getInstance()->playSound(SoundClickBtn);
    showKnobs();
}

void SettingPopWin::onEffect(TouchEventType type) {
    if (type != TouchEventType::ENDED) return;
    SoundMgr::getInstance()->setSoundOn();
    SoundMgr::getInstance()->keepSwitches();
    // Played after the switch has changed, so the click meets the new effects setting, not the old
    // one.
    SoundMgr::getInstance()->playSound(SoundClickBtn);
    showKnobs();
}

void SettingPopWin::onComfort(TouchEventType type, bool& flag) {
    if (type != TouchEventType::ENDED) return;
    // keepSwitches takes no argument and cannot be told the new value, so the flip has to come
    // before it.
    flag = !flag;
    SoundMgr::getInstance()->keepSwitches();
    SoundMgr::getInstance()->playSound(SoundClickBtn);
    showKnobs();
}

void SettingPopWin::leaveFor(float rise, void (*next)()) {
    // A second release while the window is already going is ignored; otherwise `next` could be
    // opened twice.
    if (isClosing()) return;
    SoundMgr::getInstance()->playSound(SoundClickBtn);
    // The panel keeps its x and only rises. With a visible origin of 0 and a height of 1000, help
    // sends it to y 2300 and about to y 1300.
    moveThen(getWidgetByName(names::popSetting), Vec2(getPosX(), visibleOrigin_.y + winSize_.height + rise),
             [this, next] {
                 // Closing comes first, so the next window opens after this one has gone. From
                 // then on only the captured copy of `next` is used, no member of the window.
                 closePopWin();
                 next();
             });
}

void SettingPopWin::onLevelButton(engine::Ref* sender, TouchEventType type, ConfirmKind kind) {
    // pressFeedback is given every touch type and decides when the press counts, which is why
    // there is no ENDED test here.
    if (!pressFeedback(sender, type)) return;
    SoundMgr::getInstance()->playSound(SoundClickBtn);
    moveThen(getWidgetByName(names::popSetting),
             Vec2(getPosX(), visibleOrigin_.y + winSize_.height + kConfirmRise), [this, kind] {
                 closePopWin();
                 JniUtil::stat(StatLevelLeft, 0, Global::currMapId, 1);
                 PublicPopWin::showConfirmWin(kind);
             });
}

// Nothing to save on the way out: each toggle was already kept when it was made.
void SettingPopWin::btBackCallBack() {
    closePopWin();
}
