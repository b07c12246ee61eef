// The new-player guide in the real level scene: the swap it allows, the steps without a swap,
// the props steps, and every guided shipped level played through its steps.
#include "LevelFixture.h"
#include "level/NewGuild.h"

using namespace leveltest;

namespace {

class GuideTest : public LevelTest {
  protected:
    NewGuild* guide() const {
        if (!view()) return nullptr;
        for (engine::Node* child : view()->getChildren())
            if (auto* g = dynamic_cast<NewGuild*>(child)) return g;
        return nullptr;
    }
    BoardView* openGuided(int mapId) {
        BoardView* v = open(mapId);
        if (!v || !waitForPlay()) return nullptr;
        return v;
    }
};

} // namespace

TEST_F(GuideTest, LevelsAndSteps) {
    for (int id : {1, 2, 3, 4, 5, 6, 10, 11, 12, 13})
        EXPECT_TRUE(NewGuild::isExistsNewGuild(id)) << id;
    for (int id : {0, 7, 8, 9, 14, 90})
        EXPECT_FALSE(NewGuild::isExistsNewGuild(id)) << id;
    // Level 3, step 1: the swap runs leftwards from cell 6; the board is told (6, left) and (5, right).
    NewGuild::Step s = NewGuild::stepData(3, 1);
    EXPECT_EQ(s.moveFrom, 6);
    EXPECT_EQ(s.moveDir, DirLeft);
}

TEST_F(GuideTest, Level1AllowsOnlyItsSwap) {
    ASSERT_NE(openGuided(1), nullptr);
    ASSERT_NE(guide(), nullptr) << "a first play of level 1 has its guide";
    EXPECT_EQ(board()->onlyEnableGrid[0], 30);
    EXPECT_EQ(board()->onlyEnableDir[0], DirRight);
    EXPECT_EQ(board()->onlyEnableGrid[1], 31);
    EXPECT_EQ(board()->onlyEnableDir[1], DirLeft);
    const int limit = board()->limitValue;

    drag(40, DirRight); // outside the holes: swallowed by the overlay
    drag(31, DirUp);    // a hole's cell, but not the allowed swap: the board refuses it
    ASSERT_TRUE(settle());
    EXPECT_EQ(board()->limitValue, limit);
    EXPECT_EQ(guide()->step, 1);
    EXPECT_NE(guide()->clipNode, nullptr);

    drag(30, DirRight);
    h.advance(0.3);
    EXPECT_EQ(guide()->clipNode, nullptr) << "the swap removes the overlay";
    ASSERT_TRUE(settle());
    EXPECT_EQ(board()->limitValue, limit - 1);
    ASSERT_NE(guide(), nullptr);
    EXPECT_EQ(guide()->step, 2) << "the score bar step";
    h.advance(NewGuild::kWaitTime + 0.1);
    EXPECT_EQ(guide(), nullptr) << "after its 3 s the guide has ended";
}

// Level 5 is timed: its seconds stand still while a step waits for the player's swap, run while
// the board settles after it, and run on as usual once the guide has ended.
TEST_F(GuideTest, TheClockWaitsForTheGuide) {
    ASSERT_NE(openGuided(5), nullptr);
    ASSERT_EQ(board()->limitType, MapLimitTime);
    ASSERT_NE(guide(), nullptr);
    const int limit = board()->limitValue;
    h.advance(10);
    EXPECT_EQ(board()->limitValue, limit) << "no second went while step 1 waited";

    drag(NewGuild::stepData(5, 1).moveFrom, NewGuild::stepData(5, 1).moveDir);
    ASSERT_TRUE(settle());
    ASSERT_NE(guide(), nullptr);
    ASSERT_EQ(guide()->step, 2);
    const int atStep2 = board()->limitValue;
    EXPECT_LE(atStep2, limit) << "the settling after the swap is play time";
    h.advance(10);
    EXPECT_EQ(board()->limitValue, atStep2) << "no second went while step 2 waited";

    drag(NewGuild::stepData(5, 2).moveFrom, NewGuild::stepData(5, 2).moveDir);
    ASSERT_TRUE(settle());
    ASSERT_EQ(guide(), nullptr);
    const int after = board()->limitValue;
    h.advance(3.05);
    EXPECT_EQ(board()->limitValue, after - 3) << "after the guide the clock runs";
}

