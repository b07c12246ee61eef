// The six props on the board: when they are refused, what they change, and the touch side of
// the swap and clear props.
#include "../../support/BoardAccess.h"
#include "BoardTestUtil.h"

using namespace boardtest;

namespace {

// Rows 7 and 8 are cells 63 to 80, so a board built from this picture starts with 18 pieces and
// nothing above them. No three equal pieces stand in line, so settling leaves it as drawn.
Level twoRows() {
    return picture({{7, "3 4 5 6 1 2 3 4 5"}, {8, "1 2 1 3 4 5 6 5+1 6+1"}});
}

} // namespace

// Every case starts on a fresh board: prepare brings about the refusing state, use tries the prop,
// and the refusal must show as a false result, an unchanged props status and no piece lost.
TEST(Props, Refusals) {
    struct Case {
        const char* name;
        std::function<void(MapBoard*)> prepare;
        std::function<bool(MapBoard*)> use;
    };
    const Case cases[] = {
        {"any prop while the operation lock is held", [](MapBoard* b) { BoardAccess::opLockCnt(b) = 1; },
         [](MapBoard* b) { return b->usePropsShuffle(); }},
        {"a second prop while one waits", [](MapBoard* b) { b->usePropsSwap(); },
         [](MapBoard* b) { return b->usePropsBuffLine(); }},
        {"a fourth clear prop", [](MapBoard* b) { BoardAccess::propsClearCnt(b) = 3; },
         [](MapBoard* b) { return b->usePropsClear(); }},
        {"the line prop without a plain movable piece",
         [](MapBoard* b) {
             for (MapGrid* g : b->getGrids())
                 if (g->item) g->item->itemBlock = true;
         },
         [](MapBoard* b) { return b->usePropsBuffLine(); }},
        {"the colour prop likewise",
         [](MapBoard* b) {
             // A piece that already has a power is not a candidate, so giving one to each leaves
             // nothing to upgrade.
             for (MapGrid* g : b->getGrids())
                 if (g->item) g->item->setBuff(BuffLineRow);
         },
         [](MapBoard* b) { return b->usePropsBuffColor(); }},
        {"after the level has ended", [](MapBoard* b) { BoardAccess::gameOver(b) = true; },
         [](MapBoard* b) { return b->usePropsBuffRange(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardHarness h;
        MapBoard* b = h.build(twoRows());
        ASSERT_TRUE(h.settle());
        c.prepare(b);
        // Read after prepare, not before: where the swap prop already waits the status is 1, and
        // the refused second prop must leave it at 1 instead of clearing it to 0.
        const int status = b->getPropsStatus();
        EXPECT_FALSE(c.use(b));
        EXPECT_EQ(b->getPropsStatus(), status);
        h.advance(0.5);
        EXPECT_EQ(b->getItemLayer()->getChildrenCount(), 18u) << "nothing was cleared";
    }
}

// One board serves the three uses, because the cleared area depends on how often the prop was used
// before. A fresh board per row would give the single-cell clear each time.
TEST(Props, ClearPropGrowsWithEachUseAndStopsAfterThree) {
    BoardHarness h;
    RecordingView* view = h.attachView();
    MapBoard* b = h.build(twoRows());
    ASSERT_TRUE(h.settle());
    struct Use {
        int cell;
        // Cells that must be empty shortly after the tap, not cells that held a piece: 56, 57 and
        // 58 lie in row 6, which the picture leaves empty from the start.
        std::vector<int> cleared;
    } uses[] = {
        {76, {76}},                                 // the cell alone
        {72, {63, 72, 73}},                         // a corner: the cell and its two neighbours
        {66, {56, 57, 58, 65, 66, 67, 74, 75, 76}}, // the 3 x 3 block (some already empty)
    };
    int n = 0;
    for (const Use& u : uses) {
        SCOPED_TRACE("use " + std::to_string(++n));
        ASSERT_TRUE(b->getGrids()[u.cell]->item) << kinds(b);
        ASSERT_TRUE(b->usePropsClear());
        EXPECT_EQ(b->getPropsStatus(), 2);
        h.tap(u.cell);
        EXPECT_EQ(b->getSelectedCell(), -1) << "the touch goes to the prop";
        h.advance(0.2);
        for (int cell : u.cleared)
            EXPECT_EQ(b->getGrids()[cell]->item, nullptr) << "cell " << cell;
        EXPECT_EQ(b->getPropsClearCnt(), n);
        EXPECT_EQ(b->getPropsStatus(), 0);
        EXPECT_EQ(view->afterUsePropsCnt, n);
        ASSERT_TRUE(h.settle());
    }
    EXPECT_FALSE(b->usePropsClear());
}

TEST(Props, PowerPropsGiveTheirPowersByArrow) {
    struct Case {
        const char* name;
        const char* row8;
        PropsID prop;            // used by id, as the props bar does
        std::vector<int> powers; // sorted powers that land on the candidates
    };
    const Case cases[] = {
        {"line prop, one candidate: a row piece", "1 2+1 3b 4L 5c _ _ _ _", PropsID::BuffLine, {BuffLineRow}},
        {"line prop, many candidates: a column piece, then a row piece",
         "1 2 3 4 5 6 1 2 3",
         PropsID::BuffLine,
         {BuffLineRow, BuffLineColumn}},
        {"range prop, one candidate", "1 2+1 3b 4L 5c _ _ _ _", PropsID::BuffRange, {BuffRange}},
        {"colour prop", "1 2 3 4 5 6 1 2 3", PropsID::BuffColor, {BuffColorBomb}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardHarness h(9);
        Level level;
        level.rows = std::vector<std::string>(9, "_ _ _ _ _ _ _ _ _");
        level.rows[8] = c.row8;
        MapBoard* b = h.build(level, false);
        // Power per cell, -1 where there is no piece. It is filled in the order of getGrids() and
        // read by g->index, so it needs the grids to come in index order.
        std::vector<int> before;
        for (const MapGrid* g : b->getGrids())
            before.push_back(g->item ? g->item->buff : -1);
        b->setUsePropsPos(engine::Vec2(320, 100));
        ASSERT_TRUE(b->useProps(c.prop));
        // The two waits bracket the landing: at 0.15 s the powers are still the old ones, at 0.25
        // s the new ones are in place.
        h.advance(0.15);
        for (const MapGrid* g : b->getGrids())
            EXPECT_EQ(g->item ? g->item->buff : -1, before[size_t(g->index)])
                << "nothing lands before the arrow";
        h.advance(0.1);
        std::vector<int> landed;
        for (const MapGrid* g : b->getGrids()) {
            // Cells whose power did not change are skipped, so the 2+1 drawn in the one-candidate
            // rows is not mistaken for the prop's work.
            if (!g->item || g->item->buff == before[size_t(g->index)]) continue;
            landed.push_back(g->item->buff);
            EXPECT_FALSE(g->item->active) << "a prop's piece waits to be matched";
        }
        // The pieces were gathered in cell order, which depends on the candidates chosen. Sorting
        // frees the comparison from that, and the table therefore lists the row power before the
        // column power.
        std::sort(landed.begin(), landed.end());
        EXPECT_EQ(landed, c.powers);
    }
}

TEST(Props, RangePropGivesARangeBombAndALinePiece) {
    BoardHarness h(4);
    MapBoard* b = h.build(twoRows(), false);
    ASSERT_TRUE(b->usePropsBuffRange());
    h.advance(0.25);
    int range = 0, line = 0;
    for (const MapGrid* g : b->getGrids()) {
        if (!g->item) continue;
        range += g->item->buff == BuffRange;
        // The picture's own line pieces sit at 79 and 80, so the index limit leaves just the piece
        // the prop made. Its direction may be either.
        line += (g->item->buff == BuffLineRow || g->item->buff == BuffLineColumn) && g->index < 79;
    }
    EXPECT_EQ(range, 1);
    EXPECT_EQ(line, 1);
}

TEST(Props, SwapPropExchangesAnyTwoAndIsNeverUndoneOrCharged) {
    BoardHarness h;
    RecordingView* view = h.attachView();
    MapBoard* b = h.build(twoRows());
    ASSERT_TRUE(h.settle());
    // Exchanging 72 and 76 turns row 8 from 1 2 1 3 4 into 4 2 1 3 1, and the 1 at 67 above 76
    // makes only a pair. No line forms, so an ordinary swap would be taken back; this one must
    // stay.
    MapItem* left = b->getGrids()[72]->item;
    MapItem* right = b->getGrids()[76]->item;
    ASSERT_TRUE(b->usePropsSwap());
    h.tap(73);
    EXPECT_EQ(b->getSelectedCell(), 73);
    h.tap(73);
    EXPECT_EQ(b->getSelectedCell(), -1) << "a second touch unselects";
    b->getGrids()[75]->item->itemBlock = true;
    h.tap(75);
    EXPECT_EQ(b->getSelectedCell(), -1) << "a locked piece cannot be taken";
    b->getGrids()[75]->item->itemBlock = false;
    h.tap(72);
    h.tap(76);
    EXPECT_EQ(b->getPropsStatus(), 0);
    EXPECT_EQ(view->afterUsePropsCnt, 1);
    h.advance(MapBoard::kSwapTime);
    EXPECT_EQ(b->getGrids()[72]->item, left) << "the curve takes 0.25 s";
    h.advance(MapBoard::kPropSwapTime - MapBoard::kSwapTime);
    EXPECT_EQ(b->getGrids()[72]->item, right);
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(b->getGrids()[72]->item, right) << "never swapped back";
    EXPECT_EQ(b->getGrids()[76]->item, left);
    EXPECT_EQ(b->getLimitValue(), 20);
}

TEST(Props, ShufflePropAndAPropDuringAFall) {
    BoardHarness h;
    Level level = twoRows();
    // This 2 starts at cell 4 with empty cells below it down to row 6, so it is still in the air
    // after 0.1 s.
    level.rows[0] = "_ _ _ _ 2 _ _ _ _";
    MapBoard* b = h.build(level);
    h.advance(0.1);
    EXPECT_FALSE(b->usePropsShuffle()) << "a piece is falling";
    ASSERT_TRUE(h.settle());
    EXPECT_TRUE(b->usePropsShuffle());
    EXPECT_EQ(b->getOpLockCnt(), 1);
    EXPECT_TRUE(PublicPopWin::getRequests().empty()) << "no notice for the prop";
}

// The props that wait for a touch, the shuffle and ids from outside the table, by id.
TEST(Props, UseByIdStartsTheMatchingProp) {
    struct Case {
        int id;
        bool used;
        // 1 means the swap prop waits for its touches, 2 the clear prop, 0 that no prop waits.
        // Shuffle stays at 0 because it starts at once and takes the operation lock instead.
        int propsStatus;
        int opLockCnt;
    } cases[] = {
        {int(PropsID::Swap), true, 1, 0},
        {int(PropsID::Clear), true, 2, 0},
        {int(PropsID::Shuffle), true, 0, 1},
        {0, false, 0, 0},
        {7, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("prop id " + std::to_string(c.id));
        BoardHarness h;
        MapBoard* b = h.build(twoRows());
        ASSERT_TRUE(h.settle());
        EXPECT_EQ(b->useProps(static_cast<PropsID>(c.id)), c.used);
        EXPECT_EQ(b->getPropsStatus(), c.propsStatus);
        EXPECT_EQ(b->getOpLockCnt(), c.opLockCnt);
    }
}

// Going from a towards smaller y gives 0 degrees, larger y 180, smaller x 90 and larger x -90. The
// result is not folded into one range: the diagonal to larger x and y gives 225, not -135. Equal
// points have no direction and give 180.
TEST(Props, ArrowAngles) {
    const struct {
        engine::Vec2 a, b;
        float degrees;
    } cases[] = {
        {{0, 0}, {0, 100}, 180}, {{0, 100}, {0, 0}, 0},   {{0, 0}, {100, 100}, 225}, {{100, 100}, {0, 0}, 45},
        {{0, 0}, {0, 0}, 180},   {{0, 0}, {100, 0}, -90}, {{100, 0}, {0, 0}, 90},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(MapBoard::getAngle(c.a, c.b), c.degrees, 0.01)
            << c.a.x << "," << c.a.y << " -> " << c.b.x << "," << c.b.y;
}
