// New things taught once: what a level holds and its goal in words, the card shown before the
// first level that holds a kind (once per player, across restarts), and the help window's pages
// for the kinds the player has met. The levels are the test's own, written beside the shipped
// ones, so the first level of a kind is read from the files as the game reads them.
#include <filesystem>

#include "LevelFixture.h"
#include "data/LevelKinds.h"
#include "engine/Label.h"
#include "player/SeenKinds.h"
#include "windows/HelpPopWin.h"
#include "windows/TargetPopWin.h"

using namespace leveltest;
using boardtest::Level;
using boardtest::picture;

namespace {

std::string names(const std::vector<LevelKind>& kinds) {
    std::string s;
    for (LevelKind k : kinds)
        s += std::string(s.empty() ? "" : " ") + LevelKinds::key(k);
    return s;
}

// A picture whose rows are filled up to nine cells with empty ones.
Level pic(const std::vector<std::pair<int, std::string>>& rows) {
    Level level = picture({});
    for (const auto& [r, given] : rows) {
        std::string row = given;
        int tokens = 1;
        for (char c : given)
            tokens += c == ' ';
        for (; tokens < 9; ++tokens)
            row += " _";
        level.rows[size_t(r)] = row;
    }
    return level;
}

engine::RefPtr<SysMap> record(const Level& level, int id = 40) {
    return engine::RefPtr<SysMap>(SysMap::createFromData(id, boardtest::levelBytes(level)));
}

Level with(Level level, int targetType, int v1, int v2 = 0, int v3 = 0) {
    level.targetType = targetType;
    level.targetValue = v1;
    level.targetValue2 = v2;
    level.targetValue3 = v3;
    return level;
}

// A level whose only new thing is a spider (on a board of random pieces).
Level spiderLevel() {
    Level level = picture({{0, "? ? ? ? ? ? ? ? ?"},
                           {1, "? ? ? ? ?p ? ? ? ?"},
                           {2, "? ? ? ? ? ? ? ? ?"},
                           {3, "? ? ? ? ? ? ? ? ?"},
                           {4, "? ? ? ? ? ? ? ? ?"}});
    for (int r = 0; r < 9; ++r)
        if (level.rows[size_t(r)][0] == '_') level.rows[size_t(r)] = "? ? ? ? ? ? ? ? ?";
    level.targetValue = 500000;
    return level;
}

class NewKindsTest : public LevelTest {
  protected:
    HelpPopWin* card() const { return dynamic_cast<HelpPopWin*>(PublicPopWin::openWin); }
    TargetPopWin* targetWin() const {
        for (engine::Node* child : view()->getChildren())
            if (auto* t = dynamic_cast<TargetPopWin*>(child)) return t;
        return nullptr;
    }
};

} // namespace

