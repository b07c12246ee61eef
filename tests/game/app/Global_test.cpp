// Global state: level selection, the level-record cache, scene switching and the back key.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "app/Global.h"
#include "app/JniUtil.h"
#include "app/WallClock.h"
#include "data/SysMap.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/testing/Harness.h"
#include "level/BoardView.h"
#include "player/UserData.h"
#include "windows/PublicPopWin.h"

namespace {

constexpr int64_t T0 = 1700000000;

class GlobalTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WallClock::setFixed(T0);
        Global::lastPressReturnTime = Global::kNoPressYet;
        Global::mainView = nullptr;
        Global::boardView = nullptr;
        JniUtil::setQuitDialogHandler([this](std::function<void(bool)>) { ++dialogs; });
        engine::Director::getInstance()->runWithScene(engine::Scene::create());
    }
    void TearDown() override {
        Global::setSceneFactory(WOT_MAIN, nullptr);
        Global::setSceneFactory(WOT_BOARD, nullptr);
        Global::mainView = nullptr;
        Global::boardView = nullptr;
        PublicPopWin::openWin = nullptr;
        PublicPopWin::clearRequests();
        JniUtil::setQuitDialogHandler(nullptr);
        JniUtil::onQuitAnswer(false);
        UserData::destroyInstance();
        WallClock::useSystemTime();
    }
    bool saved() const { return std::filesystem::exists(h.dataDir() + "user.xml"); }

    // The shipped level files; the assets folder is named here because the harness library
    // is built without the source tree's path.
    engine::testing::Harness h{engine::testing::HarnessOptions{{640, 1136}, MERRYDEN_SOURCE_ASSETS, ""}};
    int dialogs = 0;
};

TEST_F(GlobalTest, SelectingALevelClearsTheNewAnimalFlag) {
    Global::is_GetNewAnimal = true;
    Global::is_EnterNextPoint = true;
    Global::setCurrMapId(7);
    EXPECT_EQ(Global::currMapId, 7);
    EXPECT_FALSE(Global::is_GetNewAnimal);
    EXPECT_TRUE(Global::is_EnterNextPoint) << "only the victory window and the map touch this one";
}

TEST_F(GlobalTest, LevelRecordsAreDecodedOnceAndCached) {
    Global::setCurrMapId(1);
    SysMap* first = Global::getSysMap();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->mapId, 1);
    EXPECT_EQ(Global::getSysMap(), first);
    Global::setCurrMapId(2);
    SysMap* second = Global::getSysMap();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    size_t cached = Global::sysMapDefineList.size();
    Global::setCurrMapId(1);
    EXPECT_EQ(Global::getSysMap(), first) << "reused, not decoded again";
    EXPECT_EQ(Global::sysMapDefineList.size(), cached);
    h.step(); // the autorelease pool drains: the cache's reference keeps the record
    EXPECT_EQ(Global::getSysMap()->mapId, 1);

    Global::setCurrMapId(100000); // no such level file: nothing cached, the caller gets null
    EXPECT_EQ(Global::getSysMap(), nullptr);
    EXPECT_EQ(Global::sysMapDefineList.size(), cached);
}

TEST_F(GlobalTest, ChangeSceneReplacesTheRunningScene) {
    engine::Director* d = engine::Director::getInstance();
    engine::Scene* before = d->getRunningScene();
    Global::changeScene(static_cast<WinOriginType>(3));
    Global::changeScene(static_cast<WinOriginType>(0));
    h.step();
    EXPECT_EQ(d->getRunningScene(), before) << "other values change nothing";

    // Scenes set their own pointer while they are built; the switch clears the other one.
    int fakeView = 0;
    auto* asMap = reinterpret_cast<MainView*>(&fakeView); // only compared, never used
    auto* asLevel = reinterpret_cast<BoardView*>(&fakeView);
    engine::Scene* map = nullptr;
    Global::setSceneFactory(WOT_MAIN, [&] {
        Global::mainView = asMap;
        return map = engine::Scene::create();
    });
    Global::setSceneFactory(WOT_BOARD, [&] {
        Global::boardView = asLevel;
        return engine::Scene::create();
    });
    Global::changeScene(WOT_BOARD);
    Global::changeScene(WOT_MAIN);
    EXPECT_EQ(Global::mainView, asMap);
    EXPECT_EQ(Global::boardView, nullptr);
    h.step();
    EXPECT_EQ(d->getRunningScene(), map) << "replaced, never stacked";

    Global::setSceneFactory(WOT_MAIN, [] { return static_cast<engine::Scene*>(nullptr); });
    Global::changeScene(WOT_MAIN); // a scene that cannot be built: the running one stays
    h.step();
    EXPECT_EQ(d->getRunningScene(), map);
    EXPECT_EQ(Global::mainView, asMap);
}

