// The whole way through the map in the real game, by script through SDL's event queue: the
// title's Play button, the map, a level's egg and its start window, the level, the victory
// window's next button, and back on the map the after-level sequence that ends in the next
// level's start window.
#include <sstream>

#include "PlatformFixture.h"
#include "app/GameApp.h"
#include "app/Global.h"
#include "app/ScriptCommands.h"
#include "app/WallClock.h"
#include "map/CheckPoint.h"
#include "map/MainView.h"
#include "player/UserData.h"
#include "sdl/ScriptPlayer.h"
#include "windows/PublicPopWin.h"

using namespace platform_test;

namespace {

class MapFlowTest : public PlatformTest {
  protected:
    void SetUp() override {
        PlatformTest::SetUp();
        ScriptCommands::registerAll();
        WallClock::setFixed(1'800'000'000);
        UserData::destroyInstance();
        PublicPopWin::clearRequests();
    }
    void TearDown() override {
        game.reset();
        PlatformTest::TearDown();
        UserData::destroyInstance();
        WallClock::useSystemTime();
        PublicPopWin::openWin = nullptr;
        PublicPopWin::clearRequests();
    }
    void launch() {
        sdl::PlatformConfig c;
        c.offscreen = true;
        c.surfaceWidth = 320;
        c.surfaceHeight = 568;
        platform = std::make_unique<sdl::Platform>(c);
        ASSERT_TRUE(platform->init());
        game = std::make_unique<GameApp>();
        ASSERT_TRUE(platform->launch(*game));
        Director::getInstance()->setRenderer(nullptr); // no pictures needed: faster
    }
    int run(const std::string& text) {
        std::istringstream script(text);
        sdl::ScriptPlayer player(*platform);
        const int status = player.run(script, "flow");
        if (status != 0)
            for (const std::string& line : logLines())
                if (line.find("Script:") != std::string::npos) ADD_FAILURE() << line;
        return status;
    }
    std::unique_ptr<GameApp> game;
};

} // namespace

TEST_F(MapFlowTest, FromTheTitleThroughALevelAndBackToTheNextStartWindow) {
    UserData* user = UserData::getInstance();
    for (int id = 1; id <= 3; ++id)
        user->setMapStar(id, 2);
    user->setOldMapStar();
    launch();
    ASSERT_EQ(run("wait 6\ntap 320 205\nwaitfor btCheckPoint_4 5\n"), 0);
    ASSERT_NE(Global::mainView, nullptr) << "Play on the title leads to the map";
    MainView* map = Global::mainView;
    EXPECT_EQ(map->getCheckPoint(4)->getEggImage(), "egg_now.png");
    EXPECT_TRUE(map->getCheckPoint(16)->isLocked());

    // Scroll the map up and back down by dragging, then open level 4 through its egg.
    const float bottom = map->getMapScroll()->getScrolledPercentVertical();
    ASSERT_EQ(run("drag 320 900 320 300 0.2\nwait 1\n"), 0);
    EXPECT_LT(map->getMapScroll()->getScrolledPercentVertical(), bottom) << "the drag scrolled the map";
    ASSERT_EQ(run("drag 320 200 320 1000 0.2\nwait 2\n"
                  "tapw btCheckPoint_4\n"
                  "waitfor btStart 3\n"
                  "wait 1\n" // the window has slid in
                  "tapw btStart\n"
                  "waitfor btPause 5\n"),
              0);
    EXPECT_EQ(Global::currMapId, 4);
    EXPECT_EQ(Global::mainView, nullptr) << "the level scene replaced the map";

    // The level is won with 3 stars; the victory window's next button leads back to the map.
    user->setMapStar(4, 3);
    PublicPopWin::showVictoryWin();
    ASSERT_EQ(run("waitfor btNextPoint 3\nwait 1\ntapw btNextPoint\nwaitfor btCheckPoint_5 5\n"), 0);
    map = Global::mainView;
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(user->getOldMapStar(4), 3);
    PublicPopWin::clearRequests();
    ASSERT_EQ(run("wait 3\n"), 0);
    EXPECT_EQ(map->getCheckPoint(4)->getEggImage(), "egg_pass.png") << "the egg broke";
    EXPECT_EQ(map->getCheckPoint(5)->getEggImage(), "egg_now.png");
    EXPECT_EQ(Global::currMapId, 5);
    EXPECT_EQ(PublicPopWin::getRequests(), std::vector<std::string>{"start"})
        << "the next level's start window opened by itself";
    ASSERT_EQ(run("waitfor btStart 2\n"), 0);
}
