// The board loop: falls (straight, diagonal, portals, walls), refill from entries, charging of
// moves, the undo of a swap that cleared nothing, the end-of-chain step, hints and the lock
// release after a long rest.
#include "../../support/BoardAccess.h"
#include "BoardTestUtil.h"

#include "app/GameEvent.h"

using namespace boardtest;

namespace {

// Frames of 1/60 s; the first tick runs at frame 3 (0.05 s).
void frames(BoardHarness& h, int n) {
    // One tick takes three frames, so the tests pass multiples of three to stop right after a
    // given tick.
    for (int i = 0; i < n; ++i)
        h.step();
}

} // namespace

TEST(Fall, StraightDownAtOneTenthOfASecondPerRow) {
    BoardHarness h;
    MapBoard* b = h.build(picture({{0, "_ _ _ _ 3 _ _ _ _"}}));
    MapItem* piece = b->getGrids()[4]->item;
    // The fall starts at the tick on frame 3 and takes 48 frames, so this stops one frame before
    // landing. The destination is claimed at the start: the piece already points to cell 76 and
    // the cell is occupied, but the cell's item is set only on arrival.
    frames(h, 3 + 47);
    EXPECT_EQ(b->getGrids()[76]->item, nullptr) << "eight rows take 0.8 s";
    EXPECT_EQ(piece->grid, b->getGrids()[76]);
    EXPECT_TRUE(b->getGrids()[76]->occupied);
    EXPECT_FALSE(b->getGrids()[4]->occupied);
    // The last frame hands the piece to its cell and gives back the operation lock.
    frames(h, 1);
    EXPECT_EQ(b->getGrids()[76]->item, piece);
    EXPECT_EQ(b->getOpLockCnt(), 0);
}

TEST(Fall, DiagonalSlides) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, const char*>> rows;
        int landsIn; // the cell where the piece from 22 is after the first tick
    };
    // The piece on 22 cannot drop because 31 below it is blocked, which leaves 30 on the left or
    // 32 on the right. It may take 30 only if nothing will arrive there from above: with the entry
    // at cell 3 feeding that column it stays, unless the wall piece on 21 cuts the column off.
    // With 30 blocked it goes to 32.
    const Case cases[] = {
        {"wall on the left: slides even while a column still fills",
         {{0, "_ _ _ _F _ _ _ _ _"}, {2, "_ _ _ 1b 2 1b _ _ _"}, {3, "_ _ _ _ 3L 4L _ _ _"}},
         30},
        {"no wall and a column that still fills: stays",
         {{0, "_ _ _ _F _ _ _ _ _"}, {2, "_ _ _ _ 2 1b _ _ _"}, {3, "_ _ _ _ 3L 4L _ _ _"}},
         22},
        {"no wall and nothing can come from above: slides",
         {{2, "_ _ _ _ 2 1b _ _ _"}, {3, "_ _ _ _ 3L 4L _ _ _"}},
         30},
        {"left blocked, wall on the right: slides right",
         {{2, "_ _ _ _ 2 1b _ _ _"}, {3, "_ _ _ 5L 3L _ _ _ _"}},
         32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardHarness h;
        Level level = picture(c.rows);
        MapBoard* b = h.build(level);
        MapItem* piece = b->getGrids()[22]->item;
        // The first tick is enough, since a piece is assigned its new cell when the slide begins
        // and not when it ends.
        frames(h, 3);
        EXPECT_EQ(piece->grid->index, c.landsIn);
    }
}

TEST(Fall, PortalsAndCobwebs) {
    BoardHarness h;
    MapBoard* b = h.build(
        picture({{0, "_ _ . . 4 . _ _ _"}, {1, "_ _ . . 2c . _ _ _"}, {2, "2>40 _ . . _ . _ _ 1>2"}}));
    // Kept only to compare addresses later, because a different object comes out at the far end.
    MapItem* portalled = b->getGrids()[18]->item;
    MapItem* toHole = b->getGrids()[26]->item;
    frames(h, 3);
    EXPECT_EQ(b->getGrids()[18]->item, nullptr) << "the piece passed the portal";
    EXPECT_FALSE(b->getGrids()[18]->occupied);
    EXPECT_TRUE(b->getGrids()[40]->occupied);
    frames(h, 12 + 24); // 0.2 s through the portal, then four rows down
    ASSERT_NE(b->getGrids()[76]->item, nullptr);
    EXPECT_EQ(b->getGrids()[76]->item->itemId, 2);
    EXPECT_NE(b->getGrids()[76]->item, portalled) << "a copy arrives";
    EXPECT_EQ(b->getGrids()[26]->item, toHole) << "a portal to a hole keeps its piece";
    EXPECT_NE(b->getGrids()[13]->item, nullptr) << "a cobwebbed piece does not fall";
    EXPECT_NE(b->getGrids()[4]->item, nullptr) << "nor do the pieces above it";
    EXPECT_EQ(h.advanceChecked(1), "");
}

