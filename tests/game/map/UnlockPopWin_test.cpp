// The region unlock window over the map: the requirement table, enough and too few stars, the
// badge and the moved unlock mark, the back button acting on the touch, the next level's start
// window after an unlock; and the end-of-map notice.
#include "MapFixture.h"
#include "engine/GLView.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "map/UnknowPopWin.h"
#include "map/UnlockPopWin.h"

namespace {

struct UnlockTest : MapFixture {
    engine::RefPtr<BaseUI> kept; // the window under test, alive after it closed

    /// Opens the window for `id` on the map as the window manager does.
    UnlockPopWin* open(int id) {
        UnlockPopWin* win = UnlockPopWin::create(id);
        kept = win;
        EXPECT_NE(win, nullptr);
        if (win) {
            EXPECT_TRUE(PublicPopWin::openWindow(win));
        }
        h.advance(0.2);
        return win;
    }
    static std::string tipImage(UnlockPopWin* win) {
        auto* tip = dynamic_cast<engine::ui::ImageView*>(win->getWidgetByName("tip"));
        const std::string& key = tip->getVirtualRenderer()->getTexture()->getKey();
        return key.substr(key.rfind('/') + 1);
    }
    /// Levels 1..15 passed with `stars` in total (at most 3 each).
    static void passFirstRegion(int stars) {
        for (int id = 1; id <= 15; ++id) {
            const int s = std::min(3, std::max(1, stars - (15 - id)));
            user()->setMapStar(id, s);
            stars -= s;
        }
        user()->setOldMapStar();
    }
};

} // namespace

TEST_F(UnlockTest, RequirementsByRegion) {
    const std::pair<int, int> table[] = {{16, 36},  {31, 80},  {46, 115}, {61, 150},
                                         {76, 185}, {91, 999}, {17, 999}, {1, 999}};
    for (auto [id, stars] : table) {
        SCOPED_TRACE(id);
        EXPECT_EQ(UnlockPopWin::getLockStars(id), stars);
    }
}

TEST_F(UnlockTest, EnoughStarsUnlockTheRegionAndMoveTheMark) {
    passFirstRegion(36);
    ASSERT_EQ(user()->getStars(), 36);
    MainView* map = showMap();
    ASSERT_TRUE(map->getCheckPoint(16)->isLocked());
    UnlockPopWin* win = open(16);
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(win->getValue("aLabelMax"), "36");
    EXPECT_EQ(win->getValue("aLabelCur"), "36");
    EXPECT_EQ(tipImage(win), "tip2.png");
    EXPECT_EQ(win->getPointPos(), map->getCheckPoint(16)->convertToWorldSpaceAR(engine::Vec2::ZERO));

    ASSERT_TRUE(h.tapWidget("btUnlock"));
    ASSERT_NE(win->getBadge(), nullptr);
    EXPECT_EQ(user()->getUnlockMapId(), 31) << "the mark moves as the badge starts";
    EXPECT_TRUE(map->getCheckPoint(16)->isLocked()) << "the lock goes when the badge has played";
    h.advance(1.8);
    EXPECT_FALSE(map->getCheckPoint(16)->isLocked());
    EXPECT_EQ(map->getCheckPoint(16)->getChildByTag(CheckPoint::kLockTag), nullptr);
    EXPECT_EQ(kept->getParent(), nullptr) << "the window has closed";
    EXPECT_EQ(PublicPopWin::openWin, nullptr);
    EXPECT_EQ(Global::currMapId, 16) << "level 16 is the next one";
    EXPECT_TRUE(map->getCheckPoint(16)->isTouchEnabled());

    // The next build of the map: 16 open, 31 still locked.
    MainView* again = showMap();
    EXPECT_FALSE(again->getCheckPoint(16)->isLocked());
    EXPECT_TRUE(again->getCheckPoint(31)->isLocked());
}

TEST_F(UnlockTest, TooFewStarsChangeNothing) {
    passFirstRegion(35);
    MainView* map = showMap();
    UnlockPopWin* win = open(16);
    EXPECT_EQ(win->getValue("aLabelMax"), "36");
    EXPECT_EQ(win->getValue("aLabelCur"), "35");
    EXPECT_EQ(tipImage(win), "tip1.png");
    ASSERT_TRUE(h.tapWidget("btUnlock"));
    h.advance(2);
    EXPECT_EQ(win->getBadge(), nullptr);
    EXPECT_EQ(user()->getUnlockMapId(), 0);
    EXPECT_TRUE(map->getCheckPoint(16)->isLocked());
    EXPECT_EQ(PublicPopWin::openWin, win) << "only the back button leads out";
}