// Each row holds one thing to learn (or none); the kinds are read from the cells, the powers
// placed or drawn, the goal and the limit.
TEST(LevelKindsTest, WhatALevelHoldsAndItsGoalInWords) {
    engine::testing::Harness h{engine::testing::HarnessOptions{{640, 1136}, MERRYDEN_SOURCE_ASSETS, ""}};
    Level timed = pic({{0, "? ? ?"}});
    timed.limitType = 2;
    timed.randBuff[0] = 9 * 1000 + 50; // countdown pieces drawn at 5 %
    Level roads = pic({{0, "?E>6 _ _"}, {1, "_R>6 _ _"}, {2, "_Q _ _"}});
    struct Case {
        const char* why;
        Level level;
        const char* kinds;
        const char* goal;
    };
    const Case cases[] = {
        {"plain pieces and a score: nothing new", pic({{0, "? ? ?"}}), "", "Score 1000000 points"},
        {"the shells goal counts cells with shells", with(pic({{0, "?s ?ss ? ?s"}}), 2, 0), "shells",
         "Break all 3 shells"},
        {"one shell", with(pic({{0, "?s ? ?"}}), 2, 0), "shells", "Break the shell"},
        {"a spider sits on its own cobweb", pic({{0, "?cp ? ?"}}), "cobweb spider", "Score 1000000 points"},
        {"a portal that is not a road", pic({{0, "?>40 ? ?"}, {4, "? ? ? ? ?"}}), "portal", ""},
        {"a road leads walkers home", with(roads, 5, 2), "walker", "Lead 2 chicks home"},
        {"one walker", with(roads, 5, 1), "walker", "Lead the chick home"},
        {"drop-outs go out", with(pic({{0, "? ? ?"}, {8, "?X ?X ?X"}}), 4, 6, 7 * 10000 + 4, 8 * 10000 + 1),
         "acorn honeypot", "Bring 4 acorns and 1 honey pot down and out"},
        {"collecting traps", with(pic({{0, "T ? ?"}}), 3, 9 * 10000 + 8), "collect trap", "Collect 8 traps"},
        {"seconds and drawn countdown pieces", timed, "seconds countdown", "Score 1000000 points"},
        {"placed powers and covers", pic({{0, "?+12 ?+7 ?+11 ?L ?S"}, {1, "V ?b ?h ?+15 ?"}}),
         "blocks locked trap pitch volcano colourchanger extramoves mystery ownshell", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        engine::RefPtr<SysMap> map = record(c.level);
        ASSERT_TRUE(map);
        EXPECT_EQ(names(LevelKinds::in(*map)), c.kinds);
        if (*c.goal) {
            EXPECT_EQ(LevelKinds::goalText(*map), c.goal);
        }
    }
    EXPECT_EQ(LevelKinds::pieceName(4, 2), "leaves");
    EXPECT_EQ(LevelKinds::pieceName(8, 2), "honey pots");
    EXPECT_EQ(LevelKinds::pieceName(1, 1), "heart");
}

// The card: before the target window of the first level that holds a kind, once per player
// (kept beside the save, so a restart does not bring it back), and not on a later level that
// holds the kind too.
TEST_F(NewKindsTest, ACardShowsOnceBeforeTheFirstLevelThatHoldsAKind) {
    writeLevel(2, spiderLevel());
    writeLevel(3, spiderLevel());
    ASSERT_NE(open(2), nullptr);
    h.advance(1.0);
    ASSERT_NE(card(), nullptr) << "level 2 is the first with a spider";
    LevelKind kind;
    ASSERT_TRUE(card()->getPageKind(kind));
    EXPECT_EQ(kind, LevelKind::Spider);
    EXPECT_EQ(card()->getPageCount(), 1);
    EXPECT_EQ(targetWin(), nullptr) << "the target window waits for the card";
    EXPECT_EQ(board()->getTickCnt(), 0u) << "play waits too";
    EXPECT_TRUE(SeenKinds::isSeen("spider"));

    card()->pressDefaultButton();
    h.advance(0.4);
    EXPECT_EQ(card(), nullptr);
    EXPECT_NE(targetWin(), nullptr) << "the target window follows the card";
    EXPECT_TRUE(waitForPlay());

    // A restart: a new record from the same folder.
    TearDown();
    SetUp();
    ASSERT_NE(open(2), nullptr);
    h.advance(1.0);
    EXPECT_EQ(card(), nullptr) << "the card was seen";
    EXPECT_NE(targetWin(), nullptr);
    EXPECT_TRUE(waitForPlay());

    // A player who never saw it, on a later level that holds spiders: level 2 was their first.
    TearDown();
    std::filesystem::remove(SeenKinds::getFilePath());
    SetUp();
    ASSERT_NE(open(3), nullptr);
    h.advance(1.0);
    EXPECT_EQ(card(), nullptr) << "no card past the first level of a kind";
    EXPECT_TRUE(waitForPlay());
}

// The back key closes the card like any window, and play follows.
TEST_F(NewKindsTest, TheBackKeyClosesTheCard) {
    writeLevel(2, spiderLevel());
    ASSERT_NE(open(2), nullptr);
    h.advance(1.0);
    ASSERT_NE(card(), nullptr);
    Global::lastPressReturnTime = 0;
    Global::onPressReturn();
    h.advance(0.5);
    EXPECT_EQ(card(), nullptr);
    EXPECT_TRUE(waitForPlay());
}

// The help window: its four pages, then one for each kind met, by its card or by a level
// already passed.
TEST_F(NewKindsTest, HelpHasAPageForEveryKindMet) {
    writeLevel(2, spiderLevel());
    ASSERT_NE(open(1), nullptr); // the help button of a level's screen
    h.advance(2.5);
    PublicPopWin::showHelpWin();
    h.advance(0.7);
    ASSERT_NE(card(), nullptr);
    EXPECT_EQ(card()->getPageCount(), HelpPopWin::kPageCount) << "a new player has met nothing";
    PublicPopWin::closePopWin();
    h.advance(0.5);

    UserData::getInstance()->setMapStar(1, 1);
    UserData::getInstance()->setMapStar(2, 1);
    SeenKinds::markSeen("pitch");
    PublicPopWin::showHelpWin();
    h.advance(0.7);
    HelpPopWin* help = card();
    ASSERT_NE(help, nullptr);
    ASSERT_EQ(help->getPageCount(), HelpPopWin::kPageCount + 2);
    for (int i = 0; i < HelpPopWin::kPageCount; ++i) {
        help->pressDefaultButton();
        h.advance(0.1);
    }
    LevelKind kind;
    ASSERT_TRUE(help->getPageKind(kind));
    EXPECT_EQ(kind, LevelKind::Pitch) << "in the help's order: pitch before spiders";
    help->pressDefaultButton();
    h.advance(0.1);
    ASSERT_TRUE(help->getPageKind(kind));
    EXPECT_EQ(kind, LevelKind::Spider) << "level 2, passed, holds a spider";
}

// A broken or oversized record of seen cards is logged with its path, reads as nothing seen
// (the cards show again) and is replaced by the next card's write.
TEST_F(NewKindsTest, ABrokenSeenFileShowsTheCardsAgain) {
    struct Case {
        const char* why;
        std::string text;
    };
    const Case cases[] = {
        {"not a property list", "<plist><dict><key>spider</key"},
        {"a list where a flag belongs",
         "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>spider</key>"
         "<array><true/></array></dict></plist>"},
        {"over 1 MB", std::string(size_t(SeenKinds::kMaxFileBytes) + 1, ' ')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::ofstream(SeenKinds::getFilePath(), std::ios::binary | std::ios::trunc) << c.text;
        EXPECT_FALSE(SeenKinds::isSeen("spider"));
        EXPECT_TRUE(SeenKinds::all().empty());
        EXPECT_TRUE(SeenKinds::markSeen("spider"));
        EXPECT_TRUE(SeenKinds::isSeen("spider")) << "the next write replaces the broken file";
    }
}

// The target window says the goal with the count the HUD shows.
TEST_F(NewKindsTest, TheTargetWindowSaysTheGoalWithItsCount) {
    ASSERT_NE(open(3), nullptr); // shipped: the first shells level
    ASSERT_TRUE(readCards());
    ASSERT_NE(targetWin(), nullptr);
    engine::Node* words = targetWin()->getWidgetByName("popTarget")->getChildByName("labelGoalWords");
    auto* label = dynamic_cast<engine::Label*>(words);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "Break all " + std::to_string(board()->getShellCnt()) + " shells");
}
