#include "windows/FailedPopWin.h"

#include "app/Global.h"
#include "app/JniUtil.h"
#include "windows/PublicPopWin.h"

using engine::Vec2;
using engine::ui::Widget;

namespace {

namespace names {
constexpr const char* levelLabel = "aLabelCheckCnt_0";
constexpr const char* levelLabelIcon = "Image_15_0";
constexpr const char* btAgain = "btAgain";
constexpr const char* btBack = "backInFail";
} // namespace names

constexpr float kLevelIconGap = 26;
const Vec2 kAgainPosition(250, 74);
constexpr int kStatFailed = 4;

} // namespace

const std::vector<std::string>& FailedPopWin::widgetNames() {
    static const std::vector<std::string> list = {names::levelLabel, names::levelLabelIcon, names::btAgain,
                                                  names::btBack};
    return list;
}

FailedPopWin* FailedPopWin::create(FailedType type, const std::function<void()>& callback) {
    return engine::createAutoreleased<FailedPopWin>(type, callback);
}

bool FailedPopWin::init(FailedType type, const std::function<void()>& callback) {
    if (!BaseUI::init()) return false;
    type_ = type;
    callback_ = callback;
    initWidget(kLayout, 2);
    openPop(true);
    JniUtil::stat(kStatFailed, 0, Global::currMapId, 1);
    setValue(names::levelLabel, std::to_string(Global::currMapId));
    if (Widget* label = getWidgetByName(names::levelLabel)) {
        label->setAnchorPoint(Vec2(0.5f, 0.5f));
        if (engine::Node* icon = label->getChildByName(names::levelLabelIcon))
            icon->setPositionX(label->getContentSize().width + kLevelIconGap);
    }
    if (Widget* again = getWidgetByName(names::btAgain)) again->setPosition(kAgainPosition);
    bindConfirm(names::btAgain);
    bindClose(names::btBack);
    setDefaultButton(names::btAgain);
    return true;
}

void FailedPopWin::btConfirmCallBack() {
    closePopWin();
    PublicPopWin::showStartGameWin();
}

void FailedPopWin::btBackCallBack() {
    closePopWin();
    Global::changeScene(WOT_MAIN);
}
