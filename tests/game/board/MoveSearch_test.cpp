// The move search's patterns, the shuffle, and the shuffle the board runs when no move is left.
#include "BoardTestUtil.h"

#include <algorithm>

using namespace boardtest;

namespace {

// Counts the pieces on the board by kind. A shuffle may only rearrange, so the counts before and
// after must be equal. The index is not checked: a piece with an itemId above 10 would write past
// the eleven slots.
std::vector<int> kindCounts(const MapBoard* b) {
    std::vector<int> n(11, 0);
    for (const MapGrid* g : b->getGrids())
        if (g->item) ++n[size_t(g->item->itemId)];
    return n;
}

} // namespace

TEST(MoveSearch, Patterns) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, const char*>> rows;
        // a and b are the two pieces that stay, and mover is the one that completes the line. In
        // the first case 40 and 42 have a gap at 41, and the piece at 32 comes down into it. A
        // mover of -1 beside a real pair means that a and b are swapped with each other.
        int a, b, mover; // -1 -1 -1: no move
    };
    // 6 marks filler pieces that can be moved but never complete anything.
    const Case cases[] = {
        {"gap across, the mover above the gap",
         {{3, "_ _ _ _ _ 1 _ _ _"}, {4, "_ _ _ _ 1 6 1 _ _"}},
         40,
         42,
         32},
        {"gap across, the mover below the gap",
         {{4, "_ _ _ _ 1 6 1 _ _"}, {5, "_ _ _ _ _ 1 _ _ _"}},
         40,
         42,
         50},
        {"gap down, the mover left of the gap",
         {{4, "_ _ _ _ 1 _ _ _ _"}, {5, "_ _ _ 1 6 _ _ _ _"}, {6, "_ _ _ _ 1 _ _ _ _"}},
         40,
         58,
         48},
        {"pair across, completed below the right end",
         {{4, "_ _ _ _ 1 1 6 _ _"}, {5, "_ _ _ _ _ _ 1 _ _"}},
         40,
         41,
         51},
        {"pair across, completed at the far right", {{4, "_ _ _ _ 1 1 6 1 _"}}, 40, 41, 43},
        {"pair across, completed on the left", {{4, "_ _ 1 6 1 1 _ _ _"}}, 40, 41, 38},
        {"pair down, completed below",
         {{3, "_ _ _ _ 2 _ _ _ _"},
          {4, "_ _ _ _ 2 _ _ _ _"},
          {5, "_ _ _ _ 6 _ _ _ _"},
          {6, "_ _ _ _ 2 _ _ _ _"}},
         31,
         40,
         58},
        {"pair down, completed above on the right",
         {{2, "_ _ _ _ 6 2 _ _ _"}, {3, "_ _ _ _ 2 _ _ _ _"}, {4, "_ _ _ _ 2 _ _ _ _"}},
         31,
         40,
         23},
        {"a cobwebbed piece completes the pair",
         {{4, "_ _ _ _ 1c 1 6 _ _"}, {5, "_ _ _ _ _ _ 1 _ _"}},
         40,
         41,
         51},
        {"but is never the mover", {{4, "_ _ _ _ 1 1 6 _ _"}, {5, "_ _ _ _ _ _ 1c _ _"}}, -1, -1, -1},
        {"nor is a locked piece", {{4, "_ _ _ _ 1 1 6 _ _"}, {5, "_ _ _ _ _ _ 1L _ _"}}, -1, -1, -1},
        {"a gap that cannot be moved out", {{3, "_ _ _ _ _ 1 _ _ _"}, {4, "_ _ _ _ 1 6c 1 _ _"}}, -1, -1, -1},
        {"a colour bomb beside any piece", {{4, "_ _ _ _ 3 4+5 _ _ _"}}, 40, 41, -1},
        {"two line pieces beside each other",
         {{4, "_ _ _ _ 3+1 _ _ _ _"}, {5, "_ _ _ _ 4+2 _ _ _ _"}},
         40,
         49,
         -1},
        {"a line piece beside a +5 piece is no pair", {{4, "_ _ _ _ 3+1 4+7 _ _ _"}}, -1, -1, -1},
        {"nothing", {{4, "_ 1 2 3 4 5 6 1 2"}}, -1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardHarness h;
        Level level = picture(c.rows);
        MapBoard* b = h.build(level, false);
        EXPECT_EQ(b->findNextMove(), c.a >= 0);
        // All three values are also checked when there is no move; they must then be -1, so a
        // caller cannot pick up cells that make no move.
        EXPECT_EQ(b->getNextMove()[0], c.a);
        EXPECT_EQ(b->getNextMove()[1], c.b);
        EXPECT_EQ(b->getNextMove()[2], c.mover);
    }
}

