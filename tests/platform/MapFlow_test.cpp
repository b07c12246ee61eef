// The whole way through the map in the real game, by script through SDL's event queue: the
// title's Play button, the map, a level's egg and its start window, the level, the victory
// window's next button, and back on the map the after-level sequence that ends in the next
// level's start window. And one level won by playing it, drawn frame by frame.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "PlatformFixture.h"
#include "app/GameApp.h"
#include "app/Global.h"
#include "app/ScriptCommands.h"
#include "app/WallClock.h"
#include "board/MapBoard.h"
#include "data/LevelSource.h"
#include "level/BoardView.h"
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
    void launch(bool drawing = false) {
        sdl::PlatformConfig c;
        c.offscreen = true;
        c.surfaceWidth = 320;
        c.surfaceHeight = 568;
        platform = std::make_unique<sdl::Platform>(c);
        ASSERT_TRUE(platform->init());
        game = std::make_unique<GameApp>();
        ASSERT_TRUE(platform->launch(*game));
        if (!drawing) Director::getInstance()->setRenderer(nullptr); // no pictures needed: faster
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
    // The map replaces the title at the start of the next frame; until then state says so.
    const std::string title = tmp + "title.json", map0 = tmp + "map.json";
    ASSERT_EQ(run("wait 6\ntap 320 205\nstate " + title + "\nwait 0.02\nstate " + map0 +
                  "\nwaitfor btCheckPoint_4 5\n"),
              0);
    for (const auto& [file, scene] : {std::pair{title, "loading"}, std::pair{map0, "map"}}) {
        std::ifstream in(file);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(text.find(std::string("\"scene\": \"") + scene + "\""), std::string::npos)
            << file << text.substr(0, 80);
    }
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
    // The egg breaks, the animal that hatched is shown (its card goes by itself), the map moves on.
    ASSERT_EQ(run("wait 5\n"), 0);
    EXPECT_EQ(map->getCheckPoint(4)->getEggImage(), "egg_pass.png") << "the egg broke";
    EXPECT_NE(map->getContainer()->getChildByTag(1004), nullptr) << "its animal is on the map";
    EXPECT_EQ(map->getCheckPoint(5)->getEggImage(), "egg_now.png");
    EXPECT_EQ(Global::currMapId, 5);
    EXPECT_EQ(PublicPopWin::getRequests(), std::vector<std::string>{"start"})
        << "the next level's start window opened by itself";
    ASSERT_EQ(run("waitfor btStart 2\n"), 0);
}

namespace {

// The swap that plays the board's hint: the mover goes to the cell that completes the pair or
// fills the gap; two special pieces side by side swap with each other.
std::pair<int, int> hintedSwap(const MapBoard* b) {
    const int a = b->getNextMove()[0], c = b->getNextMove()[1], mover = b->getNextMove()[2];
    if (mover < 0) return {a, c};
    const int step = c - a;
    const std::vector<int> completions =
        step == 2 || step == 18 ? std::vector<int>{(a + c) / 2} : std::vector<int>{c + step, a - step};
    for (int target : completions)
        if (target >= 0 && target < 81 && MapBoard::isNearBy(mover, target)) return {mover, target};
    return {-1, -1};
}

const char* directionOf(int from, int to) {
    return to == from + 1 ? "right" : to == from - 1 ? "left" : to == from - 9 ? "up" : "down";
}

} // namespace

// A level won by playing it with every frame drawn: swaps by drag until the goal is reached, the
// end banner, the bonus of the moves left, the victory window and back to the map with the stars.
// Under the sanitizers this is where the end banner's glow once overflowed an int.
TEST_F(MapFlowTest, ALevelWonByPlayingItThroughTheBannerAndTheBonus) {
    // Level 7 made easy here: a low score goal, so a few swaps win it with moves to spare.
    const char* source = "title Quick Win\n"
                         "difficulty easy\n"
                         "goal score 150\n"
                         "limit moves 6\n"
                         "colours 10 10 10 10 0 0\n"
                         "stars 150 300 450\n"
                         "\n"
                         "cells:\n"
                         "  of of of of of of of of of\n"
                         "  o  o  o  o  o  o  o  o  o\n"
                         "  o  o  o  o  o  o  o  o  o\n"
                         "  o  o  o  o  o  o  o  o  o\n"
                         "  o  o  o  o  o  o  o  o  o\n"
                         "  o  o  o  o  o  o  o  o  o\n"
                         "  o  o  o  o  o  o  o  o  o\n"
                         "  o  o  o  o  o  o  o  o  o\n"
                         "  o  o  o  o  o  o  o  o  o\n";
    LevelWords words{};
    std::vector<std::string> errors;
    ASSERT_TRUE(LevelSource::compile(source, words, errors)) << (errors.empty() ? "" : errors[0]);
    const std::vector<uint8_t> bytes = LevelSource::toBytes(words);
    std::filesystem::create_directories(tmp + "levels/data");
    std::ofstream(tmp + "levels/data/map_7.dat", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    FileUtils::getInstance()->addSearchPath(tmp + "levels/", true);

    UserData* user = UserData::getInstance();
    for (int id = 1; id <= 6; ++id)
        user->setMapStar(id, 3);
    user->setOldMapStar();
    launch(true);
    ASSERT_EQ(run("wait 6\ntap 320 205\nwaitfor btCheckPoint_7 5\nwait 2\ntapw btCheckPoint_7\n"
                  "waitfor btStart 3\nwait 1\ntapw btStart\nwaitfor btPause 5\nwait 3\n"),
              0);
    ASSERT_NE(Global::boardView, nullptr);
    MapBoard* board = Global::boardView->getBoard();
    ASSERT_NE(board, nullptr);

    int swaps = 0;
    while (!PublicPopWin::openWin && swaps < 6) {
        ASSERT_EQ(run("wait 0.5\n"), 0);
        if (!board->isAtRest() || board->isGameOver()) continue;
        ASSERT_TRUE(board->findNextMove()) << "the board shuffles before it runs out of moves";
        const auto [from, to] = hintedSwap(board);
        ASSERT_GE(from, 0);
        ASSERT_EQ(run("dragcell " + std::to_string(from) + " " + directionOf(from, to) + "\n"), 0);
        ++swaps;
    }
    EXPECT_LT(swaps, 6) << "the goal was reached with moves left for the bonus";
    ASSERT_EQ(run("waitfor btNextPoint 40\n"), 0) << "the banner and the bonus lead to the victory window";
    EXPECT_EQ(board->getLimitValue(), 0) << "the bonus spent the moves left";
    EXPECT_GE(user->getMapStar(7), 1);
    ASSERT_EQ(run("wait 1\ntapw btNextPoint\nwaitfor btCheckPoint_8 5\n"), 0);
    EXPECT_NE(Global::mainView, nullptr);
}
