// Clearing: the order in which a clear request peels covers, scores, neighbour hits, what each
// power clears, and the effects of two special pieces swapped together. The board's loop is not
// started here, so nothing falls in and every effect can be read where it happened.
#include "../../support/BoardAccess.h"
#include "BoardTestUtil.h"

using namespace boardtest;

namespace {

// The cells of the board whose piece is gone or going, as a set of indices.
std::vector<int> emptied(const MapBoard* b, const std::vector<int>& hadPieces) {
    // Take hadPieces before the action under test, so that cells empty from the start do not count
    // as cleared. A cell holding a new piece by now, such as a bomb's armed copy, is left out.
    std::vector<int> out;
    for (int i : hadPieces)
        if (!b->getGrids()[i]->item) out.push_back(i);
    return out;
}

// A cell's index is row x 9 + column, so 40 is the middle. Scanning upwards gives ascending lists,
// which can be compared directly with the lists written out in the tests.
std::vector<int> allPieces(const MapBoard* b) {
    std::vector<int> out;
    for (int i = 0; i < 81; ++i)
        if (b->getGrids()[i]->item) out.push_back(i);
    return out;
}

} // namespace

TEST(Clear, CoversGoFirstInTheirOrder) {
    BoardHarness h;
    // The letters after the kind are covers: h pitch, b block layer, p spider, c cobweb, L lock, S
    // the piece's own shell. The cell has all six at once, so each clear shows which one is next.
    MapBoard* b = h.build(picture({{4, "_ _ _ _ 1hbpcLS _ _ _ _"}}), false);
    MapGrid* g = b->getGrids()[40];
    struct Step {
        const char* gone;
        unsigned points;
        std::function<bool()> stillThere;
    } steps[] = {
        {"pitch", 20, [g] { return g->pitch; }},
        {"block layer", 100, [g] { return g->blockCnt > 0; }},
        {"spider", 100, [g] { return g->spider; }},
        {"cobweb", 100, [g] { return g->cobweb; }},
        {"lock", 100, [g] { return g->item->itemBlock; }},
        {"own shell", 100, [g] { return g->item->itemShell; }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.gone);
        const unsigned before = b->getScore();
        const int clears = b->getClearCnt();
        // A tick of the board resets this mark, and no tick runs here, so it is reset by hand to
        // make each step count as a new request.
        g->blockHit = false;
        EXPECT_TRUE(g->clear(1));
        EXPECT_FALSE(s.stillThere());
        ASSERT_NE(g->item, nullptr) << "the piece stays while covers are peeled";
        EXPECT_EQ(b->getScore() - before, s.points);
        EXPECT_EQ(b->getClearCnt(), clears + 1);
    }
    // With the six covers gone, the seventh request takes the piece itself. The pointer is null at
    // once, but the cell is released only when the removal has run, here within 0.2 s.
    EXPECT_TRUE(g->clear(3));
    EXPECT_EQ(g->item, nullptr);
    EXPECT_TRUE(g->occupied) << "the cell stays taken while the piece is being removed";
    h.advance(0.2);
    EXPECT_FALSE(g->occupied);
    EXPECT_EQ(b->getOpLockCnt(), 0);
}

// Cobweb and piece go in one call here, while in the test above a piece that is not armed stays
// when its cobweb goes.
TEST(Clear, AnArmedPieceGoesWithItsCover) {
    BoardHarness h;
    MapBoard* b = h.build(picture({{4, "_ _ _ _ 1c _ _ _ _"}}), false);
    b->getGrids()[40]->item->active = true;
    EXPECT_TRUE(b->getGrids()[40]->clear(0));
    EXPECT_FALSE(b->getGrids()[40]->cobweb);
    EXPECT_EQ(b->getGrids()[40]->item, nullptr);
}

