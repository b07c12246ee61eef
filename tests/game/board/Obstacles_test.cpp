// Obstacles and creatures: pitch spreading, spiders, drop-out pieces and walkers.
#include "../../support/BoardAccess.h"
#include "BoardTestUtil.h"

using namespace boardtest;

namespace {

// Counts the cells under pitch. The tests compare counts, so pitch that spreads to an unexpected
// cell shows up as well as pitch that does not spread at all.
int pitchCount(const MapBoard* b) {
    int n = 0;
    for (const MapGrid* g : b->getGrids())
        n += g->pitch ? 1 : 0;
    return n;
}

} // namespace

TEST(Pitch, SpreadsToOneCoverableNeighbourPerTurn) {
    struct Case {
        const char* name;
        int roundCnt, pitchClearCnt;
        std::vector<std::pair<int, const char*>> rows;
        int spreadTo; // -1: nothing spreads
    };
    // The volcano stands at 4 * 9 + 4 = 40. Shells, locked pieces, blocks and empty cells cannot
    // be covered, so each picture leaves one possible target at most: 31 above the volcano, or in
    // the last case 68, to the right of the pitch at 67.
    const Case cases[] = {
        {"from the volcano onto its only plain neighbour",
         2,
         0,
         {{3, "_ _ _ _ 2 _ _ _ _"}, {4, "_ _ _ 1s V 3L _ _ _"}, {5, "_ _ _ _ 4S _ _ _ _"}},
         31},
        {"not on the first turn", 1, 0, {{3, "_ _ _ _ 2 _ _ _ _"}, {4, "_ _ _ 1s V 3L _ _ _"}}, -1},
        {"not when pitch was removed in this move",
         3,
         1,
         {{3, "_ _ _ _ 2 _ _ _ _"}, {4, "_ _ _ 1s V 3L _ _ _"}},
         -1},
        {"from pitch when no volcano can spread",
         2,
         0,
         {{4, "_ _ _ 1s V 3L _ _ _"}, {7, "_ _ _ 5b _h 6 _ _ _"}},
         68},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardHarness h;
        Level level = picture(c.rows);
        MapBoard* b = h.build(level, false);
        const int before = pitchCount(b);
        // Both counters are set by hand, so the conditions on the turn and on removed pitch can be
        // tested one at a time without playing moves.
        BoardAccess::roundCnt(b) = c.roundCnt;
        BoardAccess::pitchClearCnt(b) = c.pitchClearCnt;
        b->checkVolcanoAndPitch();
        EXPECT_EQ(pitchCount(b), before + (c.spreadTo >= 0 ? 1 : 0));
        if (c.spreadTo >= 0) {
            EXPECT_TRUE(b->getGrids()[c.spreadTo]->pitch);
            EXPECT_EQ(b->getGrids()[c.spreadTo]->item, nullptr) << "pitch swallows the piece";
            EXPECT_FALSE(b->getGrids()[c.spreadTo]->occupied);
        }
    }
}

TEST(Pitch, ClearingPitchNextToAMatchStopsTheSpreadOfThatMove) {
    // 1 1 2 on the bottom row with a 1 above the 2; the volcano at 76 could spread to 75 or 77.
    for (bool pitchNextToMatch : {true, false}) {
        SCOPED_TRACE(pitchNextToMatch ? "pitch beside the match" : "no pitch");
        BoardHarness h;
        MapBoard* b =
            h.build(picture({{7, "_ _ _ 1 _ _ _ _ _"},
                             {8, pitchNextToMatch ? "_h 1 1 2 V 3 4 5+1 6+1" : "4 1 1 2 V 3 4 5+1 6+1"}}));
        ASSERT_TRUE(h.settle());
        // Puts the board well past its first turn, when nothing spreads. Only the removed pitch
        // can then explain why the spread stays away.
        BoardAccess::roundCnt(b) = 5;
        // The 1 at 66 changes places with the 2 at 75, which makes 73, 74 and 75 a line. Cell 72,
        // with the pitch or a plain 4, is beside it. The two line pieces at the end of the row
        // remain as a possible move, so the board needs no shuffle that would disturb the picture.
        ASSERT_TRUE(b->swapItem(66, 75, false));
        ASSERT_TRUE(h.settle());
        EXPECT_EQ(b->getGrids()[73]->item, nullptr) << "the line went";
        EXPECT_FALSE(b->getGrids()[72]->pitch) << "pitch next to the match is removed";
        EXPECT_EQ(pitchCount(b), pitchNextToMatch ? 0 : 1) << kinds(b);
        // Each of the three pieces gives 20 points and the removed pitch another 20: 80 with
        // pitch, 60 without.
        EXPECT_EQ(b->getScore(), 3u * 20u + (pitchNextToMatch ? 20u : 0u));
    }
}