#ifndef NDEBUG
// Asking for a scene nobody registered is a mistake in the program, not a state to play on.
TEST_F(GlobalTest, ChangeSceneWithoutAFactoryIsAProgrammingError) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_FALSE(Global::hasSceneFactory(WOT_MAIN));
    EXPECT_DEATH(Global::changeScene(WOT_MAIN), "no scene factory");
    Global::setSceneFactory(WOT_BOARD, [] { return engine::Scene::create(); });
    EXPECT_TRUE(Global::hasSceneFactory(WOT_BOARD));
    Global::setSceneFactory(WOT_BOARD, nullptr);
    EXPECT_FALSE(Global::hasSceneFactory(WOT_BOARD));
}
#endif

TEST_F(GlobalTest, BackKeyAtMostOncePerSecondOfGameTime) {
    Global::onPressReturn(); // the loading scene: quit question, no save
    WallClock::advance(5);   // a script fed slowly: the wall clock does not count
    Global::onPressReturn(); // same second of game time: ignored
    EXPECT_EQ(dialogs, 1);
    h.advance(0.5);
    Global::onPressReturn();
    EXPECT_EQ(dialogs, 1) << "half a second later, still the same second";
    h.advance(0.5);
    JniUtil::onQuitAnswer(false);
    Global::onPressReturn();
    EXPECT_EQ(dialogs, 2) << "the next second is acted on";
    EXPECT_EQ(Global::lastPressReturnTime, 1);
    EXPECT_FALSE(saved());
}

// One press in each situation: which screen is live, whether the level's opening target window
// is up, whether a window is recorded.
TEST_F(GlobalTest, BackKeyPolicy) {
    enum Screen { Loading, Map, Level };
    struct Case {
        const char* why;
        Screen screen;
        bool showingTarget, windowOpen;
        int dialogs;
        bool saved;
        std::vector<std::string> windows; // what the window manager was asked
    };
    const Case cases[] = {
        {"loading scene: quit question without saving", Loading, false, false, 1, false, {}},
        {"world map: save, then the quit question", Map, false, false, 1, true, {}},
        {"level: save, then the pause window", Level, false, false, 0, true, {"setting:2"}},
        {"level with its target window up: nothing", Level, true, false, 0, false, {}},
        {"target window up, another window too: still nothing", Level, true, true, 0, false, {}},
        {"window open on the map: it closes, nothing else", Map, false, true, 0, false, {"close"}},
        {"window open in a level: it closes, no pause window", Level, false, true, 0, false, {"close"}},
    };
    int fakeMap = 0;
    engine::RefPtr<engine::Node> window = engine::Node::create(); // kept across the frames below
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        UserData::destroyInstance();
        std::filesystem::remove(h.dataDir() + "user.xml");
        PublicPopWin::clearRequests();
        JniUtil::onQuitAnswer(false);
        dialogs = 0;
        h.advance(1.0);
        const int64_t before = Global::lastPressReturnTime;
        engine::RefPtr<BoardView> level = c.screen == Level ? BoardView::create(1) : nullptr;
        if (level) level->isShowingTarget = c.showingTarget;
        std::filesystem::remove(h.dataDir() + "user.xml"); // the level scene saves as it is built
        Global::boardView = level.get();
        Global::mainView = c.screen == Map ? reinterpret_cast<MainView*>(&fakeMap) : nullptr;
        PublicPopWin::openWin = c.windowOpen ? window.get() : nullptr;

        Global::onPressReturn();
        EXPECT_EQ(dialogs, c.dialogs);
        EXPECT_EQ(saved(), c.saved);
        EXPECT_EQ(PublicPopWin::getRequests(), c.windows);
        EXPECT_EQ(Global::lastPressReturnTime, c.showingTarget ? before : Global::backKeySecond());
        if (c.windowOpen && !c.showingTarget) {
            EXPECT_EQ(PublicPopWin::openWin, nullptr);
        }
    }
    Global::boardView = nullptr;
}

TEST_F(GlobalTest, PressAfterTheTargetWindowGoesCountsInTheSameSecond) {
    engine::RefPtr<BoardView> level = BoardView::create(1);
    Global::boardView = level.get();
    Global::onPressReturn(); // the target window is up
    EXPECT_TRUE(PublicPopWin::getRequests().empty());
    level->isShowingTarget = false;
    Global::onPressReturn(); // same second
    EXPECT_EQ(PublicPopWin::getRequests(), std::vector<std::string>{"setting:2"});
    Global::onPressReturn();
    EXPECT_EQ(PublicPopWin::getRequests().size(), 1u) << "but only once in it";
    Global::boardView = nullptr;
}

} // namespace