// The combos 1, 2, 3 and 5 pay 20 points times the combo, so 5 pays 100. A combo of 0 or -1 pays
// 60, the same as a combo of 3.
TEST(Clear, ScoresByCombo) {
    const struct {
        int combo;
        unsigned points;
    } cases[] = {{0, 60}, {1, 20}, {2, 40}, {3, 60}, {5, 100}, {-1, 60}};
    for (const auto& c : cases) {
        SCOPED_TRACE("combo " + std::to_string(c.combo));
        BoardHarness h;
        MapBoard* b = h.build(picture({{4, "_ _ _ _ 2 _ _ _ _"}}), false);
        EXPECT_TRUE(b->getGrids()[40]->clear(c.combo));
        EXPECT_EQ(b->getScore(), c.points);
    }
}

TEST(Clear, ShellLayersGoOneAClear) {
    BoardHarness h;
    MapBoard* b = h.build(picture({{4, "_ _ _ _ 2ss _ _ _ _"}}), false);
    MapGrid* g = b->getGrids()[40];
    // One request takes the piece and one of the cell's two shell layers: 20 points for combo 1
    // and 1000 for the layer.
    EXPECT_TRUE(g->clear(1));
    EXPECT_EQ(g->shellCnt, 1);
    EXPECT_EQ(b->getScore(), 20u + 1000u);
    h.advance(0.2);
    EXPECT_FALSE(g->clear(1)) << "no piece and a combo: nothing to take";
    EXPECT_EQ(g->shellCnt, 1);
    EXPECT_FALSE(g->clear(0)) << "an empty cell loses a shell layer to a power, and says false";
    EXPECT_EQ(g->shellCnt, 0);
    EXPECT_EQ(b->getScore(), 20u + 2000u);
}

TEST(Clear, ABlockLosesOneLayerPerTick) {
    BoardHarness h;
    MapBoard* b = h.build(picture({{4, "_ _ _ _ 2bb _ _ _ _"}}), false);
    MapGrid* g = b->getGrids()[40];
    EXPECT_TRUE(g->clear(0));
    EXPECT_EQ(g->blockCnt, 1);
    EXPECT_FALSE(g->clear(0)) << "the second request in the same tick takes nothing";
    EXPECT_EQ(g->blockCnt, 1);
    EXPECT_EQ(b->getClearCnt(), 2) << "but it is still counted";
    // The loop is needed here because a tick resets the mark and this test does not do it by hand.
    // The layers go 2, 1, 1 and 0, the repeated 1 being the refused request.
    b->start();
    h.advance(0.05); // one tick resets the block's hit mark
    EXPECT_TRUE(g->clear(0));
    EXPECT_EQ(g->blockCnt, 0);
}

TEST(Clear, AMatchHitsItsEdgeNeighbours) {
    BoardHarness h;
    MapBoard* b = h.build(
        picture({{3, "_ _ _ _ _h _ _ _ _"}, {4, "_ _ _ T 1 3bb _ _ _"}, {5, "_ _ _ 6L 2p 5 _ _ _"}}), false);
    // The edge neighbours of 40 are 31, 49, 39 and 41, and each has something different to lose:
    // pitch, a spider, a trap and a block layer. They are hit because the combo is above 0; the
    // next test uses 0 and leaves them alone.
    EXPECT_TRUE(b->getGrids()[40]->clear(1));
    EXPECT_FALSE(b->getGrids()[31]->pitch);
    EXPECT_EQ(b->getGrids()[41]->blockCnt, 1);
    EXPECT_FALSE(b->getGrids()[49]->spider);
    EXPECT_EQ(b->getGrids()[39]->item, nullptr) << "the trap next to the match is cleared";
    EXPECT_TRUE(b->getGrids()[48]->item->itemBlock) << "diagonal neighbours are not hit";
}

TEST(Clear, APowersClearHitsNoNeighbour) {
    BoardHarness h;
    MapBoard* b = h.build(picture({{4, "_ _ _ T 1 3b _ _ _"}}), false);
    EXPECT_TRUE(b->getGrids()[40]->clear(0));
    EXPECT_NE(b->getGrids()[39]->item, nullptr);
    EXPECT_EQ(b->getGrids()[41]->blockCnt, 1);
}

