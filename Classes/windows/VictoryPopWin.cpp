/*
 * Fills the window for a won level from a copy of its LevelResult and routes its three buttons.
 * init sends the statistics, loads and places the panel, writes the values, then binds the
 * buttons. Next and back both close the window and change to the world map, differing in one
 * Global flag; again opens a start window instead.
 */
#include "windows/VictoryPopWin.h"

#include "app/Global.h"
#include "app/JniUtil.h"
#include "windows/PublicPopWin.h"

using engine::Vec2;
using engine::ui::Widget;

namespace {

namespace names {
constexpr const char* levelLabel = "aLabelCheckCnt";
constexpr const char* levelLabelIcon = "Image_15_0";
constexpr const char* score = "aLabelScore";
constexpr const char* star = "imgStar"; // + 1..3
constexpr const char* gold = "ALabelGoldCnt";
constexpr const char* btNext = "btNextPoint";
constexpr const char* btBack = "btBack";
constexpr const char* btAgain = "btAgain";
} // namespace names

constexpr float kLevelIconGap = 25;

} // namespace

const std::vector<std::string>& VictoryPopWin::widgetNames() {
    // Built once, on the first call. The std::string around each digit is needed because two C
    // strings cannot be joined with +.
    static const std::vector<std::string> list = {names::levelLabel,
                                                  names::levelLabelIcon,
                                                  names::score,
                                                  names::star + std::string("1"),
                                                  names::star + std::string("2"),
                                                  names::star + std::string("3"),
                                                  names::gold,
                                                  names::btNext,
                                                  names::btBack,
                                                  names::btAgain};
    return list;
}

VictoryPopWin* VictoryPopWin::create(const LevelResult& result, const std::function<void()>& onDone) {
    return engine::createAutoreleased<VictoryPopWin>(result, onDone);
}

bool VictoryPopWin::init(const LevelResult& result, const std::function<void()>& onDone) {
    if (!BaseUI::init()) return false;
    result_ = result;
    setOnDone(onDone);
    // Sent while the window is being built, so every window created for a result reports the win
    // and its gold again.
    JniUtil::stat(StatVictory, 0, result_.level, 1);
    initWidget(kLayout, 2);
    fitPanel();
    Vec2 rest = getPos();
    slideIn(true, Vec2(rest.x, rest.y - kDrop));

    setValue(names::levelLabel, std::to_string(result_.level));
    if (Widget* label = getWidgetByName(names::levelLabel)) {
        label->setAnchorPoint(Vec2(0.5f, 0.5f));
        // The icon is the label's child, so its x counts from the label's left edge: a 60 wide
        // label puts it at 85. The width must be read after setValue, since it depends on the
        // digits.
        if (engine::Node* icon = label->getChildByName(names::levelLabelIcon))
            icon->setPositionX(label->getContentSize().width + kLevelIconGap);
    }

    setValue(names::score, std::to_string(result_.score));
    // Earned stars are the ones switched to not bright: with 2 stars, imgStar1 and imgStar2 change
    // and imgStar3 stays as laid out.
    for (int i = 1; i <= result_.stars && i <= 3; ++i)
        if (Widget* star = getWidgetByName(names::star + std::to_string(i))) star->setBright(false);
    setValue(names::gold, std::to_string(result_.gold));
    JniUtil::stat(StatGoldWon, 0, result_.gold, 1);

    bindConfirm(names::btNext);
    bindClose(names::btBack);
    bindButton(names::btAgain, [this](engine::Ref* s, TouchEventType t) { onAgain(s, t); });
    setDefaultButton(names::btNext);
    return true;
}

void VictoryPopWin::onAgain(engine::Ref* sender, TouchEventType type) {
    if (!pressFeedback(sender, type)) return;
    // Only an accepted press gets here; the start window is left to the slide's callback.
    slideOut(kConfirmRise, [this] { btAgainCallBack(); });
}

void VictoryPopWin::btConfirmCallBack() {
    closePopWin();
    // The flags are set before the scene change so that the map can read them; the level passed is
    // the one just won, not the next.
    Global::is_GetNewAnimal = true;
    Global::is_EnterNextPoint = true;
    Global::changeScene(WOT_MAIN, result_.level);
}

void VictoryPopWin::btBackCallBack() {
    closePopWin();
    Global::is_GetNewAnimal = true;
    // Written explicitly so that a true left by an earlier next does not carry over.
    Global::is_EnterNextPoint = false;
    Global::changeScene(WOT_MAIN, result_.level);
}

void VictoryPopWin::btAgainCallBack() {
    closePopWin();
    PublicPopWin::showStartGameWin(result_.level);
}
