// Start-up: the launch steps, the two lifelong timers, and the saves on background and exit.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "app/Channel.h"
#include "app/GameApp.h"
#include "app/JniUtil.h"
#include "app/Loading.h"
#include "app/SoundMgr.h"
#include "app/WallClock.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/GLView.h"
#include "engine/Scene.h"
#include "engine/testing/Harness.h"
#include "player/UserData.h"

namespace {

constexpr int64_t T0 = 1700000000;

// A file that cannot be opened gives an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Reads the gold from the file on disk, not from the live UserData; -1 marks a failed parse, which
// a saved 0 could not be told from otherwise.
int savedGold(const std::string& dir) {
    bool ok = false;
    engine::ValueMap m = engine::FileUtils::parseValueMap(readFile(dir + "user.xml"), &ok);
    return ok ? m["gold"].asInt() : -1;
}

class GameAppTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WallClock::setFixed(T0);
        // The player data and sound manager are singletons that outlast a test, so gold or a mute
        // left by an earlier one is cleared here.
        UserData::destroyInstance();
        SoundMgr::getInstance()->setSoundStatus(true);
    }
    void TearDown() override {
        // Destroying the application saves, so it must go while the player data and the harness's
        // data folder still exist.
        app.reset();
        UserData::destroyInstance();
        SoundMgr::getInstance()->setSoundStatus(true);
        WallClock::useSystemTime();
    }
    // Declared before the application so that it is built first and destroyed last.
    engine::testing::Harness h;
    std::unique_ptr<GameApp> app = std::make_unique<GameApp>();
};

TEST_F(GameAppTest, LaunchSetsUpTheViewAndRunsTheLoadingScene) {
    engine::Director* d = engine::Director::getInstance();
    d->setOpenGLView(nullptr); // as on a platform that has not made a view
    // This and the interval below start at values launch must change; otherwise the later checks
    // could pass without it doing anything.
    d->setDisplayStats(true);
    d->setAnimationInterval(0.5);
    ASSERT_TRUE(app->applicationDidFinishLaunching());
    engine::GLView* view = d->getOpenGLView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getViewName(), "MerryDen");
    EXPECT_EQ(view->getFrameSize(), engine::Size(540, 960));
    EXPECT_EQ(view->getDesignResolutionSize(), engine::Size(640, 1136));
    EXPECT_EQ(view->getResolutionPolicy(), engine::ResolutionPolicy::CROP_TO_FILL);
    EXPECT_FALSE(d->isDisplayStats());
    EXPECT_DOUBLE_EQ(d->getAnimationInterval(), 1.0 / 60);
    h.step();
    engine::Scene* scene = d->getRunningScene();
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->getChildrenCount(), 1u);
    EXPECT_NE(dynamic_cast<Loading*>(scene->getChildren()[0]), nullptr);
}

TEST_F(GameAppTest, HeartsRefillAndHostMessagesDrainOnTheirTimers) {
    UserData* user = UserData::getInstance();
    user->subAP(2); // 3 of 5, clock at T0
    ASSERT_TRUE(app->applicationDidFinishLaunching());
    h.step();
    // The two clocks move separately: this one sets how much time the refill sees, while the
    // harness's frames let the one-second timer fire. 1800 s brings one heart, 3 to 4.
    WallClock::advance(1800);
    h.advance(1.0);
    EXPECT_EQ(user->getAP(), 4) << "the refill step runs every second";
    // At that rate 3600 s is worth two hearts, but the count stops at the full 5.
    WallClock::advance(3600);
    h.advance(1.0);
    EXPECT_EQ(user->getAP(), 5);

    // The request waits in Channel::msgList until the timer drains it, so the flags are checked
    // only after 0.1 s of frames.
    JniUtil::checkSoundStatus(0); // as --mute does
    h.advance(0.1);
    EXPECT_FALSE(SoundMgr::getInstance()->isMusicOn) << "drained within 0.1 s";
    EXPECT_FALSE(SoundMgr::getInstance()->isSoundOn);
    EXPECT_TRUE(Channel::msgList.empty());
}

TEST_F(GameAppTest, BackgroundStopsTheLoopAndSavesExitSavesToo) {
    ASSERT_TRUE(app->applicationDidFinishLaunching());
    UserData::getInstance()->addGold(9);
    app->applicationDidEnterBackground();
    EXPECT_FALSE(engine::Director::getInstance()->isAnimating());
    EXPECT_EQ(savedGold(h.dataDir()), 9);
    app->applicationWillEnterForeground();
    EXPECT_TRUE(engine::Director::getInstance()->isAnimating());

    // The background save left 9 in the file, so reading 10 below proves that a second save took
    // place.
    UserData::getInstance()->addGold(1);
    // The pointer is null afterwards, which makes the reset in TearDown harmless.
    app.reset();
    EXPECT_EQ(savedGold(h.dataDir()), 10) << "destroying the application saves";
}

} // namespace