TEST(Shuffle, RearrangesToABoardWithAMoveAndNoLine) {
    for (unsigned long seed : {1ul, 2ul, 3ul, 4ul}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        BoardHarness h(seed);
        Level level;
        level.rows = std::vector<std::string>(9, "? ? ? ? ? ? ? ? ?");
        level.rows[0] = "? 1L ? ? 2c ? ? ? ?";
        MapBoard* b = h.build(level);
        // The board must be at rest before the shuffle, or pieces still falling would change the
        // counts and hold locks of their own.
        ASSERT_TRUE(h.settle());
        const std::vector<int> before = kindCounts(b);
        // Keeps the pointers and not the kinds, because another piece of the same kind in that
        // place would otherwise go unnoticed.
        MapItem* locked = b->getGrids()[1]->item;
        MapItem* webbed = b->getGrids()[4]->item;
        b->shuffle(false);
        EXPECT_EQ(b->getOpLockCnt(), 1);
        EXPECT_TRUE(b->findNextMove());
        EXPECT_FALSE(b->haveClearableGrids()) << kinds(b);
        EXPECT_EQ(kindCounts(b), before);
        EXPECT_EQ(b->getGrids()[1]->item, locked) << "locked and cobwebbed pieces keep their places";
        EXPECT_EQ(b->getGrids()[4]->item, webbed);
        // The animation of 0.4 s takes 24 steps of 1/60 s. After 23 the lock must still be held,
        // and the one step after the loop releases it.
        for (int frame = 0; frame < 23; ++frame)
            h.step();
        EXPECT_EQ(b->checkInvariants(), "");
        EXPECT_EQ(b->getOpLockCnt(), 1) << "the player waits 0.4 s for the animation";
        h.step();
        EXPECT_EQ(b->getOpLockCnt(), 0);
        EXPECT_TRUE(PublicPopWin::getRequests().empty());
    }
}

TEST(Shuffle, NoArrangementLosesTheLevel) {
    BoardHarness h;
    // Only the 1 in cell 72 is free and the other eight pieces are blocks, so no order of the
    // pieces can give a move.
    MapBoard* b = h.build(picture({{8, "1 2b 3b 4b 5b 6b 1b 2b 3b"}}), false);
    b->shuffle(false);
    // The whole list is compared, so a notice shown in addition to the lost level would fail the
    // test too.
    EXPECT_EQ(PublicPopWin::getRequests(), std::vector<std::string>{"failed:1"});
    EXPECT_TRUE(b->isGameOver());
}

TEST(Shuffle, TheChainEndShufflesWithTheNoticeWhenNoMoveIsLeft) {
    BoardHarness h(5);
    // After 1 1 1 goes, what is left has no move.
    MapBoard* b = h.build(picture({{7, "_ _ 1 _ _ _ _ _ _"}, {8, "1 1 2 3 4 5 6 1 2"}}));
    ASSERT_TRUE(b->findNextMove());
    // The 1 from cell 65 goes down to 74 and completes 72, 73 and 74. The 2 that went up falls
    // back, leaving 2 3 4 5 6 1 2 in the bottom row, where no kind has three pieces.
    b->swapItem(65, 74, false);
    ASSERT_TRUE(h.settle());
    const auto& windows = PublicPopWin::getRequests();
    ASSERT_FALSE(windows.empty());
    // Only the first request is checked. With no kind left three times, the shuffle cannot make a
    // line possible, and further requests may follow the notice.
    EXPECT_EQ(windows[0], "tip:1");
}
