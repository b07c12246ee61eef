#include "windows/VictoryPopWin.h"

#include "app/Global.h"
#include "app/JniUtil.h"
#include "board/MapBoard.h"
#include "player/UserData.h"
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
constexpr int kStatVictory = 5, kStatGold = 7;

} // namespace

const std::vector<std::string>& VictoryPopWin::widgetNames() {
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

VictoryPopWin* VictoryPopWin::create() {
    return engine::createAutoreleased<VictoryPopWin>();
}

bool VictoryPopWin::init() {
    if (!BaseUI::init()) return false;
    UserData* user = UserData::getInstance();
    user->saveData();
    JniUtil::stat(kStatVictory, 0, Global::currMapId, 1);
    initWidget(kLayout, 2);
    fitPanel();
    Vec2 rest = getPos();
    slideIn(true, Vec2(rest.x, rest.y - kDrop));

    setValue(names::levelLabel, std::to_string(Global::currMapId));
    if (Widget* label = getWidgetByName(names::levelLabel)) {
        label->setAnchorPoint(Vec2(0.5f, 0.5f));
        if (engine::Node* icon = label->getChildByName(names::levelLabelIcon))
            icon->setPositionX(label->getContentSize().width + kLevelIconGap);
    }

    MapBoard* board = MapBoard::getInstance();
    int stars = board ? board->getStar() : 0;
    int award = board ? board->getAwardGold() : 0;
    setValue(names::score, std::to_string(board ? int(board->score) : 0));
    for (int i = 1; i <= stars && i <= 3; ++i)
        if (Widget* star = getWidgetByName(names::star + std::to_string(i))) star->setBright(false);
    setValue(names::gold, std::to_string(award));
    JniUtil::stat(kStatGold, 0, award, 1);
    user->addGold(award);

    bindConfirm(names::btNext);
    bindClose(names::btBack);
    bindButton(names::btAgain, [this](engine::Ref* s, TouchEventType t) { onAgain(s, t); });
    setDefaultButton(names::btNext);
    return true;
}

void VictoryPopWin::onAgain(engine::Ref* sender, TouchEventType type) {
    if (!pressFeedback(sender, type)) return;
    slideOut(kConfirmRise, [this] { btAgainCallBack(); });
}

void VictoryPopWin::btConfirmCallBack() {
    closePopWin();
    Global::is_GetNewAnimal = true;
    Global::is_EnterNextPoint = true;
    Global::changeScene(WOT_MAIN);
}

void VictoryPopWin::btBackCallBack() {
    closePopWin();
    Global::is_GetNewAnimal = true;
    Global::is_EnterNextPoint = false;
    Global::changeScene(WOT_MAIN);
}

void VictoryPopWin::btAgainCallBack() {
    closePopWin();
    PublicPopWin::showStartGameWin();
}