TEST(Fall, AnEntryFillsOncePerTickWhileItsPieceMovesIn) {
    BoardHarness h;
    Level level;
    // Only column 0 is open and everything else is a hole, so all pieces come from the entry on
    // cell 0 and can only go straight down.
    level.rows = std::vector<std::string>(9, "_ . . . . . . . .");
    level.rows[0] = "_F . . . . . . . .";
    MapBoard* b = h.build(level);
    // Counts the sprites on the layer, which includes a piece still moving in that its cell does
    // not hold yet.
    auto pieces = [b] { return b->getItemLayer()->getChildrenCount(); };
    frames(h, 3);
    EXPECT_EQ(pieces(), 1u);
    EXPECT_EQ(b->getGrids()[0]->item, nullptr) << "still moving in";
    frames(h, 3);
    EXPECT_EQ(pieces(), 1u) << "the entry is still occupied at the second tick";
    // The piece that set off at frame 3 needs 0.1 s for its row, so it arrives at frame 9, just in
    // time for the third tick to move it on and fill the entry again.
    frames(h, 3);
    EXPECT_EQ(pieces(), 2u) << "arrived, fell on, and the entry filled again";
    EXPECT_EQ(h.advanceChecked(3), "");
    for (int r = 0; r < 9; ++r)
        EXPECT_NE(b->getGrids()[r * 9]->item, nullptr) << "row " << r;
    EXPECT_EQ(h.advanceChecked(2), "");
    EXPECT_EQ(pieces(), 9u) << "a full column stops the entry";
}

TEST(Loop, ASwapThatClearsIsChargedOnceAndOneThatDoesNotGoesBack) {
    BoardHarness h;
    int finished = 0;
    // Counts chain ends. The listener refers to a local variable that is destroyed before the
    // harness and its scene, so it has to be removed before the test returns.
    GameEvent::addEventListener(h.scene.get(), GameEventName::MapBoardAllActionFinished,
                                [&finished](engine::EventCustom*) { ++finished; });
    // Two line pieces side by side keep a move on the board after the clearing move.
    MapBoard* b = h.build(picture({{3, "_ _ 1 _ _ _ _ _ _"},
                                   {4, "1 1 2 3 4 5 6 5+1 6+1"},
                                   {5, ". . . . . . . . ."},
                                   {6, ". . . . . . . . ."},
                                   {7, ". . . . . . . . ."},
                                   {8, ". . . . . . . . ."}}));
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(finished, 0) << "nothing moved yet";

    h.drag(39, DirRight); // 3 <-> 4: no line
    // The cell still holds the dragged 3 here, as the swap changes the cells only later. Comparing
    // the pointer afterwards proves that the same piece came back.
    MapItem* three = b->getGrids()[39]->item;
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(b->getGrids()[39]->item, three) << "swapped back";
    EXPECT_EQ(b->getLimitValue(), 20);
    EXPECT_EQ(finished, 1) << "the undo is not a chain end of its own";
    EXPECT_EQ(b->getOpLockCnt(), 0);

    // The 1 on cell 29 changes places with the 2 on 38 and completes cells 36 to 38. When those
    // clear, the 2 above drops back into 38.
    h.drag(29, DirDown); // 1 into 38: 1 1 1
    // Steps to the first frame on which the move is charged, giving up after 30 frames. Settling
    // afterwards shows that the rest of the chain charges nothing more.
    for (int i = 0; i < 30 && b->getLimitValue() == 20; ++i)
        h.step();
    EXPECT_EQ(b->getLimitValue(), 19);
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(b->getLimitValue(), 19) << "charged once";
    // One chain end for each of the two drags, the failed one included.
    EXPECT_EQ(finished, 2);
    EXPECT_EQ(b->getGrids()[36]->item, nullptr);
    EXPECT_EQ(b->getGrids()[38]->item->itemId, 2) << "the 2 fell back down";
    EXPECT_EQ(b->getComboCnt(), 1);
    EXPECT_EQ(b->getRoundCnt(), 2);
    GameEvent::removeEventListener(h.scene.get(), GameEventName::MapBoardAllActionFinished);
}

TEST(Loop, ArmedPiecesExplodeOnePerChainEndUnlessActivatedTogether) {
    for (bool mass : {false, true}) {
        SCOPED_TRACE(mass ? "mass activation" : "one by one");
        BoardHarness h;
        // The two pieces to be armed stand at opposite ends of the row, and the explosion of the
        // first does not reach the second. Cell 80 can therefore only go through its own
        // activation.
        MapBoard* b = h.build(picture({{8, "3+2 _ _ _ _ _ _ 5+1 4+2"}}));
        b->getGrids()[72]->item->setActive();
        b->getGrids()[80]->item->setActive();
        BoardAccess::massActivate(b) = mass;
        b->resetNochangeCnt();
        frames(h, 6); // two settled ticks: the chain end
        EXPECT_EQ(b->getGrids()[72]->item, nullptr);
        // After one chain end the second piece is gone only with mass activation; otherwise it
        // waits its turn.
        EXPECT_EQ(b->getGrids()[80]->item == nullptr, mass);
        ASSERT_TRUE(h.settle());
        EXPECT_EQ(b->getGrids()[80]->item, nullptr) << "the next chain end takes the second";
        // The flag lasts for a single activation and has to be down again afterwards, or later
        // armed pieces would also go off together.
        EXPECT_FALSE(BoardAccess::massActivate(b));
    }
}

