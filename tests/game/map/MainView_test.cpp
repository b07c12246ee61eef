// The world map built from a player record: node looks and locks, the initial scroll, the marker,
// entering a level through its node, and the after-level sequence (stars, egg, scroll, free
// gifts, region locks, the next start window, the end of the map).
#include "MapFixture.h"
#include <functional>

#include "engine/EventDispatcher.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"

using engine::Vec2;

namespace {

// Builds the real map scene from a prepared player record, lets simulated time, touches or keys
// act on it, then reads node looks, scroll percent, Global state and the recorded window requests.
// Order matters: passLevels takes the star snapshot, wonLevel then raises one level above it, and
// showMap comes last because the map plays out that difference. A test that loops over cases calls
// SetUp and TearDown itself, so each case starts from a fresh record. These calls run inside the
// framework's own pair, so both functions must bear being repeated.
struct MapTest : MapFixture {};

// What a first pass adds to the after-level sequence: the hatched animal's card (grows 0.13 s,
// stays, fades 0.13 s) and its flight to the map (0.38 s).
constexpr double kRevealTime = 0.13 + MainView::kRevealHold + 0.13 + 0.38 + 0.05;

// Joins the image name and the button's brightness into one string, so a single comparison checks
// both. An absent node gives "missing", which fails the comparison instead of dereferencing null.
std::string eggOf(MainView* map, int id) {
    CheckPoint* node = map->getCheckPoint(id);
    return node ? node->getEggImage() + (node->getEggButton()->isBright() ? "" : " (dim)") : "missing";
}

} // namespace