TEST_F(UnlockTest, BackClosesOnTheTouchAlready) {
    passFirstRegion(20);
    MainView* map = showMap();
    UnlockPopWin* win = open(16);
    ASSERT_NE(win, nullptr);
    h.touchDown(h.worldCentre(win->getWidgetByName("btBack")));
    h.advance(0.2);
    EXPECT_EQ(kept->getParent(), nullptr) << "the window has closed";
    EXPECT_EQ(PublicPopWin::openWin, nullptr);
    h.touchUp(h.worldCentre(map->getCheckPoint(15)));
    EXPECT_TRUE(map->getCheckPoint(16)->isLocked());
}

TEST_F(UnlockTest, UnlockingTheNextLevelAfterVictoryOpensItsStartWindow) {
    passFirstRegion(40);
    Global::is_EnterNextPoint = true;
    MainView* map = showMap();
    Global::is_EnterNextPoint = true; // as after the victory window's next button and the scroll
    open(16);
    ASSERT_TRUE(h.tapWidget("btUnlock"));
    h.advance(1.8);
    EXPECT_EQ(requests(), std::vector<std::string>{"start"});
    EXPECT_FALSE(Global::is_EnterNextPoint);
    EXPECT_FALSE(map->getCheckPoint(16)->isLocked());
}

TEST_F(UnlockTest, ARegionNotYetReachedIsUnlockedButNotTappable) {
    passLevels(10);
    MainView* map = showMap();
    map->getCheckPoint(31)->UnlockPoint(31); // as the window does at the end of its badge
    EXPECT_FALSE(map->getCheckPoint(31)->isLocked());
    EXPECT_FALSE(map->getCheckPoint(31)->isTouchEnabled());
    EXPECT_EQ(Global::currMapId, 1);
}

TEST_F(UnlockTest, EndOfMapNoticeClosesWithItsButton) {
    showMap();
    UnknowPopWin* win = UnknowPopWin::create();
    ASSERT_NE(win, nullptr);
    kept = win;
    ASSERT_TRUE(PublicPopWin::openWindow(win, true, false));
    h.advance(0.8);
    ASSERT_TRUE(h.tapWidget("btConfirm"));
    h.advance(0.4);
    EXPECT_EQ(kept->getParent(), nullptr) << "the window has closed";
    EXPECT_EQ(PublicPopWin::openWin, nullptr);
}

// A new screen shape while the window grows out of its node, or while it rests: the pop ends at
// once where the window rests on the new shape, whole, with its back button shown on the new
// bottom edge.
TEST_F(UnlockTest, ANewShapeEndsThePopWhereTheWindowRestsOnIt) {
    engine::Director* d = engine::Director::getInstance();
    d->getOpenGLView()->setFrameSize(540, 960);
    passFirstRegion(20);
    showMap();
    UnlockPopWin* win = UnlockPopWin::create(16);
    kept = win;
    ASSERT_NE(win, nullptr);
    ASSERT_TRUE(PublicPopWin::openWindow(win));
    h.step(); // mid-pop
    engine::ui::Widget* back = win->getWidgetByName("btBack");
    ASSERT_NE(back, nullptr);
    const float backAbove = back->getPositionY() - d->getVisibleOrigin().y;
    for (const engine::Size& shape :
         {engine::Size(960, 540), engine::Size(390, 844), engine::Size(540, 960)}) {
        SCOPED_TRACE(std::to_string(int(shape.width)) + "x" + std::to_string(int(shape.height)));
        d->getOpenGLView()->setFrameSize(shape.width, shape.height);
        h.step();
        engine::ui::Widget* panel = win->getPanel();
        EXPECT_EQ(panel->getNumberOfRunningActions(), 0u);
        EXPECT_FLOAT_EQ(panel->getScaleX(), win->getFitScale());
        EXPECT_NEAR(panel->getPositionX(), win->getUnLockPos().x, 0.01f);
        EXPECT_NEAR(panel->getPositionY(), win->getUnLockPos().y, 0.01f);
        EXPECT_TRUE(back->isVisible());
        EXPECT_NEAR(back->getPositionY() - d->getVisibleOrigin().y, backAbove, 0.01f);
    }
}
