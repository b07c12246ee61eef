// The map's HUD: the hearts, gold and star numbers, the hearts clock across minute boundaries and
// at 00:00 (where it asks the player record's refill, which is the one clock), and the heart and
// gold events while the map is shown.
#include "MapFixture.h"
#include "engine/GLView.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"

namespace {

struct MapHudTest : MapFixture {
    /// The value a number node built by BaseUI::MakeNumbers shows, read back from its digit cells.
    static int shown(engine::Node* number) {
        if (!number) return -1;
        std::vector<engine::Node*> digits = number->getChildren();
        std::sort(digits.begin(), digits.end(),
                  [](engine::Node* a, engine::Node* b) { return a->getPositionX() < b->getPositionX(); });
        int value = 0;
        for (engine::Node* d : digits) {
            auto* sprite = dynamic_cast<engine::Sprite*>(d);
            if (!sprite) return -1;
            const float cell = sprite->getTexture()->getContentSize().width / 10;
            value = value * 10 + int(sprite->getTextureRect().origin.x / cell); // cut inside its cell
        }
        return value;
    }
    static std::string clock(MainView* map) {
        return map->getValue("minute") + ":" + map->getValue("second");
    }
    static bool visible(MainView* map, const char* name) { return map->getWidgetByName(name)->isVisible(); }

    /// Spends hearts so that `left` remain with `seconds` to go until the next one.
    void heartsLeft(int left, int seconds) {
        user()->subAP(user()->getAP() - left);
        WallClock::advance(UserData::kApInterval - seconds);
    }
};

} // namespace

TEST_F(MapHudTest, NumbersShowTheRecord) {
    passLevels(4, 2);
    user()->addGold(1234);
    MainView* map = showMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(shown(map->getHeartNumber()), user()->getAP());
    EXPECT_EQ(shown(map->getGoldNumber()), 1234);
    EXPECT_EQ(shown(map->getStarNumber()), 8);
    EXPECT_EQ(map->getHeartNumber()->getParent(), map->getWidgetByName("btHeart"));
    EXPECT_EQ(map->getHeartNumber()->getPosition(), engine::Vec2(102, 28));
}

TEST_F(MapHudTest, FullHeartsShowTheLabelAndNoClock) {
    MainView* map = showMap();
    EXPECT_TRUE(visible(map, "shangxian"));
    EXPECT_FALSE(visible(map, "tili"));
    EXPECT_FALSE(map->isScheduled("MainView::updateHeart"));
}

TEST_F(MapHudTest, ClockCountsDownAcrossMinuteBoundaries) {
    heartsLeft(3, 605);
    MainView* map = showMap();
    EXPECT_FALSE(visible(map, "shangxian"));
    EXPECT_TRUE(visible(map, "tili"));
    EXPECT_EQ(clock(map), "10:05");
    struct Step {
        double seconds;
        const char* shows;
    } steps[] = {{1, "10:04"},  {4, "10:00"}, {1, "09:59"}, {59, "09:00"}, {1, "08:59"},
                 {50, "08:09"}, {9, "08:00"}, {1, "07:59"}}; // one-digit seconds keep their zero
    for (const Step& s : steps) {
        WallClock::advance(int64_t(s.seconds));
        h.advance(s.seconds);
        EXPECT_EQ(clock(map), s.shows);
    }
}

// The clock keeps its own minutes and seconds: whatever its labels are made to show (text a
// layout or a translation puts there), the next tick counts on from the time it last drew.
TEST_F(MapHudTest, TheClockCountsFromItsOwnTimeNotFromItsLabels) {
    heartsLeft(3, 605);
    MainView* map = showMap();
    ASSERT_EQ(clock(map), "10:05");
    map->setValue("minute", "");
    map->setValue("second", "9 s");
    WallClock::advance(1);
    h.advance(1.0);
    EXPECT_EQ(map->getValue("second"), "04");
    WallClock::advance(5);
    h.advance(5.0);
    EXPECT_EQ(clock(map), "09:59");
}