// Fifteen slots make a page of 1136 units, so level 16 is slot one of the second page at 194 +
// 1136 = 1330, and level 90 is the last slot of the sixth page at 1138 + 5 * 1136 = 6818.
TEST_F(MapTest, GeometryFollowsThePageTable) {
    struct Case {
        int id;
        Vec2 pos;
        const char* why;
    } cases[] = {
        {1, Vec2(533, 194), "first slot of the first page"},
        {15, Vec2(524, 1138), "last slot of the first page"},
        {16, Vec2(533, 194 + 1136), "a new page starts 1136 higher"},
        {90, Vec2(524, 1138 + 5 * 1136), "the last level"},
        {91, Vec2(533, 194 + 6 * 1136), "the node after it opens a seventh page"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(MainView::getCheckPointPos(c.id), c.pos);
    }
    MainView* map = showMap();
    ASSERT_NE(map, nullptr);
    // The node built for level 15 stands 15 units below the point getCheckPointPos gives, so the
    // two are not interchangeable.
    EXPECT_EQ(map->getCheckPoint(15)->getPosition(), Vec2(524, 1138 - 15));
    // 13 * 568 = 7384 is six full pages and half a page more, which leaves room for node 91 at y
    // 7010.
    EXPECT_EQ(map->getMapScroll()->getInnerContainerSize(), engine::Size(640, 13 * 568));
    EXPECT_EQ(map->getContainer()->getContentSize(), engine::Size(640, 13 * 568));
}

TEST_F(MapTest, FreshRecordShowsLevelOneCurrentAndTheRegionsLocked) {
    MainView* map = showMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(eggOf(map, 1), "egg_now.png");
    EXPECT_NE(map->getCheckPoint(1)->getEggEffect(), nullptr);
    EXPECT_TRUE(map->getCheckPoint(1)->isTouchEnabled());
    EXPECT_EQ(eggOf(map, 2), "egg_pass.png (dim)");
    EXPECT_FALSE(map->getCheckPoint(2)->isTouchEnabled());
    for (int id = 1; id <= 91; ++id) {
        SCOPED_TRACE(id);
        // The remainder is 1 for 16, 31, 46, 61, 76 and 91. Level 1 has the same remainder, so id
        // > 1 is needed to keep it out.
        bool regionStart = id > 1 && id % 15 == 1;
        EXPECT_EQ(map->getCheckPoint(id)->isLocked(), regionStart) << "16..76 and 91 carry a lock";
        // The lock flag and the lock picture must agree on every node, so a lock drawn on an open
        // node fails here too.
        EXPECT_EQ(map->getCheckPoint(id)->getChildByTag(CheckPoint::kLockTag) != nullptr, regionStart);
    }
    EXPECT_FALSE(map->getCheckPoint(91)->isTouchEnabled())
        << "the end node is not tappable before it is current";
    ASSERT_NE(map->getFocusMarker(), nullptr);
    EXPECT_EQ(map->getFocusMarker()->getPosition(), map->getCheckPoint(1)->getPosition() + Vec2(5, 70));
    ASSERT_NE(map->getGuideTip(), nullptr);
    // Scroll percent counts from the top: 100 is the bottom end of the map, where level 1 stands.
    EXPECT_FLOAT_EQ(map->fromMapIdToPer(1), 100);
    EXPECT_NEAR(map->getMapScroll()->getScrolledPercentVertical(), 100, 0.01);
    EXPECT_TRUE(requests().empty());
}

TEST_F(MapTest, InitialScrollCentresTheCurrentLevel) {
    passLevels(40, 2);
    MainView* map = showMap();
    ASSERT_NE(map, nullptr);
    const float y = map->getCheckPoint(40)->getPositionY();
    // The scrollable range is 7384 - 1136 = 6248, and 568 is half the screen. A node at y 568
    // gives 100, and one at y 3692 gives 100 - 100 * 3124 / 6248 = 50.
    const float expected = 100 - 100 * (y - 568) / (13 * 568 - 1136);
    EXPECT_NEAR(map->fromMapIdToPer(40), expected, 0.01);
    EXPECT_NEAR(map->getMapScroll()->getScrolledPercentVertical(), expected, 0.01);
    // The node shows in the middle of the screen.
    EXPECT_NEAR(map->getCheckPoint(40)->convertToWorldSpaceAR(Vec2::ZERO).y, 568, 1);
    // The view centres level 40, the last one passed, while the current egg is already the next
    // one, 41.
    EXPECT_EQ(eggOf(map, 41), "egg_now.png");
    EXPECT_EQ(map->getGuideTip(), nullptr);
}

TEST_F(MapTest, TappingANodeOpensItsStartWindowButNotAfterSlidingOff) {
    passLevels(3);
    MainView* map = showMap();
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(h.tapNode(map->getCheckPoint(2)));
    EXPECT_EQ(Global::currMapId, 2);
    EXPECT_TRUE(asked("start"));
    EXPECT_FALSE(map->isPointPressed());

    closeWindows(map);
    // Taking the windows off the map does not empty the request list, so it is cleared separately.
    // Otherwise the earlier "start" would still be there when the drag is checked.
    PublicPopWin::clearRequests();
    Vec2 p = h.worldCentre(map->getCheckPoint(3));
    h.touchDown(p);
    EXPECT_TRUE(map->isPointPressed());
    EXPECT_FLOAT_EQ(map->getCheckPoint(3)->getEggButton()->getScale(), 1.16f);
    h.touchMove(p + Vec2(0, 30));
    h.touchMove(p + Vec2(0, 200));
    h.touchUp(p + Vec2(0, 200));
    EXPECT_TRUE(requests().empty()) << "a release after a drag is no tap";
    EXPECT_FLOAT_EQ(map->getCheckPoint(3)->getEggButton()->getScale(), 1.0f);
    EXPECT_FALSE(map->isPointPressed());

    // With three levels passed, 4 is the next one and 5 the first out of reach. The tap itself
    // succeeds, so tapNode's result does not tell whether a window was asked for.
    ASSERT_TRUE(h.tapNode(map->getCheckPoint(5)));
    EXPECT_TRUE(requests().empty()) << "levels beyond the next one are not tappable";
}

TEST_F(MapTest, FirstPassOfLevelTenWithNextLightsStarsBreaksTheEggAndGivesTheGift) {
    passLevels(9);
    wonLevel(10, 3, true);
    const int rangeBefore = user()->getPropsCnt(2);
    MainView* map = showMap();
    ASSERT_NE(map, nullptr);
    CheckPoint* node = map->getCheckPoint(10);
    // The snapshot already holds the new stars while the egg still shows the state before the win.
    // Later steps of the sequence therefore cannot learn from the snapshot which stars are new.
    EXPECT_EQ(user()->getOldMapStar(10), 3) << "the snapshot is taken at once";
    EXPECT_EQ(eggOf(map, 10), "egg_now.png") << "the map first shows the state before the level";
    EXPECT_NEAR(map->getMapScroll()->getScrolledPercentVertical(), map->fromMapIdToPer(10), 0.01);
    // The flag is used up while the map is built, before any of the animation has run.
    EXPECT_FALSE(Global::is_GetNewAnimal);
    h.advance(0.7);
    for (int i = 1; i <= 3; ++i)
        EXPECT_TRUE(node->getStar(i)->isVisible());
    EXPECT_EQ(node->getEggEffect(), nullptr) << "the egg shakes: its glow is gone";
    EXPECT_TRUE(requests().empty());
    h.advance(0.9); // the shake ends at 1.3 s: the animal that hatched is shown first
    EXPECT_EQ(eggOf(map, 10), "egg_pass.png");
    EXPECT_TRUE(requests().empty()) << "the map waits for the animal's card";
    // The clock stands at 1.6 s here. The shake ends at 1.3 s, the card and flight take 0.64 s
    // plus the hold, and the next step follows 0.3 s later, at 2.24 s plus the hold. kRevealTime
    // brings the clock to 2.29 s plus the hold, just past it, so a longer animation needs these
    // waits adjusted.
    h.advance(kRevealTime); // the card goes by itself, the animal lands, the next step 0.3 s later
    EXPECT_EQ(Global::currMapId, 11);
    // The prop is in the record as soon as the gift window is asked for, without waiting for that
    // window to close.
    EXPECT_EQ(user()->getPropsCnt(2), rangeBefore + 1);
    EXPECT_EQ(eggOf(map, 11), "egg_now.png");
    EXPECT_EQ(requests(), std::vector<std::string>{"freePackage"});
    EXPECT_TRUE(Global::is_EnterNextPoint) << "the gift window opens the start window when it closes";
    // The scroll to level 11 needs time after the step that starts it, so its end position is
    // checked a second later.
    h.advance(1.0);
    EXPECT_NEAR(map->getMapScroll()->getScrolledPercentVertical(), map->fromMapIdToPer(11), 0.01);
    EXPECT_EQ(map->getFocusMarker()->getPosition(), map->getCheckPoint(11)->getPosition() + Vec2(5, 70));
}

// Prop 0 in the last case matches no index from 1 to 6, so the loop then expects every count to
// stay as it was.
TEST_F(MapTest, FreeGiftsAfterLevelsTenAndElevenOnly) {
    struct Case {
        int level;
        int prop;
        const char* window;
    } cases[] = {
        {10, 2, "freePackage"},
        {11, 3, "freePackage"},
        {12, 0, "start"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        SetUp();
        passLevels(c.level - 1);
        wonLevel(c.level, 2, true);
        // Seven places let props 1 to 6 be their own index; place 0 stays unused.
        int props[7];
        for (int p = 1; p <= 6; ++p)
            props[p] = user()->getPropsCnt(p);
        showMap();
        // 2.5 s is more than the shake and the pause before the next step need, and kRevealTime
        // covers the card and the flight between them.
        h.advance(2.5 + kRevealTime);
        for (int p = 1; p <= 6; ++p)
            EXPECT_EQ(user()->getPropsCnt(p), props[p] + (p == c.prop ? 1 : 0)) << "prop " << p;
        // Comparing the whole list also proves that no second window was asked for: after a gift
        // level, "start" must not come along with "freePackage".
        EXPECT_EQ(requests(), std::vector<std::string>{c.window});
        TearDown();
    }
}

TEST_F(MapTest, AfterLevelFifteenTheLockedRegionOpensTheUnlockWindow) {
    // The flag that normally leads on to the next start window is tried both ways, because the
    // lock on 16 must win over it.
    for (bool next : {true, false}) {
        SCOPED_TRACE(next);
        SetUp();
        passLevels(14);
        wonLevel(15, 3, next);
        MainView* map = showMap();
        h.advance(2.5 + kRevealTime);
        EXPECT_EQ(requests(), std::vector<std::string>{"lock:16"}) << "whatever the next flag says";
        EXPECT_EQ(Global::currMapId, 16);
        EXPECT_TRUE(map->getCheckPoint(16)->isLocked());
        TearDown();
    }
}

TEST_F(MapTest, AfterLevelNinetyTheEndNodeIsLocked) {
    passLevels(89);
    wonLevel(90, 1, true);
    // The mark names the first region that is still locked, so 91 opens the regions below it and
    // leaves the end node closed.
    user()->setUnlockMapId(91);
    MainView* map = showMap();
    h.advance(2.5 + kRevealTime);
    EXPECT_EQ(requests(), std::vector<std::string>{"lock:91"});
    EXPECT_TRUE(map->getCheckPoint(91)->isTouchEnabled()) << "now current, it can be tapped";
    closeWindows(map);
    PublicPopWin::clearRequests();
    // The end node answers a tap differently from a locked region start: it asks for "unknow" and
    // not for "lock:91" again.
    ASSERT_TRUE(h.tapNode(map->getCheckPoint(91)));
    EXPECT_EQ(requests(), std::vector<std::string>{"unknow"});
}

TEST_F(MapTest, ReplayForMoreStarsLightsTheNewStarsOnly) {
    passLevels(5, 1);
    // Level 3 goes from one star to three while level 4 is already passed. The next flag is set on
    // purpose, to show that a replay does not move on even then.
    wonLevel(3, 3, true);
    MainView* map = showMap();
    CheckPoint* node = map->getCheckPoint(3);
    EXPECT_EQ(node->getEggImage(), "egg_pass.png");
    // Taken before time runs, so that any scroll started by the sequence would show up as a
    // difference afterwards.
    const float percent = map->getMapScroll()->getScrolledPercentVertical();
    h.advance(3);
    EXPECT_EQ(node->getEggImage(), "egg_pass.png");
    EXPECT_EQ(Global::currMapId, 3) << "no next-level step";
    EXPECT_FLOAT_EQ(map->getMapScroll()->getScrolledPercentVertical(), percent);
    EXPECT_TRUE(requests().empty());
    EXPECT_EQ(user()->getOldMapStar(3), 3);
}

// Every star a win lit ends up gold, not only visible; the stars not won stay grey.
TEST_F(MapTest, WonStarsOnTheNodeShowGold) {
    struct Case {
        int before, won; // stars before the win (0: a first pass) and after
        bool firstPass;
    } cases[] = {{0, 2, true}, {0, 3, true}, {1, 3, false}, {1, 2, false}, {2, 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.before << " -> " << c.won);
        SetUp();
        // For a first pass, levels 1 and 2 are passed and 3 is new. For a replay, level 3 must
        // already hold c.before stars in the snapshot, with level 4 passed beyond it.
        if (c.firstPass)
            passLevels(2);
        else
            passLevels(4, c.before);
        wonLevel(3, c.won, true);
        MainView* map = showMap();
        h.advance(3);
        engine::SpriteFrame* gold =
            engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("star_gold.png");
        ASSERT_NE(gold, nullptr);
        CheckPoint* node = map->getCheckPoint(3);
        for (int i = 1; i <= 3; ++i) {
            SCOPED_TRACE(i);
            ASSERT_NE(node->getStar(i), nullptr);
            EXPECT_TRUE(node->getStar(i)->isVisible());
            // Grey stars are visible as well, so only the displayed frame tells them apart. For 1
            // -> 2, stars 1 and 2 must show the gold frame and star 3 must not.
            EXPECT_EQ(node->getStar(i)->isFrameDisplayed(gold), i <= c.won);
        }
        TearDown();
    }
}

TEST_F(MapTest, WithoutNewStarsBothFlagsAreCleared) {
    passLevels(4);
    // Level 2 has the same stars in the record and in the snapshot, so nothing is new although
    // both flags claim a win. Left set, they could act on a later map.
    Global::currMapId = 2;
    Global::is_GetNewAnimal = true;
    Global::is_EnterNextPoint = true;
    showMap();
    EXPECT_FALSE(Global::is_GetNewAnimal);
    EXPECT_FALSE(Global::is_EnterNextPoint);
    h.advance(2);
    EXPECT_TRUE(requests().empty());
}

TEST_F(MapTest, RegionUnlockedByTheMarkStaysOpen) {
    passLevels(15);
    // With the mark at 31, region start 16 lies below it and is open, while 31 itself stays
    // locked.
    user()->setUnlockMapId(31);
    MainView* map = showMap();
    EXPECT_FALSE(map->getCheckPoint(16)->isLocked());
    EXPECT_TRUE(map->getCheckPoint(31)->isLocked());
    ASSERT_TRUE(h.tapNode(map->getCheckPoint(16)));
    EXPECT_EQ(requests(), std::vector<std::string>{"start"});
}

TEST_F(MapTest, LockedNodeOpensTheUnlockWindowOnTouch) {
    passLevels(15);
    MainView* map = showMap();
    // There is no release here: a locked node answers the touch itself, unlike a playable one,
    // which must wait to see whether the touch becomes a drag.
    h.touchDown(h.worldCentre(map->getCheckPoint(16)));
    EXPECT_EQ(requests(), std::vector<std::string>{"lock:16"}) << "already on the touch";
}

TEST_F(MapTest, BackKeyAsksToQuit) {
    showMap();
    h.pressBack();
    // SetUp stores kNoPressYet, so any other value shows that the key reached the map and its time
    // was noted.
    EXPECT_NE(Global::lastPressReturnTime, Global::kNoPressYet);
}

// Without a pointer: the arrows ring the eggs that can be played (never past the next level or
// a locked region), the map follows the ring, Enter opens the ringed level's start window.
TEST_F(MapTest, ArrowKeysRingThePlayableEggsAndEnterOpensOne) {
    struct Case {
        int passed;
        std::vector<engine::KeyCode> keys;
        int ringed;
        const char* why;
    };
    using K = engine::KeyCode;
    // In the third case the ring goes 6, 5, 4. In the fourth it starts at 6, five downs bring it
    // to 1 and the sixth leaves it there. With 15 passed, level 16 is locked, so the ring starts
    // at 15 and stays.
    const Case cases[] = {
        {5, {K::KEY_UP_ARROW}, 6, "the first key rings the newest level"},
        {5, {K::KEY_UP_ARROW, K::KEY_UP_ARROW}, 6, "never past the next level"},
        {5, {K::KEY_UP_ARROW, K::KEY_DOWN_ARROW, K::KEY_LEFT_ARROW}, 4, "down and left go back"},
        {5,
         {K::KEY_RIGHT_ARROW, K::KEY_DOWN_ARROW, K::KEY_DOWN_ARROW, K::KEY_DOWN_ARROW, K::KEY_DOWN_ARROW,
          K::KEY_DOWN_ARROW, K::KEY_DOWN_ARROW},
         1,
         "level 1 is the end"},
        {15, {K::KEY_UP_ARROW, K::KEY_UP_ARROW}, 15, "the locked region's gate stops it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        SetUp();
        passLevels(c.passed);
        MainView* map = showMap();
        ASSERT_NE(map, nullptr);
        closeWindows(map);
        auto* input = engine::Director::getInstance()->getEventDispatcher();
        for (K k : c.keys) {
            input->keyPressed(k);
            input->keyReleased(k);
        }
        EXPECT_EQ(map->getEggFocus(), c.ringed);
        h.advance(0.5);
        EXPECT_NEAR(map->getMapScroll()->getScrolledPercentVertical(), map->fromMapIdToPer(c.ringed), 0.5)
            << "the map follows the ring";
        // Cleared just before Enter, so the exact comparison below counts only what Enter asked
        // for.
        PublicPopWin::clearRequests();
        input->keyPressed(K::KEY_ENTER);
        input->keyReleased(K::KEY_ENTER);
        h.step();
        EXPECT_EQ(requests(), std::vector<std::string>{"start"}) << "the start window, and no more";
        EXPECT_EQ(Global::currMapId, c.ringed);
        TearDown();
    }
}

TEST_F(MapTest, WheelAndPageKeysScrollTheMapWhileNothingCoversIt) {
    // Level 40 lies well inside the map, which leaves room for the steps in both directions before
    // an end of the scroll could cut one short.
    passLevels(40);
    MainView* map = showMap();
    ASSERT_NE(map, nullptr);
    auto* scroll = map->getMapScroll();
    // Turns points into percent: with a range of 6248, one notch of 120 points is about 1.92
    // percent, and a page key's 908.8 points about 14.55.
    const float range = scroll->getInnerContainerSize().height - 1136;
    auto* input = engine::Director::getInstance()->getEventDispatcher();
    auto wheel = [&](float notches) {
        engine::MouseWheel w;
        w.notches = notches;
        input->dispatchCustomEvent(engine::kMouseWheelEvent, &w);
        h.advance(0.3);
    };
    struct Step {
        std::function<void()> act;
        float points; // how far the view moves up the map
        const char* why;
    } steps[] = {
        {[&] { wheel(1); }, 120, "one notch away from the user shows what lies above"},
        {[&] { wheel(-2); }, -240, "two notches back"},
        {[&] {
             input->keyPressed(engine::KeyCode::KEY_PAGE_UP);
             h.advance(0.3);
         },
         0.8f * 1136, "Page Up"},
        {[&] {
             input->keyPressed(engine::KeyCode::KEY_PAGE_DOWN);
             h.advance(0.3);
         },
         -0.8f * 1136, "Page Down"},
        {[&] {
             // The map stands in for an open window, as only a non-null pointer is wanted. It is
             // reset within the step, or the following ones would be blocked by it and not by the
             // card.
             PublicPopWin::openWin = map;
             wheel(3);
             PublicPopWin::openWin = nullptr;
         },
         0, "a window lies over the map"},
        {[&] {
             // The card opened here stays up through the remaining steps, so their order matters
             // and a step that expects movement must come before this one.
             ASSERT_NE(map->PopAnimals(3, false), nullptr);
             h.advance(0.3);
             wheel(3);
         },
         0, "an animal's card lies over the map: the wheel"},
        {[&] {
             input->keyPressed(engine::KeyCode::KEY_PAGE_UP);
             h.advance(0.3);
         },
         0, "the card is still open: Page Up"},
        {[&] {
             input->keyPressed(engine::KeyCode::KEY_PAGE_DOWN);
             h.advance(0.3);
         },
         0, "Page Down"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.why);
        const float before = scroll->getScrolledPercentVertical();
        s.act();
        // Percent falls as the view moves up the map, so before minus after is positive for an
        // upward move. Each step is measured from where the last one ended.
        EXPECT_NEAR(before - scroll->getScrolledPercentVertical(), s.points / range * 100, 0.05);
    }
    // Removing the card directly skips its own closing, so the touch blocker it switched on has to
    // be switched off by hand.
    map->getChildByTag(998)->removeFromParent();
    map->getWidgetByName("shader")->setTouchEnabled(false);
    scroll->jumpToBottom();
    // Five notches back would be 600 points below the bottom, so an unchanged 100 shows that the
    // scroll is held at its end.
    wheel(-5);
    EXPECT_FLOAT_EQ(scroll->getScrolledPercentVertical(), 100) << "the bottom end stops the wheel";
}
