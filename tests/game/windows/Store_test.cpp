// Gold spending (Pay) and the store window: prices from the prop table, bundles bought on the
// press, refusals when the gold is short, the gold label and the tip after a purchase, help
// over the store and the back key afterwards.
#include "WindowsFixture.h"
#include "data/Sys.h"
#include "data/SysProps.h"
#include "engine/ui/Widgets.h"
#include "windows/Notice.h"
#include "windows/Pay.h"
#include "windows/PopStoreWin.h"

namespace {

// Checks buying props for gold, first by calling Pay directly and then through the store window.
// Expected prices and bundle sizes mostly come from the prop table, so the tests follow the data.
// The fixture's scene receives the event that announces a purchase, and orders counts it; tests
// that make several attempts set it back to 0 before each. setGold puts the player's gold at an
// exact amount before an attempt, which lets a test stand right at the edge of a price.
struct StoreTest : WindowsFixture {
    int orders = 0;
    // The base SetUp must run first because it creates the scene the listener is attached to;
    // TearDown goes the other way round and removes the listener before the base cleans up.
    void SetUp() override {
        WindowsFixture::SetUp();
        GameEvent::addEventListener(scene, GameEventName::OrderSuccess,
                                    [this](engine::EventCustom*) { ++orders; });
    }
    void TearDown() override {
        GameEvent::removeEventListener(scene, GameEventName::OrderSuccess);
        WindowsFixture::TearDown();
    }
    // The record is changed by differences, not by assignment: going from 20000 to 30 subtracts
    // 19970. After the first branch the gold equals the target, so the second does nothing.
    void setGold(int gold) {
        UserData* user = UserData::getInstance();
        if (user->getGold() > gold) user->subGold(user->getGold() - gold);
        if (user->getGold() < gold) user->addGold(gold - user->getGold());
    }
    SysProps* prop(int id) { return Sys::getInstance()->getPropsById(id); }
};

TEST_F(StoreTest, PayChargesTheRightPriceOrNothing) {
    struct Case {
        const char* why;
        bool bundle; // the store's operation, else the props bar's
        int kind, id, count;
        bool ok;
        int cost, added;
    };
    SysProps* p = prop(3);
    // Both operations are given the same prop, and the count decides the price: three from the
    // store cost one packPrice, two from the props bar cost 2 * price. Refused rows expect cost 0,
    // nothing added and no event.
    const Case cases[] = {
        {"store, one: the unit price", true, 4, 3, 1, true, p->price, 1},
        {"store, three: the bundle price", true, 4, 3, 3, true, p->packPrice, 3},
        {"props bar, two: twice the unit price", false, 4, 3, 2, true, 2 * p->price, 2},
        {"another purchase kind", true, 1, 3, 1, false, 0, 0},
        {"a prop without a record", true, 4, 7, 1, false, 0, 0},
        {"props bar, no props: paying for nothing", false, 4, 3, 0, false, 0, 0},
        {"store, no props", true, 4, 3, 0, false, 0, 0},
        {"props bar, a negative count would pay the player", false, 4, 3, -2, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Refilled for every row, so the gold spent by an earlier row cannot turn a later one into
        // a refusal.
        setGold(1000000);
        orders = 0;
        UserData* user = UserData::getInstance();
        // Read anew for each row because the accepted purchases add up: after the first three rows
        // the player has 1 + 3 + 2 = 6 more than at the start.
        const int props = user->getPropsCnt(3);
        bool ok = c.bundle ? Pay::orderByGold(PopBuyType(c.kind), c.id, c.count)
                           : Pay::orderPropsByGold(PopBuyType(c.kind), c.id, c.count);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(user->getGold(), 1000000 - c.cost);
        // Prop 3 is counted even in the row that asks for prop 7, so a refused order must not fall
        // back on another prop.
        EXPECT_EQ(user->getPropsCnt(3), props + c.added);
        EXPECT_EQ(orders, c.ok ? 1 : 0);
    }
}

TEST_F(StoreTest, PayRefusesWhenTheGoldIsShort) {
    // One gold below the bundle price, the closest amount that must be refused. The store test
    // below covers the other side, where gold equal to the price buys.
    setGold(prop(1)->packPrice - 1);
    EXPECT_FALSE(Pay::orderByGold(PopBuyProps, 1, prop(1)->packCnt));
    EXPECT_EQ(UserData::getInstance()->getGold(), prop(1)->packPrice - 1);
    EXPECT_EQ(orders, 0);
}

TEST_F(StoreTest, StoreShowsPricesAndBuysABundleOnThePress) {
    // Exactly the price of the first bundle, so the purchase must succeed at equality and leave 0.
    setGold(20000);
    openAndSettle([] { PublicPopWin::showStoreWin(); });
    BaseUI* store = window(PopStoreWin::kLayout);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->getValue("aLabelGold"), "20000");
    for (int i = 1; i <= 6; ++i) {
        auto* price =
            dynamic_cast<engine::ui::Text*>(store->getWidgetByName("labelPrice" + std::to_string(i)));
        ASSERT_NE(price, nullptr);
        EXPECT_EQ(price->getString(), std::to_string(prop(i)->packPrice));
        // The button's tag is the prop's id, and here slot and id agree: btProp_1 sells prop 1.
        EXPECT_EQ(store->getWidgetByName("btProp_" + std::to_string(i))->getTag(), i);
    }
    // The store rests 50 points lower than other windows.
    EXPECT_NEAR(store->getPanel()->getPositionY(), store->getPosY() - 50, 0.5);

    // Prop 1: 5 for 20000 gold, bought as soon as the finger is down.
    ASSERT_EQ(prop(1)->packPrice, 20000);
    const int props = UserData::getInstance()->getPropsCnt(1);
    // The finger goes down without coming up, and everything up to the release is checked in that
    // state, with no time passing.
    h.touchDown(engine::testing::Harness::worldCentre(store->getWidgetByName("btProp_1")));
    EXPECT_EQ(UserData::getInstance()->getGold(), 0);
    EXPECT_EQ(UserData::getInstance()->getPropsCnt(1), props + prop(1)->packCnt);
    EXPECT_EQ(store->getValue("aLabelGold"), "0") << "the new gold before the tip";
    EXPECT_EQ(openLayouts(), (std::vector<std::string>{"PopStore", "PopConfirm2"}));
    EXPECT_EQ(stats().back(), "1 4 1 5");
    h.touchUp(engine::testing::Harness::worldCentre(store->getWidgetByName("btProp_1")));
    // Long enough for the purchase tip to go by itself, leaving the store alone on the host.
    h.advance(0.7);
    EXPECT_EQ(openLayouts(), std::vector<std::string>{"PopStore"});
    EXPECT_EQ(PublicPopWin::openWin, store) << "the tip closing leaves the store on top for the back key";

    // With too little gold, nothing happens.
    setGold(prop(2)->packPrice - 1);
    press(store, "btProp_2");
    EXPECT_EQ(UserData::getInstance()->getGold(), prop(2)->packPrice - 1);
    EXPECT_EQ(openLayouts(), std::vector<std::string>{"PopStore"});
}

// A bundle the gold does not reach: a notice says what it costs and what the player has, and
// nothing else happens (no gold, prop, record change, no purchase announced, no tip).
TEST_F(StoreTest, BundleRefusedForGoldSaysSoAndChangesNothing) {
    struct Case {
        const char* why;
        int id;
        int gold; // -1: one short of the bundle
        const char* notice;
    };
    // The first two rows spell the text out, including the comma in 20,000 and its absence in 30.
    // The others leave it null and take the text from Notice for the prop's price and the gold
    // held.
    const Case cases[] = {
        {"line bundle, little gold", 1, 30, "Not enough gold: 20,000 needed, you have 30"},
        {"line bundle, one short", 1, -1, "Not enough gold: 20,000 needed, you have 19,999"},
        {"no gold at all", 2, 0, nullptr},
        {"colour bundle", 3, -1, nullptr},
        {"swap bundle", 4, -1, nullptr},
        {"clear bundle", 5, -1, nullptr},
        {"shuffle bundle", 6, -1, nullptr},
    };
    openAndSettle([] { PublicPopWin::showStoreWin(); });
    BaseUI* store = window(PopStoreWin::kLayout);
    ASSERT_NE(store, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // For -1 the gold depends on the bundle: prop 1 at 20000 gives 19999.
        const int gold = c.gold >= 0 ? c.gold : prop(c.id)->packPrice - 1;
        setGold(gold);
        orders = 0;
        // The copy must be taken after setGold, otherwise the test's own change of gold would show
        // up as a difference.
        const engine::ValueMap record = UserData::getInstance()->toValueMap();
        // Compared with itself later and not with the gold, because setGold changes the record
        // behind the open window.
        const std::string label = store->getValue("aLabelGold");
        press(store, "btProp_" + std::to_string(c.id));
        // The notice is found through the store and does not appear among the host's windows, so
        // the layout list below still holds PopStore alone. Comparing its text ties it to this
        // row's price and gold.
        const Notice* notice = Notice::find(store);
        ASSERT_NE(notice, nullptr) << "the refusal is told";
        EXPECT_EQ(notice->getText(),
                  c.notice ? std::string(c.notice) : Notice::notEnoughGold(prop(c.id)->packPrice, gold));
        EXPECT_TRUE(UserData::getInstance()->toValueMap() == record) << "gold, props, the record unchanged";
        EXPECT_EQ(orders, 0);
        EXPECT_EQ(openLayouts(), std::vector<std::string>{"PopStore"}) << "no purchase tip";
        EXPECT_EQ(store->getValue("aLabelGold"), label);
    }
    // The last press already let 0.25 s pass, so this wait ends after the notice's full time.
    h.advance(Notice::kSeconds);
    EXPECT_EQ(Notice::find(store), nullptr) << "the notice goes by itself";
}

TEST_F(StoreTest, HelpOverTheStoreAndTheBackKeyAfterIt) {
    openAndSettle([] { PublicPopWin::showStoreWin(); });
    BaseUI* store = window(PopStoreWin::kLayout);
    press(store, "btHelp", 0.7);
    EXPECT_EQ(openLayouts(), (std::vector<std::string>{"PopStore", "PopHelp"}));
    EXPECT_EQ(PublicPopWin::openWin, window("PopHelp"));
    // The front window changes within this call, while the help window is still sliding out, so a
    // second back in that moment is meant for the store. The 0.3 s afterwards cover the slide-out.
    PublicPopWin::closePopWin();
    EXPECT_EQ(PublicPopWin::openWin, store) << "the store is on top again at once";
    h.advance(0.3);
    EXPECT_EQ(openLayouts(), std::vector<std::string>{"PopStore"});
    EXPECT_EQ(PublicPopWin::openWin, store);
    PublicPopWin::closePopWin();
    h.advance(0.3);
    EXPECT_TRUE(windows().empty()) << "the second back closes the store";
    EXPECT_EQ(PublicPopWin::openWin, nullptr);
}

// An open store answers a purchase with a tip. Here the store is closed first and the purchase is
// made from the props bar, so a listener left behind by the store would show up as a new window.
TEST_F(StoreTest, AClosedStoreNoLongerListensForPurchases) {
    openAndSettle([] { PublicPopWin::showStoreWin(); });
    press(window(PopStoreWin::kLayout), "btBack", 0.3);
    h.advance(0.1);
    setGold(1000000);
    // The purchase has to succeed for the test to mean anything: a refused one announces nothing,
    // and no tip would appear in either case.
    EXPECT_TRUE(Pay::orderPropsByGold(PopBuyProps, 1, 1));
    EXPECT_TRUE(windows().empty()) << "no tip from a store that is gone";
    EXPECT_EQ(orders, 1) << "other listeners still hear it";
}

} // namespace