TEST_F(GuideTest, NoGuideOnceTheLevelHasAStar) {
    UserData::getInstance()->setMapStar(1, 1);
    ASSERT_NE(openGuided(1), nullptr);
    EXPECT_EQ(guide(), nullptr);
    EXPECT_EQ(board()->onlyEnableGrid[0], MapBoard::kNoCell);
}

// Level 13's first step waits 3 s or a touch; a touch cancels the wait, which does not fire later.
TEST_F(GuideTest, Level13MovesOnAfterItsWaitOrATouch) {
    ASSERT_NE(openGuided(13), nullptr);
    ASSERT_NE(guide(), nullptr);
    EXPECT_EQ(guide()->step, 1);
    h.advance(NewGuild::kWaitTime + 0.05);
    ASSERT_NE(guide(), nullptr);
    EXPECT_EQ(guide()->step, 2) << "3 s without a touch";

    TearDown();
    SetUp();
    ASSERT_NE(openGuided(13), nullptr);
    h.advance(1.0);
    h.tap(engine::Vec2(320, 600));
    ASSERT_NE(guide(), nullptr);
    EXPECT_EQ(guide()->step, 2) << "a touch moves on at once";
    h.advance(NewGuild::kWaitTime - 1.0 + 0.5);
    ASSERT_NE(guide(), nullptr) << "the first step's wait was cancelled";
    EXPECT_EQ(guide()->step, 2);
    h.advance(1.0);
    EXPECT_EQ(guide(), nullptr) << "the second step's own wait ended the guide";
}

TEST_F(GuideTest, Level11LetsOnlyItsPropsButtonThrough) {
    ASSERT_NE(openGuided(11), nullptr);
    ASSERT_NE(guide(), nullptr);
    ASSERT_TRUE(h.tapWidget("btDaoju2"));
    ASSERT_NE(guide(), nullptr) << "the second button is under the overlay: its press never came";
    EXPECT_EQ(guide()->step, 1);
    ASSERT_TRUE(h.tapWidget("btDaoju1"));
    EXPECT_EQ(guide(), nullptr) << "the press in the hole reached the button, which ended the guide";
}

// Every guided level played through its guide: each swap step's one allowed swap makes the
// match (or special piece) its text talks about, and the guide ends after its last step.
TEST_F(GuideTest, GuidedLevelsPlayTheirStepsToTheEnd) {
    struct Expect {
        int level, step;
        int powerCell; ///< after the step: this cell holds a piece with `power` (-1: no check)
        int power;
        const char* why;
    };
    const Expect expects[] = {
        {2, 1, 14, 2, "four in row 1 make a column piece at r1c5"},
        {3, 1, 23, 4, "an L makes a range bomb, which falls to r2c5"},
        {5, 1, 50, 5, "five in column 5 make a colour bomb, which falls to r5c5"},
    };
    for (int id : NewGuild::newGuildMapList()) {
        SCOPED_TRACE("level " + std::to_string(id));
        TearDown();
        SetUp();
        ASSERT_NE(openGuided(id), nullptr);
        ASSERT_TRUE(settle());
        for (int n = 1; n <= NewGuild::stepCount(id); ++n) {
            SCOPED_TRACE("step " + std::to_string(n));
            ASSERT_NE(guide(), nullptr);
            ASSERT_EQ(guide()->step, n);
            const NewGuild::Step s = NewGuild::stepData(id, n);
            if (s.moveDir != DirNone) {
                const unsigned before = board()->score;
                drag(s.moveFrom, s.moveDir);
                ASSERT_TRUE(settle());
                EXPECT_GT(board()->score, before) << "the allowed swap makes a match";
                for (const Expect& e : expects) {
                    if (e.level != id || e.step != n) continue;
                    const MapItem* piece = board()->grids[e.powerCell]->item;
                    ASSERT_NE(piece, nullptr) << e.why;
                    EXPECT_EQ(int(piece->buff), e.power) << e.why << "\n" << boardtest::kinds(board());
                }
            } else if (id == 11 || id == 12) {
                ASSERT_TRUE(h.tapWidget(id == 11 ? "btDaoju1" : "btDaoju2"));
                h.advance(0.1);
            } else {
                h.advance(NewGuild::kWaitTime + 0.05);
            }
        }
        EXPECT_EQ(guide(), nullptr) << "the guide has ended";
    }
}