TEST(Spider, WalksOneCellLeavingCobwebsAndNeverFreesALine) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, const char*>> rows;
        int movesTo; // -1: stays
    };
    // The spider always starts at 40 on a piece of kind 2. Walking away frees that piece, so a
    // step is refused if the freed 2 would then complete a line with its neighbours.
    const Case cases[] = {
        {"onto its only ordinary neighbour",
         {{3, "_ _ _ _ 3b _ _ _ _"}, {4, "_ _ _ 1b 2p 5 _ _ _"}, {5, "_ _ _ _ T _ _ _ _"}},
         41},
        {"not where the piece it frees would sit between two of its kind",
         {{3, "_ _ _ _ 2 _ _ _ _"}, {4, "_ _ _ 2 2p 2 _ _ _"}, {5, "_ _ _ _ 2 _ _ _ _"}},
         -1},
        {"not where the piece it frees would end a line of its kind", {{4, "_ _ 2 2 2p 2 2 _ _"}}, -1},
        {"never onto a block, a trap or an empty cell",
         {{3, "_ _ _ _ 3b _ _ _ _"}, {4, "_ _ _ 1b 2p T _ _ _"}},
         -1},
        {"onto a locked piece", {{3, "_ _ _ _ 3L _ _ _ _"}, {4, "_ _ _ 1b 2p T _ _ _"}}, 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardHarness h;
        Level level = picture(c.rows);
        MapBoard* b = h.build(level, false);
        b->getGrids()[40]->moveSpider();
        if (c.movesTo < 0) {
            EXPECT_TRUE(b->getGrids()[40]->spider);
            // Leaves before the checks below, which would use -1 as an index.
            continue;
        }
        EXPECT_FALSE(b->getGrids()[40]->spider);
        EXPECT_TRUE(b->getGrids()[40]->cobweb) << "a trail of cobwebs";
        EXPECT_TRUE(b->getGrids()[c.movesTo]->spider);
        EXPECT_TRUE(b->getGrids()[c.movesTo]->cobweb);
        EXPECT_TRUE(b->getGrids()[c.movesTo]->spiderMoved);
        EXPECT_EQ(b->getOpLockCnt(), 1) << "the walk takes 0.1 s under the lock";
        h.advance(0.1);
        EXPECT_EQ(b->getOpLockCnt(), 0);
    }
}

TEST(Spider, AClearedSpiderLeavesItsCobweb) {
    BoardHarness h;
    MapBoard* b = h.build(picture({{8, "_ _ _ _ 2pc _ _ _ _"}}), false);
    // One clear takes off only the top cover. The cobweb below the spider stays, so the piece can
    // now match but still cannot be moved.
    EXPECT_TRUE(b->getGrids()[76]->clear(0));
    EXPECT_FALSE(b->getGrids()[76]->spider);
    EXPECT_TRUE(b->getGrids()[76]->cobweb);
    EXPECT_TRUE(b->getGrids()[76]->enableMatchClear());
    EXPECT_FALSE(b->getGrids()[76]->enableMove());
}

