// Cells: numbering, neighbours, the predicates every rule asks, and the board's set-up from a
// level file (starting pieces, roads, portals, centring, the first board, broken cell words).
#include "BoardTestUtil.h"

#include "engine/Log.h"

using namespace boardtest;

namespace {

// Gives nine rows of nine blank cells. A test then overwrites single rows, so just the cells it
// names differ. Cells are numbered row by row from the top: row r, column c has index r * 9 + c,
// so the fourth word of rows[5] is cell 5 * 9 + 3 = 48.
Level emptyLevel() {
    Level level;
    level.rows = std::vector<std::string>(9, "_ _ _ _ _ _ _ _ _");
    return level;
}

} // namespace

TEST(MapGrid, NeighboursNeverWrapToTheNextRow) {
    BoardHarness h;
    MapBoard* b = h.build(emptyLevel(), false);
    // Index arithmetic alone would give wrong neighbours at the edges: cell 9 is the first of row
    // 1, and 9 - 1 = 8 is the last cell of row 0. The pair 17 and 18 checks the same seam from
    // both sides. DirNone and the unknown direction 9 must give no neighbour either.
    struct Case {
        int cell;
        int dir;
        int expected; // -1 for none
    } cases[] = {
        {9, DirLeft, -1},    {8, DirRight, -1},    {8, DirUpRight, -1},    {72, DirDownLeft, -1},
        {0, DirUp, -1},      {80, DirDown, -1},    {80, DirDownRight, -1}, {0, DirUpLeft, -1},
        {40, DirUp, 31},     {40, DirDown, 49},    {40, DirLeft, 39},      {40, DirRight, 41},
        {40, DirUpLeft, 30}, {40, DirUpRight, 32}, {40, DirDownLeft, 48},  {40, DirDownRight, 50},
        {17, DirRight, -1},  {18, DirLeft, -1},    {40, DirNone, -1},      {40, 9, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("cell " + std::to_string(c.cell) + " direction " + std::to_string(c.dir));
        // A missing neighbour comes back as null and is turned into -1, so one comparison covers
        // both a wrong cell and an unexpected one.
        MapGrid* n = b->getGrids()[c.cell]->getGridByDir(c.dir);
        EXPECT_EQ(n ? n->index : -1, c.expected);
    }
    // Cells are 70 units apart and y grows upwards: the last cell lies eight columns right and
    // eight rows down, at 35 + 8 * 70 = 595 and 1101 - 8 * 70 = 541.
    EXPECT_EQ(MapGrid::positionOf(0), engine::Vec2(35, 1101));
    EXPECT_EQ(MapGrid::positionOf(80), engine::Vec2(595, 541));
    // The last valid index is 80, so 81 is the first one past the end. Both bad indexes must give
    // null and not a read outside the grid list.
    EXPECT_EQ(b->getGridByPos(81), nullptr);
    EXPECT_EQ(b->getGridByPos(-1), nullptr);
}

TEST(MapGrid, PredicatesFollowCoversAndKinds) {
    BoardHarness h;
    Level level = emptyLevel();
    // Row 0 fills cells 0 to 8 and row 1 cells 9 to 17; the case numbers below rely on that. Cell
    // 21 lies in the untouched row 2 and stands for a plain empty cell.
    level.rows[0] = "1c _c . W 5+5 3L _h 4S 1p";
    level.rows[1] = "1b 1s 1R@4 _ _E V 1 2 3";
    MapBoard* b = h.build(level, false);
    // A piece still moving in (occupied, no piece yet) and an armed piece.
    b->getGrids()[12]->occupied = true;
    b->getGrids()[16]->item->active = true;
    // The flags stand in the order of the expectations in the loop below. A new column has to be
    // added at the same place in each row, because the initialisers are matched by position.
    struct Case {
        int cell;
        const char* what;
        bool move, wall, match, pass, walkerPass, pitchCover, spiderMove;
    } cases[] = {
        {0, "cobweb over a piece: matches but cannot move", false, true, true, false, false, true, true},
        {1, "cobweb without a piece is no wall", false, false, false, true, true, false, false},
        {2, "hole fails all but isWall", false, true, false, false, false, false, false},
        {3, "walker", false, true, false, false, false, false, false},
        {4, "colour bomb moves but never matches", true, false, false, false, false, true, true},
        {5, "locked piece", false, true, false, false, false, false, true},
        {6, "pitch", false, true, false, false, false, false, false},
        {7, "own shell moves and matches", true, false, true, false, false, false, true},
        {8, "spider", false, true, false, false, false, true, false},
        {9, "block", false, true, false, false, false, false, false},
        {10, "shell layer under a piece", true, false, true, false, false, false, true},
        {11, "road cell with a piece", true, false, true, false, false, false, true},
        {12, "piece still moving in", false, false, false, false, false, false, false},
        {13, "empty road entry: walkers pass, pieces do not", false, true, false, false, true, false, false},
        {14, "volcano", false, true, false, false, false, false, false},
        {16, "armed piece no longer matches", true, false, false, false, false, true, true},
        {21, "empty normal cell", false, false, false, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("cell ") + std::to_string(c.cell) + ": " + c.what);
        const MapGrid* g = b->getGrids()[c.cell];
        EXPECT_EQ(g->enableMove(), c.move);
        EXPECT_EQ(g->isWall(), c.wall);
        EXPECT_EQ(g->enableMatchClear(), c.match);
        EXPECT_EQ(g->enablePass(), c.pass);
        EXPECT_EQ(g->enableWalkerPass(), c.walkerPass);
        EXPECT_EQ(g->enablePitchCover(), c.pitchCover);
        EXPECT_EQ(g->enableSpiderMove(), c.spiderMove);
        // There is no column of its own for shuffling: a cell takes part when it can move and its
        // piece has type 0. The test of g->item before its type keeps the expression from reading
        // through null.
        EXPECT_EQ(g->enableShuffle(), c.move && g->item && g->item->type == 0);
    }
}

TEST(MapGrid, PortalsAndColumnsDecideWhatCanArrive) {
    BoardHarness h;
    Level level = emptyLevel();
    // Row 2 starts at cell 18, so the portals lead from 18 to 40, from 19 to 41 and from 26 to 2.
    // Cell 2 is the hole in row 0.
    level.rows[2] = "1>40 _>41 _ _ _ _ _ _ 1>2";
    level.rows[0] = "_ _ . _ _F _ _ _ _";
    level.rows[5] = "_ _ _ _ 1b _ _ _ _";
    MapBoard* b = h.build(level, false);
    // The level names the target on the source cell; building the board also stores the way back,
    // so cell 40 knows that it is fed by 18.
    EXPECT_EQ(b->getGrids()[40]->transSource, 18);
    EXPECT_TRUE(b->getGrids()[40]->willEnterItem()) << "its source holds a movable piece";
    EXPECT_FALSE(b->getGrids()[41]->willEnterItem()) << "its source is empty";
    // The lock is put on after the first check of cell 40, so the answer has to change with the
    // present state of the source piece and cannot be fixed at set-up.
    b->getGrids()[18]->item->itemBlock = true;
    EXPECT_FALSE(b->getGrids()[40]->willEnterItem()) << "a locked piece cannot pass the portal";
    EXPECT_EQ(b->getGrids()[2]->transSource, MapGrid::kNoCell) << "a portal to a hole leads nowhere";
    // True means that nothing more can come down from above. Cell 13 is the exception in this
    // group, because cell 4 above it is a fill entry. Cell 58 lies under the block at 5 * 9 + 4 =
    // 49.
    EXPECT_TRUE(b->getGrids()[5]->checkUpForFall()) << "top row: nothing above";
    EXPECT_TRUE(b->getGrids()[11]->checkUpForFall()) << "the hole above is a wall";
    EXPECT_FALSE(b->getGrids()[13]->checkUpForFall()) << "a fill entry above: pieces can still come";
    EXPECT_TRUE(b->getGrids()[12]->checkUpForFall()) << "an empty column without a source";
    EXPECT_TRUE(b->getGrids()[58]->checkUpForFall()) << "the block above stops the column";
    // Cell 40 is right above 49. Being occupied without holding a piece counts as a piece on its
    // way, so the column may not be taken as finished yet.
    b->getGrids()[40]->occupied = true;
    EXPECT_FALSE(b->getGrids()[49]->checkUpForFall()) << "a piece is moving into the cell above";
}

TEST(MapBoardSetup, StartingPiecesRoadsAndDropOutCounts) {
    BoardHarness h;
    Level level = emptyLevel();
    level.targetType = 4;
    level.targetValue = 5;
    // A drop-out target packs two numbers into one: the piece kind times 10000 plus the count.
    // 70003 asks for three pieces of kind 7, and 80002 for two of kind 8.
    level.targetValue2 = 7 * 10000 + 3;
    level.targetValue3 = 8 * 10000 + 2;
    level.rows[0] = "3E@4 WE@4 7 7 8 T 2+9 1LS _";
    MapBoard* b = h.build(level, false);
    EXPECT_EQ(b->getGrids()[0]->item, nullptr) << "a road entry asking for a colour starts empty";
    ASSERT_NE(b->getGrids()[1]->item, nullptr);
    EXPECT_EQ(b->getGrids()[1]->item->itemId, 10);
    EXPECT_EQ(b->getGrids()[1]->item->buff, 0);
    EXPECT_EQ(b->getWalker(), b->getGrids()[1]->item);
    // The number after @ is a heading on a road cell but a target cell on a portal. The 4 must
    // therefore end up as the direction and must not also become a portal to cell 4.
    EXPECT_EQ(b->getGrids()[1]->roadDir, DirRight);
    EXPECT_EQ(b->getGrids()[1]->transTarget, MapGrid::kNoCell);
    EXPECT_EQ(b->getGrids()[5]->item->type, 2) << "trap";
    EXPECT_EQ(b->getGrids()[6]->item->dieTimeCnt, 5);
    EXPECT_TRUE(b->getGrids()[7]->item->itemBlock);
    EXPECT_TRUE(b->getGrids()[7]->item->itemShell);
    EXPECT_EQ(b->getGrids()[8]->item, nullptr) << "kind 15 starts empty and is not filled at random";
    // Pieces already in the level count against the target: kind 7 has 3 - 2 = 1 left to release,
    // and kind 8 has 2 - 1 = 1.
    EXPECT_EQ(b->getDropRemain()[0], 1) << "two of three drop-out pieces of kind 7 are already there";
    EXPECT_EQ(b->getDropRemain()[1], 1);
    EXPECT_EQ(b->getNochangeCnt(), 10);
    EXPECT_EQ(b->getComboCnt(), 1);
    EXPECT_EQ(b->getRoundCnt(), 1);
}

TEST(MapBoardSetup, CentresTheUsedPartOfTheGrid) {
    BoardHarness h;
    Level level;
    level.rows = std::vector<std::string>(9, ". . . . . . . . .");
    for (int r = 2; r <= 8; ++r)
        level.rows[size_t(r)] = ". ? ? ? ? ? ? . .";
    MapBoard* b = h.build(level, false);
    // Columns 1 to 6 are used, leaving one free column on the left and two on the right, so the
    // shift is half a cell: (2 - 1) * 70 / 2 = 35. Two rows are free above and none below, which
    // gives (2 - 0) * 70 / 2 = 70 upwards.
    EXPECT_EQ(b->getAlignOffset().x, 35);
    EXPECT_EQ(b->getAlignOffset().y, 70);
    EXPECT_EQ(b->getPosition(), engine::Vec2(0, 0))
        << "the board does not place itself: the level scene does";
}

TEST(MapBoardSetup, FirstBoardHasAMoveAndNoLine) {
    Level level;
    level.rows = std::vector<std::string>(9, "? ? ? ? ? ? ? ? ?");
    level.rows[4] = "? ? 2 2 . 2 ? ? ?"; // predefined pieces are kept as they are
    // The question marks are filled at random, so one seed proves little. Each seed gets a harness
    // of its own, and no state carries over from the seed before.
    for (unsigned long seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        BoardHarness h(seed);
        MapBoard* b = h.build(level, false);
        EXPECT_FALSE(b->isUnplayable());
        EXPECT_TRUE(b->findNextMove());
        EXPECT_FALSE(b->haveClearableGrids()) << kinds(b);
        EXPECT_EQ(b->checkInvariants(), "");
    }
}

namespace {
// The sink is a plain function and cannot capture a local counter, so the count lives here. A test
// has to set it to zero before it installs the sink.
int layoutLogLines = 0;
void countLayoutLines(const char* line) {
    if (std::string(line).find("cannot find valid layout") != std::string::npos) ++layoutLogLines;
}
} // namespace

TEST(MapBoardSetup, ALevelWithoutAnyPossibleMoveIsReportedUnplayable) {
    BoardHarness h;
    Level level;
    level.rows = std::vector<std::string>(9, "? ? ? ? ? ? ? ? ?");
    for (int& w : level.weights)
        w = 0; // no colour can be drawn: no piece, no move
    RecordingView* host = h.attachView();
    layoutLogLines = 0;
    engine::setLogSink(countLayoutLines);
    MapBoard* b = h.build(level, false);
    // The sink is taken out before the checks, so that later tests do not go on writing into this
    // counter.
    engine::setLogSink(nullptr);
    EXPECT_TRUE(b->isUnplayable());
    EXPECT_EQ(host->unplayableCnt, 1) << "the host is told as soon as it is set";
    b->setHost(host);
    EXPECT_EQ(host->unplayableCnt, 1) << "and only once";
    // The first kLayoutLogFrom attempts fail silently and the later ones log one line each, so the
    // count also proves that the search gave up at its limit.
    EXPECT_EQ(layoutLogLines, MapBoard::kMaxLayoutAttempts - MapBoard::kLayoutLogFrom);
}

TEST(MapBoardSetup, BrokenCellWordsActAsNothing) {
    BoardHarness h;
    Level level = emptyLevel();
    std::vector<uint8_t> bytes = levelBytes(level);
    // Overwrites the word of one cell in the raw level bytes, lowest byte first, after the header
    // words. The word for cell 12 below is 0x00A0FF01 and is stored as 01 FF A0 00. The lambda
    // changes bytes in place, so its calls must come before the map is created.
    auto setWord = [&bytes](int cell, uint32_t w) {
        for (int k = 0; k < 4; ++k)
            bytes[size_t(SysMap::kHeaderWords + cell) * 4 + size_t(k)] = uint8_t(w >> (8 * k));
    };
    // Bit 0 is set in each of these words, the cell kind starts at bit 1, the target or heading at
    // bit 8, the piece kind at bit 15 and the power at bit 19. A target of 127 lies outside the 81
    // cells and stands for no portal.
    setWord(10, 1u | (100u << 8) | (1u << 15));               // portal to cell 100, kind 1
    setWord(11, 1u | (127u << 8) | (12u << 15));              // kind 12
    setWord(12, 1u | (127u << 8) | (1u << 15) | (20u << 19)); // power 20
    setWord(13, 1u | (6u << 1) | (1u << 15));                 // cell kind 6
    setWord(14, 1u | (2u << 1) | (99u << 8));                 // road entry heading nowhere
    engine::RefPtr<SysMap> map(SysMap::createFromData(1, bytes, "broken level"));
    ASSERT_TRUE(map);
    h.board = MapBoard::create(map.get());
    MapBoard* b = h.board.get();
    h.scene->addChild(b);
    // Only the bad field is dropped: cell 10 loses its portal but keeps its piece, and cell 12
    // keeps its piece without the power. An unknown cell kind, however, turns the whole of cell 13
    // into a hole.
    EXPECT_EQ(b->getGrids()[10]->transTarget, MapGrid::kNoCell);
    ASSERT_NE(b->getGrids()[10]->item, nullptr);
    EXPECT_EQ(b->getGrids()[11]->item, nullptr) << "kind 12 names no piece";
    ASSERT_NE(b->getGrids()[12]->item, nullptr);
    EXPECT_EQ(b->getGrids()[12]->item->buff, 0);
    EXPECT_FALSE(b->getGrids()[13]->isExist);
    EXPECT_EQ(b->getGrids()[14]->roadDir, 0);
    b->start();
    // Runs the board for three seconds with its invariants checked, since a bad word could also do
    // harm later, when pieces start to move.
    EXPECT_EQ(h.advanceChecked(3), "");
}