TEST(Clear, LockedNeighbourLosesItsLock) {
    BoardHarness h;
    MapBoard* b = h.build(picture({{4, "_ _ _ 6L 1 _ _ _ _"}}), false);
    b->getGrids()[40]->clear(2);
    ASSERT_NE(b->getGrids()[39]->item, nullptr);
    EXPECT_FALSE(b->getGrids()[39]->item->itemBlock);
    // The piece pays 40 at combo 2 and the neighbour's lock 100. The lock takes the whole hit, so
    // the piece it held stays.
    EXPECT_EQ(b->getScore(), 40u + 100u);
}

TEST(Clear, WhatEachPowerClears) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, const char*>> rows;
        int cell;
        std::vector<int> cleared; // cells whose piece is gone after the power fired (the bomb's own included)
    };
    const char* full = "1 2 3 4 5 6 1 2 3";
    // In the row case the bomb in 40 reaches left past the hole 38 to 36, and right up to the trap
    // in 42, which still goes, while 43 and 44 stay. The range case leaves 40 out because the
    // armed copy sits there. In the cross case the pieces in the corners 72 and 80 lie outside
    // both bands and stay.
    const Case cases[] = {
        {"row line stops after a trap, holes do not stop it",
         {{4, "2 3 . 4 1+1 5 T 6 2"}},
         40,
         {36, 37, 39, 40, 41, 42}},
        {"column line",
         {{1, "_ _ _ _ 2 _ _ _ _"},
          {3, "_ _ _ _ 3 _ _ _ _"},
          {4, "_ _ _ _ 1+2 _ _ _ _"},
          {8, "_ _ _ _ 4 _ _ _ _"}},
         40,
         {13, 31, 40, 76}},
        {"range: the 3 x 3 square",
         {{3, full}, {4, "1 2 3 4 5+4 6 1 2 3"}, {5, full}},
         40,
         {30, 31, 32, 39, 41, 48, 49, 50}},
        {"cross line: three rows and three columns",
         {{0, "_ _ _ 2 3 4 _ _ _"},
          {3, full},
          {4, "1 2 3 4 5+6 6 1 2 3"},
          {5, full},
          {8, "5 _ _ 2 3 4 _ _ 6"}},
         40,
         {3,  4,  5,  27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40,
          41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 75, 76, 77}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardHarness h;
        Level level;
        level.rows = std::vector<std::string>(9, "_ _ _ _ _ _ _ _ _");
        for (const auto& [r, row] : c.rows)
            level.rows[size_t(r)] = row;
        MapBoard* b = h.build(level, false);
        std::vector<int> before = allPieces(b);
        EXPECT_TRUE(b->getGrids()[c.cell]->clear(0));
        h.advance(0.25);
        std::vector<int> gone = emptied(b, before);
        // A range bomb leaves an armed copy of itself.
        if (b->getGrids()[c.cell]->item) {
            EXPECT_TRUE(b->getGrids()[c.cell]->item->active);
            EXPECT_EQ(b->getGrids()[c.cell]->item->buff, BuffRange);
        } else {
            EXPECT_NE(std::find(gone.begin(), gone.end(), c.cell), gone.end());
            gone.erase(std::find(gone.begin(), gone.end(), c.cell));
        }
        // The bomb's cell is dropped from both lists, since the branch above has already checked
        // it. Both lists are ascending, so one comparison finds a missing cell as well as one
        // cleared too many.
        std::vector<int> expected = c.cleared;
        expected.erase(std::remove(expected.begin(), expected.end(), c.cell), expected.end());
        EXPECT_EQ(gone, expected) << kinds(b);
    }
}

TEST(Clear, RangeBombExplodesTwiceThenStops) {
    BoardHarness h;
    MapBoard* b = h.build(picture({{4, "_ _ _ _ 3+4 _ _ _ _"}}), false);
    b->getGrids()[40]->clear(1);
    h.advance(0.2);
    MapItem* copy = b->getGrids()[40]->item;
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->active);
    EXPECT_EQ(copy->itemId, 3);
    b->getGrids()[40]->clear(1);
    h.advance(0.2);
    EXPECT_EQ(b->getGrids()[40]->item, nullptr) << "an armed bomb leaves no further copy";
}