TEST(DropOut, ReleaseComesByTheFifthFillAndPicksTheSlotWithMoreLeft) {
    // Slot 0 is chosen only when it has more left than slot 1; at 2 and 2 the choice falls on slot
    // 1.
    struct Case {
        int remain0, remain1, slot;
    } cases[] = {{1, 0, 0}, {2, 2, 1}, {3, 1, 0}, {0, 4, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE("remaining " + std::to_string(c.remain0) + ", " + std::to_string(c.remain1));
        BoardHarness h(11);
        Level level = picture({});
        level.targetType = 4;
        level.targetValue2 = 7 * 10000 + 5;
        level.targetValue3 = 8 * 10000 + 5;
        MapBoard* b = h.build(level, false);
        // Building the board has worked out these counts from the level, so the values of the case
        // must be written afterwards.
        BoardAccess::dropRemain(b)[0] = c.remain0;
        BoardAccess::dropRemain(b)[1] = c.remain1;
        BoardAccess::dropChance(b) = 20;
        int fills = 0, kind = 1;
        // Counts the calls that release nothing. The release is random, so the test checks only an
        // upper bound: four failures at most, then success. The limit of 10 ends the loop if no
        // release ever comes.
        while (!b->applyDropRelease(kind) && fills < 10)
            ++fills;
        EXPECT_LE(fills, 4);
        // kind is changed in place: it goes in as the ordinary kind 1 and comes back as the
        // drop-out kind of the chosen slot.
        EXPECT_EQ(kind, c.slot == 0 ? 7 : 8);
        EXPECT_EQ(BoardAccess::dropChance(b), 0);
        EXPECT_EQ(b->getDropRemain()[c.slot], (c.slot == 0 ? c.remain0 : c.remain1) - 1);
    }
    BoardHarness h;
    Level level = picture({});
    level.targetType = 4;
    MapBoard* b = h.build(level, false);
    // Without targetValue2 and targetValue3 both slots are empty. Even a chance of 100 must then
    // release nothing and leave kind as it was.
    BoardAccess::dropChance(b) = 100;
    int kind = 1;
    EXPECT_FALSE(b->applyDropRelease(kind)) << "nothing left to release";
    EXPECT_EQ(kind, 1);
}

TEST(DropOut, LeavesThroughTheExitOnlyAfterAClearingMove) {
    BoardHarness h;
    Level level = picture({{7, "_ _ 1 _ _ _ _ _ _"}, {8, "7X 1 2 1 4 5 6 5+1 6+1"}});
    level.targetType = 4;
    level.targetValue = 3;
    level.targetValue2 = 7 * 10000 + 2;
    level.targetValue3 = 8 * 10000 + 1;
    MapBoard* b = h.build(level);
    h.advance(1);
    ASSERT_NE(b->getGrids()[72]->item, nullptr) << "it waits for the first clearing move";
    // The level asks for two pieces of kind 7, and one is already at 72, so one is left to
    // release.
    EXPECT_EQ(b->getDropRemain()[0], 1);
    b->swapItem(65, 74, false); // 1 into the gap: 1 1 1 in row 8 ... with the drop-out piece beside
    ASSERT_TRUE(h.settle());
    // The piece left through the exit, so one of the two is still needed.
    EXPECT_EQ(b->getNeedClearCnt()[0], 1);
    EXPECT_GE(b->getScore(), 10000u);
}

TEST(Walker, FollowsTheRoadToTheExitAndWaitsWhenBlocked) {
    BoardHarness h;
    Level level;
    level.rows = std::vector<std::string>(9, ". . . . . . . . .");
    // Row 8 starts at cell 72: the entry with the walker, road cells 73 and 74, and the exit at
    // 75. The rest of the board is holes, so no other piece can score or hold a lock.
    level.rows[8] = "WE@4 _R@4 _R@4 _Q . . . . .";
    level.targetType = 5;
    level.targetValue = 1;
    MapBoard* b = h.build(level);
    MapItem* walker = b->getWalker();
    ASSERT_NE(walker, nullptr);
    h.advance(0.05);
    // The walker belongs to its next cell from the start of a step, while the movement is still
    // running and both locks are held.
    EXPECT_EQ(walker->grid, b->getGrids()[73]);
    EXPECT_EQ(b->getLoopLockCnt(), 1) << "the step holds the loop";
    EXPECT_EQ(b->getOpLockCnt(), 1);
    h.advance(0.1);
    EXPECT_EQ(walker->grid, b->getGrids()[74]) << "steps again at once";
    h.advance(0.2);
    EXPECT_EQ(b->getWalker(), nullptr) << "gone through the exit";
    EXPECT_EQ(b->getTargetValue(), 0);
    // Exactly the reward for one walker, since no line can be made on this board.
    EXPECT_EQ(b->getScore(), 10000u);
    EXPECT_TRUE(b->isTargetDone());
    // Both locks have to be back at zero once the walker is gone, or the loop and the player would
    // stay blocked.
    EXPECT_EQ(b->getLoopLockCnt(), 0);
    EXPECT_EQ(b->getOpLockCnt(), 0);
    EXPECT_EQ(h.advanceChecked(0.5), "");
}

TEST(Walker, WaitsBeforeAFullRoadCell) {
    BoardHarness h;
    Level level;
    level.rows = std::vector<std::string>(9, ". . . . . . . . .");
    level.rows[8] = "WE@4 3R@4 _R@4 _Q . . . . .";
    level.targetType = 5;
    level.targetValue = 1;
    MapBoard* b = h.build(level);
    h.advance(1);
    EXPECT_EQ(b->getWalker()->grid, b->getGrids()[72]);
    // Takes the piece out directly, without a match or a move. The walker must notice the free
    // cell by itself and set off within 0.05 s.
    b->getGrids()[73]->removeItem();
    h.advance(0.05);
    EXPECT_EQ(b->getWalker()->grid, b->getGrids()[73]);
}
