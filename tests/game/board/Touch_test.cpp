// Touches become swaps: tap-tap and drags, refusals, and the new-player guide's restrictions.
#include "../../support/BoardAccess.h"
#include "BoardTestUtil.h"

using namespace boardtest;

namespace {

// Two full bottom rows without a line; the line pieces at 79 and 80 keep a move on the board.
Level twoRows() {
    return picture({{7, "3 4 5 6 1 2 3 4 5"}, {8, "1 2 1 3 4 5 6 5+1 6+1"}});
}

// A swap in progress holds the operation lock, so a non-zero count stands for a swap; a test that
// sets the lock by hand must clear it before asking.
bool swapping(const MapBoard* b) {
    return b->getOpLockCnt() > 0;
}

} // namespace

// Row 8 goes from 1 2 1 3 to 2 1 1 3, only a pair of 1s, so after kSwapTime the pieces have
// changed places and settling brings them back.
TEST(Touch, TapThenTapANeighbourSwaps) {
    BoardHarness h;
    MapBoard* b = h.build(twoRows());
    ASSERT_TRUE(h.settle());
    MapItem* first = b->getGrids()[72]->item;
    h.tap(72);
    EXPECT_EQ(b->getSelectedCell(), 72);
    h.tap(73);
    EXPECT_EQ(b->getSelectedCell(), -1);
    EXPECT_TRUE(swapping(b));
    h.advance(MapBoard::kSwapTime);
    EXPECT_EQ(b->getGrids()[73]->item, first);
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(b->getGrids()[72]->item, first) << "no line: swapped back";
}

TEST(Touch, RefusalsChangeNothing) {
    struct Case {
        const char* name;
        std::function<void(BoardHarness&, MapBoard*)> act;
    };
    const Case cases[] = {
        {"the last cell of a row and the first of the next are not neighbours",
         [](BoardHarness& h, MapBoard* b) {
             // Indices 71 and 72 differ by one, but 71 ends row 7 and 72 begins row 8, so the
             // neighbour check must look at rows, not just at the difference.
             h.tap(71);
             h.tap(72);
             EXPECT_EQ(b->getSelectedCell(), 72) << "the second tap selects";
         }},
        {"a drag over the board's edge finds no neighbour",
         [](BoardHarness& h, MapBoard* b) {
             h.drag(80, DirRight);
             // The flag shows that the drag was recognised as one; it fails only for want of a
             // cell to the right of column 8.
             EXPECT_TRUE(BoardAccess::touchMoved(b));
         }},
        {"a drag towards a hole or an empty cell", [](BoardHarness& h, MapBoard*) { h.drag(63, DirUp); }},
        {"the operation lock is held",
         [](BoardHarness& h, MapBoard* b) {
             BoardAccess::opLockCnt(b) = 1;
             h.drag(72, DirRight);
             EXPECT_EQ(b->getSelectedCell(), -1);
             BoardAccess::opLockCnt(b) = 0;
         }},
        {"the level is over",
         [](BoardHarness& h, MapBoard* b) {
             BoardAccess::limitValue(b) = 0;
             h.drag(72, DirRight);
             EXPECT_EQ(b->getSelectedCell(), -1);
             // Back to the 20 moves the board was built with, so the wait that follows runs on a
             // live level.
             BoardAccess::limitValue(b) = 20;
         }},
        {"a touch between the cells' squares is nobody's",
         [](BoardHarness& h, MapBoard* b) {
             h.engine.tap(h.centre(72) + engine::Vec2(0, -60));
             EXPECT_EQ(b->getSelectedCell(), -1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardHarness h;
        MapBoard* b = h.build(twoRows());
        ASSERT_TRUE(h.settle());
        const std::string before = kinds(b);
        c.act(h, b);
        EXPECT_FALSE(swapping(b));
        h.advance(0.5);
        EXPECT_EQ(kinds(b), before);
    }
}

TEST(Touch, GuideRestrictsCellsAndDirections) {
    BoardHarness h;
    MapBoard* b = h.build(twoRows());
    ASSERT_TRUE(h.settle());
    // Both guided swaps meet at 73, from the left and from the right. Each slot holds a cell with
    // one direction, so 73 to 72 is refused although it would exchange the same two pieces.
    EXPECT_TRUE(b->setOnlyEnableGrid(72, DirRight));
    EXPECT_TRUE(b->setOnlyEnableGrid(74, DirLeft));
    EXPECT_FALSE(b->setOnlyEnableGrid(75, DirUp)) << "both slots are taken";
    // The bots ask the same question before they drag.
    EXPECT_TRUE(b->isSwapAllowed(72, 73));
    EXPECT_TRUE(b->isSwapAllowed(74, 73));
    EXPECT_FALSE(b->isSwapAllowed(73, 72)) << "the other piece of the allowed swap";
    EXPECT_FALSE(b->isSwapAllowed(72, 63)) << "not the listed direction";
    EXPECT_FALSE(b->isSwapAllowed(76, 77)) << "not a listed cell";
    h.drag(76, DirRight);
    EXPECT_FALSE(swapping(b)) << "not a listed cell";
    h.drag(72, DirUp);
    EXPECT_FALSE(swapping(b)) << "not the listed direction";
    // The exchange gives 1 1 2 in cells 72 to 74 and no line, yet it is accepted and frees the
    // slots; the refused drags before it left them filled.
    h.drag(74, DirLeft);
    EXPECT_TRUE(swapping(b));
    EXPECT_EQ(b->getOnlyEnableGrid()[0], MapBoard::kNoCell) << "an accepted swap empties both slots";
    EXPECT_EQ(b->getOnlyEnableGrid()[1], MapBoard::kNoCell);
    EXPECT_TRUE(b->isSwapAllowed(76, 77)) << "with no guided swap every swap is allowed";
}
