/*
 * Fills a panel of six bundles from the prop data and sells them for gold. A press goes to
 * onBuy(), which either shows a refusal or calls Pay; the outcome of a purchase comes back through
 * the OrderSuccess event, not as a return value. onOrderSuccess() then refreshes the gold and
 * shows the tip. The listener for that event lives as long as the window, and the destructor takes
 * it out.
 */
#include "windows/PopStoreWin.h"

#include "app/GameEvent.h"
#include "app/SoundMgr.h"
#include "data/Sys.h"
#include "data/SysProps.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/ui/Widgets.h"
#include "player/UserData.h"
#include "windows/Notice.h"
#include "windows/Pay.h"
#include "windows/PublicPopWin.h"

using engine::ui::ImageView;
using engine::ui::Widget;

namespace {

namespace names {
constexpr const char* btBack = "btBack";
constexpr const char* btHelp = "btHelp";
constexpr const char* gold = "aLabelGold";
constexpr const char* propButton = "btProp_";   // + 1..6
constexpr const char* propImage = "propimg";    // + 1..6
constexpr const char* propPrice = "labelPrice"; // + 1..6
constexpr const char* propPack = "labelPack";   // + 1..6
} // namespace names

std::string str(int n) {
    return std::to_string(n);
}

} // namespace

const std::vector<std::string>& PopStoreWin::widgetNames() {
    // Built once, on the first call: 3 single names plus 4 for each of the 6 props, 27 in all.
    static const std::vector<std::string> list = [] {
        std::vector<std::string> v = {names::btBack, names::btHelp, names::gold};
        for (int i = 1; i <= kPropCount; ++i)
            for (const char* prefix :
                 {names::propButton, names::propImage, names::propPrice, names::propPack})
                v.push_back(prefix + str(i));
        return v;
    }();
    return list;
}

PopStoreWin* PopStoreWin::create() {
    return engine::createAutoreleased<PopStoreWin>();
}

bool PopStoreWin::init() {
    if (!BaseUI::init()) return false;
    initWidget(kLayout, 2);
    fitPanel();
    engine::Vec2 rest = getPos();
    // The resting place is read after fitPanel() and lowered by kDrop, so the panel settles 50
    // points below it.
    slideIn(true, engine::Vec2(rest.x, rest.y - kDrop));

    for (int i = 1; i <= kPropCount; ++i) {
        if (auto* img = dynamic_cast<ImageView*>(getWidgetByName(names::propImage + str(i))))
            img->loadTexture("item_" + str(i) + "_m.png", Widget::TextureResType::PLIST);
        // The slot number is also the prop id. A prop without data keeps the layout's texts, and
        // onBuy() ignores its button.
        if (SysProps* props = Sys::getInstance()->getPropsById(i)) {
            setTextValue(names::propPrice + str(i), str(props->packPrice));
            setTextValue(names::propPack + str(i), std::string(1, 'x').append(str(props->packCnt)));
        }
        if (Widget* button = getWidgetByName(names::propButton + str(i))) button->setTag(i);
        bindButton(names::propButton + str(i), [this, i](engine::Ref*, TouchEventType t) { onBuy(i, t); });
    }
    bindButton(names::btHelp, [this](engine::Ref*, TouchEventType t) { onHelp(t); });
    bindClose(names::btBack);
    setDefaultButton(names::btBack);
    showGold();
    // Its own listener, removed alone: others may listen for purchases too.
    orderListener_ = getEventDispatcher()->addCustomEventListener(
        GameEventName::OrderSuccess, [this](engine::EventCustom*) { onOrderSuccess(); });
    // Holds a reference of its own, so the pointer is still good when the destructor passes it to
    // the dispatcher.
    orderListener_->retain();
    return true;
}

PopStoreWin::~PopStoreWin() {
    // Null when init() stopped before the listener was added.
    if (!orderListener_) return;
    getEventDispatcher()->removeEventListener(orderListener_);
    orderListener_->release();
}

void PopStoreWin::showGold() {
    setValue(names::gold, str(UserData::getInstance()->getGold()));
}

void PopStoreWin::onBuy(int propId, TouchEventType type) {
    // Buys as soon as the finger goes down, unlike help, which waits for the release; reacting to
    // one event type keeps a single tap from buying twice.
    if (type != TouchEventType::BEGAN) return;
    SoundMgr::getInstance()->playSound(SoundClickBtn);
    SysProps* props = Sys::getInstance()->getPropsById(propId);
    if (!props) return;
    const int gold = UserData::getInstance()->getGold();
    if (gold < props->packPrice) {
        // Refused: said so, nothing bought.
        const engine::Director* d = engine::Director::getInstance();
        const engine::Size visible = d->getVisibleSize();
        // The centre of the visible screen in world coordinates; convertToNodeSpace() below turns
        // it into this window's own, as the notice becomes its child.
        const engine::Vec2 centre =
            d->getVisibleOrigin() + engine::Vec2(visible.width / 2, visible.height / 2);
        Notice::show(this, Notice::notEnoughGold(props->packPrice, gold), convertToNodeSpace(centre),
                     kZNotice);
        return;
    }
    // The result is not needed here: a success arrives in onOrderSuccess(). For a packCnt above 1,
    // Pay charges the same packPrice that was compared above.
    Pay::orderByGold(PopBuyProps, propId, props->packCnt);
}

void PopStoreWin::onHelp(TouchEventType type) {
    if (type != TouchEventType::ENDED) return;
    SoundMgr::getInstance()->playSound(SoundClickBtn);
    PublicPopWin::showHelpWin();
}

// Runs for any OrderSuccess while the store exists, not just for its own buttons.
void PopStoreWin::onOrderSuccess() {
    showGold();
    PublicPopWin::showTip(TipBought);
}