TEST(Loop, HintAfterSixSecondsOfRestAndAgainEverySix) {
    BoardHarness h(3, true);
    MapBoard* b = h.build(picture({{8, "1 1 2 1 3 4 5 6 3"}}));
    // The board starts with 10 ticks of rest counted.
    frames(h, 3 * 109);
    // 10 ticks at the start plus 109 make 119. The hint needs 120, which is 6 s at 0.05 s a tick,
    // so the next three frames bring it.
    EXPECT_EQ(b->getHintMark(0), nullptr);
    frames(h, 3);
    ASSERT_NE(b->getHintMark(0), nullptr);
    // The pair on 72 and 73 comes first, then the piece on 75 that would move into 74 to complete
    // the line.
    EXPECT_EQ(b->getNextMove()[0], 72);
    EXPECT_EQ(b->getNextMove()[1], 73);
    EXPECT_EQ(b->getNextMove()[2], 75);
    EXPECT_NE(b->getHintMark(2), nullptr);
    h.advance(3);
    EXPECT_EQ(b->getHintMark(0), nullptr) << "the mark played three times and went";
    // The next hint is due 120 ticks, or 360 frames, after the first, and 180 of those frames have
    // already passed in the 3 s above.
    frames(h, 3 * 120 - 180);
    EXPECT_NE(b->getHintMark(0), nullptr);
    b->swapItem(76, 77, false);
    EXPECT_EQ(b->getHintMark(0), nullptr) << "a swap removes the marks";
}

TEST(Loop, TheOperationLockIsForcedFreeAfterThreeSecondsOfRest) {
    BoardHarness h;
    MapBoard* b = h.build(picture({{8, "1 1 2 1 3 4 5 6 3"}}));
    // Sets the rest count to zero. A new board starts with 10 ticks counted, which would free the
    // lock ten ticks too early for the numbers below.
    b->resetNochangeCnt();
    BoardAccess::opLockCnt(b) = 3; // a callback that never came
    // 59 ticks of rest leave the lock alone. The 60th completes 3 s and drops all three units at
    // once.
    frames(h, 3 * 59);
    EXPECT_EQ(b->getOpLockCnt(), 3);
    frames(h, 3);
    EXPECT_EQ(b->getOpLockCnt(), 0);
}

TEST(Loop, TheLoopLockStopsTicks) {
    BoardHarness h;
    MapBoard* b = h.build(picture({{0, "_ _ _ _ 3 _ _ _ _"}}));
    b->pauseLoop();
    // A second would be 20 ticks, but with the loop locked none is counted and the piece stays in
    // the top row.
    h.advance(1);
    EXPECT_NE(b->getGrids()[4]->item, nullptr);
    EXPECT_EQ(b->getTickCnt(), 0u);
    b->resumeLoop();
    // A count below 0 would make a later pauseLoop bring it back only to 0, and the loop would
    // keep running.
    b->resumeLoop(); // never below 0
    EXPECT_EQ(b->getLoopLockCnt(), 0);
    // One tick is enough, because the cell is emptied as soon as the fall starts.
    h.advance(0.05);
    EXPECT_EQ(b->getGrids()[4]->item, nullptr);
}

TEST(Loop, TheChainEndWaitsForALockHeldPastTheSecondRestingTick) {
    // A colour bomb whose only target is under a cobweb: the flight's arrival removes the cobweb,
    // nothing moves, and the flight keeps the lock 0.2 s longer than the loop lock.
    BoardHarness h;
    int finished = 0;
    GameEvent::addEventListener(h.scene.get(), GameEventName::MapBoardAllActionFinished,
                                [&finished](engine::EventCustom*) { ++finished; });
    MapBoard* b = h.build(picture({{8, "1+5 2 3 4 5 6 2+1 3+1 1c"}}));
    ASSERT_TRUE(h.settle());
    b->setOpLock(); // the unit a swap keeps until its chain ends
    // Sets the bomb off directly, without a swap. Its one target is the 1 on cell 80, and the line
    // pieces on 78 and 79 keep a move on the board.
    b->getGrids()[72]->clear(0);
    h.advance(1.2);
    EXPECT_FALSE(b->getGrids()[80]->cobweb);
    // Exactly one: the chain end must be neither skipped because the lock was still held at the
    // second resting tick, nor reported twice.
    EXPECT_EQ(finished, 1) << "the chain ended once the flight let go of the lock";
    // Both the flight's unit and the one taken by hand above have been given back.
    EXPECT_EQ(b->getOpLockCnt(), 0);
    GameEvent::removeEventListener(h.scene.get(), GameEventName::MapBoardAllActionFinished);
}
