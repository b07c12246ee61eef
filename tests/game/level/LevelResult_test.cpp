// One level from start to end as a value: the start window names the level, the scene change
// carries it to the level scene, the board's result goes into the player record in one save
// before the victory window shows, and the same result reaches the window and the world map.
// A kill at any moment keeps what happened before it: the save on disk matches the record in
// memory right after the heart is spent and right when the victory window opens.
#include "LevelFixture.h"
#include "engine/FileUtils.h"
#include "engine/Node.h"
#include "windows/StartGamePopWin.h"
#include "windows/VictoryPopWin.h"

using namespace leveltest;
using boardtest::Level;

namespace {

// Level 7 (written by the test; levels 1-6 carry the new-player guide): one move down at cell 65 makes a
// line; the goal is reached on it with two moves left over.
Level winnableLevel() {
    Level level;
    level.rows = std::vector<std::string>(9, "? ? ? ? ? ? ? ? ?");
    level.rows[0] = "?F ?F ?F ?F ?F ?F ?F ?F ?F";
    level.rows[7] = "? ? 1 ? ? ? ? ? ?";
    level.rows[8] = "1 1 2 ? ? ? ? ? ?";
    level.targetValue = 60;
    level.limitValue = 3;
    level.stars[0] = 20;
    level.stars[1] = 60;
    level.stars[2] = 100000000;
    return level;
}

class LevelResultTest : public LevelTest {
  protected:
    void SetUp() override {
        LevelTest::SetUp();
        Global::setSceneFactory(WOT_BOARD, [this](int mapId) {
            boardScenes.push_back(mapId);
            return BoardView::scene(mapId);
        });
        Global::setSceneFactory(WOT_MAIN, [this](int fromLevel) {
            mapScenes.push_back(fromLevel);
            return engine::Scene::create();
        });
        owner = engine::Node::create();
    }
    void TearDown() override {
        GameEvent::removeEventListener(owner.get(), GameEventName::OpenWinEvent);
        LevelTest::TearDown();
    }

    /// What a fresh start of the game would read: the save on disk.
    static engine::ValueMap onDisk() {
        return engine::FileUtils::getInstance()->getValueMapFromFile(UserData::getInstance()->getFilePath());
    }
    /// A kill now loses nothing: the save holds every key as the record in memory has it.
    static void expectSavedAsInMemory(const char* when) {
        SCOPED_TRACE(when);
        const engine::ValueMap disk = onDisk(), memory = UserData::getInstance()->toValueMap();
        ASSERT_FALSE(disk.empty()) << "a save is there";
        for (const auto& [key, value] : memory) {
            auto it = disk.find(key);
            ASSERT_NE(it, disk.end()) << key;
            EXPECT_EQ(it->second.asString(), value.asString()) << key;
        }
    }

    std::vector<int> boardScenes, mapScenes;
    engine::RefPtr<engine::Node> owner;
};

TEST_F(LevelResultTest, TheHeartIsSavedWhenSpent) {
    writeLevel(1, winnableLevel());
    UserData* user = UserData::getInstance();
    ASSERT_EQ(user->getAP(), 5);
    Global::setCurrMapId(1);
    Global::changeScene(WOT_BOARD, 1);
    h.step();
    ASSERT_NE(view(), nullptr);
    EXPECT_EQ(user->getAP(), 4);
    EXPECT_EQ(onDisk().at("ap").asInt(), 4) << "a kill during play does not give the heart back";
    expectSavedAsInMemory("right after the start");
}

TEST_F(LevelResultTest, TheStartWindowsLevelTravelsAsAValueToTheBoard) {
    writeLevel(2, winnableLevel());
    Global::setCurrMapId(1); // the last choice on the map is not what the window starts
    // The start window opens over a level scene (play again); its level is its own.
    writeLevel(1, winnableLevel());
    ASSERT_NE(open(1), nullptr);
    boardScenes.clear();
    PublicPopWin::showStartGameWin(2);
    auto* start = dynamic_cast<StartGamePopWin*>(PublicPopWin::openWin);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->getMapId(), 2);
    EXPECT_EQ(start->getValue("aLabelCheckCnt"), "2");
    h.advance(1.0);
    ASSERT_TRUE(h.tapWidget("btStart"));
    h.advance(0.5);
    EXPECT_EQ(boardScenes, std::vector<int>{2});
    ASSERT_NE(view(), nullptr);
    EXPECT_EQ(view()->mapId, 2);
    ASSERT_NE(board(), nullptr);
    EXPECT_EQ(board()->getMapId(), 2);
}

TEST_F(LevelResultTest, AWinIsSavedWholeBeforeTheVictoryWindowShows) {
    constexpr int kLevel = 7;
    writeLevel(kLevel, winnableLevel());
    UserData* user = UserData::getInstance();
    for (int id = 1; id < kLevel; ++id)
        user->setMapStar(id, 1);
    user->subAP(user->getAP() - UserData::kDefaultAP); // the passes gave a heart each
    ASSERT_EQ(user->getAP(), 5);
    const int gold = user->getGold();
    Global::changeScene(WOT_BOARD, kLevel);
    h.step();
    ASSERT_TRUE(waitForPlay());
    ASSERT_TRUE(settle());

    // The moment the victory window is announced, before it is on screen.
    engine::ValueMap atOpen;
    int opened = 0;
    GameEvent::addEventListener(owner.get(), GameEventName::OpenWinEvent, [&](engine::EventCustom*) {
        if (++opened == 1) {
            atOpen = onDisk();
            expectSavedAsInMemory("when the victory window opens");
        }
    });
    drag(65, DirDown);
    for (double t = 0; t < 60 && !PublicPopWin::openWin; t += engine::testing::Harness::FRAME)
        h.step();
    auto* win = dynamic_cast<VictoryPopWin*>(PublicPopWin::openWin);
    ASSERT_NE(win, nullptr) << "the level was won";
    const LevelResult result = win->getResult();
    EXPECT_EQ(result.level, kLevel);
    EXPECT_TRUE(result.won);
    EXPECT_EQ(result.score, int(board()->getScore()));
    EXPECT_EQ(result.stars, board()->getStar());
    EXPECT_GE(result.stars, 1);
    EXPECT_EQ(result.gold, (result.stars + 2) * 10) << "stars plus the root of the level, times 10";

    ASSERT_FALSE(atOpen.empty());
    EXPECT_EQ(atOpen.at("mapStar").asString(), "111111" + std::to_string(result.stars)) << "the stars";
    EXPECT_EQ(atOpen.at("gold").asInt(), gold + result.gold) << "the gold";
    EXPECT_EQ(atOpen.at("ap").asInt(), 5) << "the heart spent, and the first pass's heart";

    // The window shows the same value, pays nothing more, and hands its level to the map.
    EXPECT_EQ(win->getValue("aLabelScore"), std::to_string(result.score));
    EXPECT_EQ(win->getValue("ALabelGoldCnt"), std::to_string(result.gold));
    EXPECT_EQ(win->getValue("aLabelCheckCnt"), "7");
    h.advance(1.0);
    Global::setCurrMapId(3); // whatever was chosen last, the map hears of the level played
    ASSERT_TRUE(h.tapWidget("btNextPoint"));
    h.advance(0.5);
    EXPECT_EQ(mapScenes, std::vector<int>{kLevel});
    EXPECT_EQ(user->getGold(), gold + result.gold);
    EXPECT_EQ(user->getMapStar(kLevel), result.stars);
}

} // namespace