// The display reaching 00:00 never grants a heart of its own: the record's refill decides.
TEST_F(MapHudTest, AtZeroTheClockAsksTheRecordAndNeverGrantsTwice) {
    heartsLeft(3, 2);
    MainView* map = showMap();
    EXPECT_EQ(clock(map), "00:02");
    h.advance(2.0);
    EXPECT_EQ(clock(map), "00:00");
    // The display runs ahead of the record by a second: at its next tick the heart is not due.
    map->setSecond(0);
    h.advance(1.0);
    EXPECT_EQ(user()->getAP(), 3) << "the record's heart is not due yet";
    EXPECT_EQ(clock(map), "00:02") << "the display is drawn afresh from the record";

    WallClock::advance(2);
    h.advance(3.0); // the display reaches 00:00 and asks the record, which now grants one heart
    EXPECT_EQ(user()->getAP(), 4);
    EXPECT_EQ(shown(map->getHeartNumber()), 4);
    EXPECT_EQ(clock(map), "30:00") << "the next heart's time";
    user()->timer(0); // the record's own clock: nothing more is due
    EXPECT_EQ(user()->getAP(), 4);
}

TEST_F(MapHudTest, HeartAndGoldEventsRedrawTheHud) {
    heartsLeft(4, 30);
    MainView* map = showMap();
    EXPECT_EQ(shown(map->getHeartNumber()), 4);
    WallClock::advance(30);
    user()->timer(0); // the record grants the last heart
    EXPECT_EQ(shown(map->getHeartNumber()), 5);
    EXPECT_TRUE(visible(map, "shangxian"));
    EXPECT_FALSE(map->isScheduled("MainView::updateHeart"));

    user()->subAP(1);
    EXPECT_EQ(shown(map->getHeartNumber()), 4);
    EXPECT_EQ(clock(map), "30:00");
    EXPECT_TRUE(map->isScheduled("MainView::updateHeart"));

    user()->addGold(75);
    EXPECT_EQ(shown(map->getGoldNumber()), 75);
    user()->subGold(25);
    EXPECT_EQ(shown(map->getGoldNumber()), 50);

    user()->addAP(2); // above the capacity after a first-pass bonus
    EXPECT_EQ(shown(map->getHeartNumber()), 6);
    EXPECT_TRUE(visible(map, "shangxian"));
}

// A new map is built before the old one goes: the old one's end must not take the new one's
// event listeners with it.
TEST_F(MapHudTest, TheMapThatReplacesAnotherKeepsItsListeners) {
    showMap();
    engine::Scene* next = MainView::scene();
    MainView* second = Global::mainView;
    engine::Director::getInstance()->replaceScene(next);
    h.advance(0.1);
    user()->addGold(40);
    EXPECT_EQ(shown(second->getGoldNumber()), 40);
}

TEST_F(MapHudTest, ButtonsOpenTheStoreAndTheSettings) {
    MainView* map = showMap();
    ASSERT_NE(map, nullptr);
    h.touchDown(h.worldCentre(map->getWidgetByName("btGlobalView")));
    EXPECT_EQ(requests(), std::vector<std::string>{"store"}) << "the store opens on the touch";
    h.touchUp(h.worldCentre(map->getWidgetByName("btGlobalView")));
    closeWindows(map);
    PublicPopWin::clearRequests();
    ASSERT_TRUE(h.tapWidget("btSetting"));
    EXPECT_EQ(requests(), std::vector<std::string>{"setting:1"});
}