TEST(Clear, BigRangeSparesNeighbouringBigRangeBombs) {
    BoardHarness h;
    const char* full = "1 2 3 4 5 6 1 2 3";
    // Rows 2 to 6 are filled over their whole width, so a blast that reached too far would push
    // the count past 23. The bomb in 41 must not go off either: its own square would take column
    // 7, outside the one around 40.
    MapBoard* b =
        h.build(picture({{2, full}, {3, full}, {4, "1 2 3 4 5+3 6+3 1 2 3"}, {5, full}, {6, full}}), false);
    std::vector<int> before = allPieces(b);
    b->getGrids()[40]->clear(0);
    h.advance(0.2);
    std::vector<int> gone = emptied(b, before);
    EXPECT_NE(b->getGrids()[41]->item, nullptr) << "the neighbouring big range bomb is spared";
    EXPECT_EQ(gone.size(), 24u - 1u) << kinds(
        b); // the 5 x 5 square less the spared neighbour; the centre holds the armed copy
    EXPECT_TRUE(b->getGrids()[40]->item && b->getGrids()[40]->item->active);
}

TEST(Clear, ColourBombFliesToEveryPieceOfItsKind) {
    BoardHarness h;
    MapBoard* b = h.build(
        picture({{0, "2 _ _ _ _ _ _ _ 2+5"}, {4, "3 _ _ _ 2+5 _ _ _ 2"}, {8, "_ _ _ _ _ _ _ _ 2c"}}), false);
    b->getGrids()[40]->clear(0);
    h.advance(0.2);
    // Flights to 0, 44 and 80; never to the other colour bomb.
    EXPECT_EQ(b->getLoopLockCnt(), 3);
    h.advance(0.5);
    EXPECT_EQ(b->getLoopLockCnt(), 0);
    EXPECT_EQ(b->getGrids()[0]->item, nullptr);
    EXPECT_EQ(b->getGrids()[44]->item, nullptr);
    EXPECT_NE(b->getGrids()[80]->item, nullptr) << "the cobweb went, the piece stays";
    EXPECT_FALSE(b->getGrids()[80]->cobweb);
    EXPECT_NE(b->getGrids()[8]->item, nullptr);
    EXPECT_NE(b->getGrids()[36]->item, nullptr);
    // The two pieces are those in 0 and 44; the one in 80 lost only its cobweb, so it adds no
    // lock. The loop locks are already free here, while the operation locks last until these
    // effects end.
    EXPECT_EQ(b->getOpLockCnt(), 3 + 2) << "three flights end 0.2 s later, two pieces are being cleared";
    h.advance(0.2);
    EXPECT_EQ(b->getOpLockCnt(), 0);
}

// Powers 1 and 2 are the lines, 4 is range and 5 the colour bomb. Some pairs are given both ways
// round, such as 0 + 5 and 5 + 0, to show that the order does not matter. Powers 7 and 12 pair
// with a colour bomb just as a plain piece does.
TEST(Clear, PairCodes) {
    const struct {
        int a, b, code;
    } cases[] = {
        {0, 5, 2}, {5, 0, 2}, {7, 5, 2}, {12, 5, 2}, {1, 1, 5}, {1, 2, 5},  {2, 2, 5},  {2, 1, 5},
        {1, 4, 7}, {4, 2, 7}, {1, 5, 3}, {5, 2, 3},  {4, 4, 6}, {4, 5, 4},  {5, 5, 8},  {0, 0, 0},
        {3, 5, 0}, {6, 6, 0}, {3, 3, 0}, {1, 3, 0},  {0, 1, 0}, {9, 10, 0}, {11, 4, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MapBoard::getBuffPair(c.a, c.b), c.code) << c.a << " + " << c.b;
}

TEST(Clear, PairEffectsOfTwoSpecialPieces) {
    // Rows 3 to 5 are full; the piece in 41 is dragged onto 40, so the pair check runs with
    // from = 41 (now holding the piece from 40) and to = 40.
    const char* full = "1 2 3 4 5 6 1 2 3";
    std::vector<int> rows3to5;
    for (int i = 27; i <= 53; ++i)
        rows3to5.push_back(i);
    struct Case {
        const char* name;
        const char* row4;
        double wait; // after the swap
        std::vector<int> gone;
        // These cells must hold an armed big range bomb afterwards. They still have a piece, so
        // they cannot appear in gone.
        std::vector<int> armedBigRange;
    };
    // Both line pieces are row pieces, yet together they take row 4 and column 4, which adds 31
    // and 49. In the double range case the 5 x 5 squares around 40 and 41 cover columns 2 to 7 of
    // the three filled rows, 18 cells, less the two centres. In the plain case kind 6 stands in
    // 32, 44 and 50 and is dragged to 40, and the bomb in 41 goes too.
    const Case cases[] = {
        {"line + line: from takes the row, to the column",
         "1 2 3 4 5+1 6+1 1 2 3",
         0.3,
         {31, 36, 37, 38, 39, 40, 41, 42, 43, 44, 49},
         {}},
        {"range + range: two big range bombs, each sparing the other's copy",
         "1 2 3 4 5+4 6+4 1 2 3",
         0.3,
         {29, 30, 31, 32, 33, 34, 38, 39, 42, 43, 47, 48, 49, 50, 51, 52},
         {40, 41}},
        {"line + range: three rows and three columns through to", "1 2 3 4 5+1 6+4 1 2 3", 0.3, rows3to5, {}},
        {"plain + colour bomb: every piece of the plain one's kind",
         "1 2 3 4 5+5 6 1 2 6",
         0.8,
         {32, 40, 41, 44, 50},
         {}},
        {"colour bomb + colour bomb: the whole board after 0.5 s",
         "1 2 3 4 5+5 6+5 1 2 3",
         0.75,
         rows3to5,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardHarness h;
        MapBoard* b = h.build(picture({{3, full}, {4, c.row4}, {5, full}}), false);
        std::vector<int> before = allPieces(b);
        ASSERT_TRUE(b->swapItem(41, 40, false));
        h.advance(MapBoard::kSwapTime);
        h.advance(c.wait);
        EXPECT_EQ(emptied(b, before), c.gone) << kinds(b);
        for (int cell : c.armedBigRange) {
            ASSERT_NE(b->getGrids()[cell]->item, nullptr);
            EXPECT_EQ(b->getGrids()[cell]->item->buff, BuffBigRange);
            EXPECT_TRUE(b->getGrids()[cell]->item->active);
        }
    }
}

TEST(Clear, LineAndColourBombArmEveryPieceOfTheLineKind) {
    BoardHarness h;
    MapBoard* b = h.build(picture({{0, "2 _ 2 _ 2+2 _ _ _ _"}, {4, "_ _ _ _ 2+1 3+5 _ _ 2"}}), false);
    // After the swap 41 holds the line piece of kind 2 and 40 the colour bomb. Cell 4 is of kind 2
    // as well but already has a power, so no flight goes there and the count is 3 + 2.
    ASSERT_TRUE(b->swapItem(40, 41, false));
    h.advance(MapBoard::kSwapTime);
    EXPECT_EQ(b->getGrids()[40]->item->buff, BuffNone) << "the colour bomb (now in 40) lost its power";
    EXPECT_EQ(b->getLoopLockCnt(), 5) << "flights to 0, 2, 44 and to both swapped cells";
    h.advance(0.5);
    EXPECT_EQ(b->getLoopLockCnt(), 0);
    // Plain pieces of kind 2 in index order: 0, 2, 44 -> row, column, row.
    EXPECT_EQ(b->getGrids()[0]->item->buff, BuffLineRow);
    EXPECT_EQ(b->getGrids()[2]->item->buff, BuffLineColumn);
    EXPECT_EQ(b->getGrids()[44]->item->buff, BuffLineRow);
    EXPECT_EQ(b->getGrids()[4]->item->buff, BuffLineColumn) << "a piece that already had a power is skipped";
    EXPECT_FALSE(b->getGrids()[4]->item->active);
    for (int cell : {0, 2, 44, 40, 41})
        EXPECT_TRUE(b->getGrids()[cell]->item->active) << "cell " << cell;
    EXPECT_EQ(b->getGrids()[41]->item->buff, BuffLineRow) << "the line piece keeps its power";
    EXPECT_TRUE(BoardAccess::massActivate(b));
}