TEST_F(MapHudTest, TheThreeCountersSitSideBySideInsideTheVisibleWidth) {
    // The row spans the design's width: a phone taller than 9:16 shows less of it across.
    const engine::Size shapes[] = {{540, 960}, {390, 844}, {360, 840}, {600, 800}, {1280, 720}};
    for (const engine::Size& shape : shapes) {
        SCOPED_TRACE(std::to_string(int(shape.width)) + "x" + std::to_string(int(shape.height)));
        engine::Director* d = engine::Director::getInstance();
        d->getOpenGLView()->setFrameSize(shape.width, shape.height);
        MainView* map = showMap();
        ASSERT_NE(map, nullptr);
        const float left = d->getVisibleOrigin().x, right = left + d->getVisibleSize().width;
        const float top = d->getVisibleOrigin().y + d->getVisibleSize().height;
        float lastRight = left;
        for (const char* name : {"btHeart", "btGold", "btBadge"}) {
            SCOPED_TRACE(name);
            engine::ui::Widget* box = map->getWidgetByName(name);
            ASSERT_NE(box, nullptr);
            const engine::Vec2 a = box->convertToWorldSpace(engine::Vec2::ZERO);
            const engine::Vec2 b = box->convertToWorldSpace(
                engine::Vec2(box->getContentSize().width, box->getContentSize().height));
            EXPECT_GE(a.x, lastRight) << "clear of the box on its left";
            EXPECT_LE(b.x, right);
            EXPECT_LE(b.y, top);
            lastRight = b.x;
        }
    }
}

namespace {

// The world rectangle of a widget's own content.
engine::Rect worldBox(engine::ui::Widget* w) {
    const engine::Vec2 a = w->convertToWorldSpace(engine::Vec2::ZERO);
    const engine::Vec2 b =
        w->convertToWorldSpace(engine::Vec2(w->getContentSize().width, w->getContentSize().height));
    return engine::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

} // namespace

// Failed before: after F11, leaving full screen or turning a phone the HUD kept the old shape's
// places, cut off or far from the edges. Each shape, reached from the one before with the store
// open, puts every HUD piece where a map built on that shape puts it, inside the visible area.
TEST_F(MapHudTest, EachNewShapePutsTheHudWhereAMapBuiltOnItPutsIt) {
    struct Shape {
        const char* name;
        float width, height;
    };
    const Shape shapes[] = {
        {"960x540", 960, 540}, {"1920x1080", 1920, 1080}, {"390x844", 390, 844}, {"540x960", 540, 960}};
    const char* hud[] = {"btHeart", "tili", "btGold", "btBadge", "btGlobalView", "btSetting"};
    engine::Director* d = engine::Director::getInstance();
    d->getOpenGLView()->setFrameSize(540, 960);
    MainView* map = showMap();
    ASSERT_NE(map, nullptr);
    PublicPopWin::showStoreWin();
    h.advance(1.0);
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        d->getOpenGLView()->setFrameSize(shape.width, shape.height);
        h.step();
        MainView* fresh = MainView::create(); // laid out on this shape from the start
        ASSERT_NE(fresh, nullptr);
        fresh->retain();
        const engine::Rect v(d->getVisibleOrigin(), d->getVisibleSize());
        for (const char* name : hud) {
            SCOPED_TRACE(name);
            const engine::Rect box = worldBox(map->getWidgetByName(name));
            const engine::Rect want = worldBox(fresh->getWidgetByName(name));
            EXPECT_NEAR(box.getMinX(), want.getMinX(), 0.01f);
            EXPECT_NEAR(box.getMinY(), want.getMinY(), 0.01f);
            EXPECT_NEAR(box.size.width, want.size.width, 0.01f);
            EXPECT_GE(box.getMinX(), v.getMinX() - 0.5f);
            EXPECT_LE(box.getMaxX(), v.getMaxX() + 0.5f);
            EXPECT_GE(box.getMinY(), v.getMinY() - 0.5f);
            EXPECT_LE(box.getMaxY(), v.getMaxY() + 0.5f);
        }
        fresh->release();
        auto* store = dynamic_cast<BaseUI*>(PublicPopWin::openWin);
        ASSERT_NE(store, nullptr);
        const engine::Rect frame = worldBox(store->getPanel());
        EXPECT_NEAR(frame.getMidX(), v.getMidX(), 0.5f) << "the store centred on the new shape";
        EXPECT_GE(frame.getMinY(), v.getMinY());
        EXPECT_LE(frame.getMaxY(), v.getMaxY());
    }
}
