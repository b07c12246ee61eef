// The match scan: line shapes, crossings, where special pieces are created, and which pieces
// never start or extend a line.
#include "../../support/BoardAccess.h"
#include "BoardTestUtil.h"

#include <functional>

using namespace boardtest;

namespace {

// The expected marks of one cell. Group 0 means no line. Shape 1 is a line of three, 2 a four, 3 a
// crossing and 4 a five. createBuff is the power of the special piece to be made there: 2 from a
// four across, 1 from a four down, 4 for a range bomb, 5 for a colour bomb and 0 for none.
struct Mark {
    int cell, group, shape, createBuff;
};

// One board picture with the marks the scan must leave on it. Rows that are not listed stay blank,
// and prepare may be null when the picture alone is enough.
struct ScanCase {
    const char* name;
    std::vector<std::pair<int, const char*>> rows; // row index, picture row
    std::function<void(MapBoard*)> prepare;        // swap cells, moving pieces, ...
    std::vector<Mark> marks;                       // every cell not listed stays out of groups
};

} // namespace

TEST(MatchScan, ShapesGroupsAndCreatedPowers) {
    // Row 4 covers cells 36 to 44, so a picture that starts with two blanks has its first piece at
    // 38. A four puts its power on the swapped cell when that is an inner one, such as 39 in 38 to
    // 41. A swapped end cell does not count, and the power goes to the third cell, 40. In the case
    // where a five meets a crossing, the five is group 1 although cell 31 of group 2 has a lower
    // index, so group numbers do not follow cell order.
    const ScanCase cases[] = {
        {"line of three", {{4, "_ _ 1 1 1 _ _ _ _"}}, nullptr, {{38, 1, 1, 0}, {39, 1, 1, 0}, {40, 1, 1, 0}}},
        {"line of three against the right edge",
         {{4, "_ _ _ _ _ _ 1 1 1"}},
         nullptr,
         {{42, 1, 1, 0}, {43, 1, 1, 0}, {44, 1, 1, 0}}},
        {"four in the bottom row ending in the corner",
         {{8, "_ _ _ _ _ 2 2 2 2"}},
         nullptr,
         {{77, 1, 2, 0}, {78, 1, 2, 0}, {79, 1, 2, 2}, {80, 1, 2, 0}}},
        {"vertical three ending in the bottom row",
         {{6, "_ _ _ 3 _ _ _ _ _"}, {7, "_ _ _ 3 _ _ _ _ _"}, {8, "_ _ _ 3 _ _ _ _ _"}},
         nullptr,
         {{57, 1, 1, 0}, {66, 1, 1, 0}, {75, 1, 1, 0}}},
        {"vertical three in the last column, down to the corner",
         {{6, "_ _ _ _ _ _ _ _ 4"}, {7, "_ _ _ _ _ _ _ _ 4"}, {8, "_ _ _ _ _ _ _ _ 4"}},
         nullptr,
         {{62, 1, 1, 0}, {71, 1, 1, 0}, {80, 1, 1, 0}}},
        {"four, no swap: power in the third cell",
         {{4, "_ _ 1 1 1 1 _ _ _"}},
         nullptr,
         {{38, 1, 2, 0}, {39, 1, 2, 0}, {40, 1, 2, 2}, {41, 1, 2, 0}}},
        {"four swapped in its second cell: power there",
         {{4, "_ _ 1 1 1 1 _ _ _"}},
         [](MapBoard* b) { BoardAccess::swapGrid(b)[0] = 39, BoardAccess::swapGrid(b)[1] = 30; },
         {{38, 1, 2, 0}, {39, 1, 2, 2}, {40, 1, 2, 0}, {41, 1, 2, 0}}},
        {"four swapped in its first cell: power in the third",
         {{4, "_ _ 1 1 1 1 _ _ _"}},
         [](MapBoard* b) { BoardAccess::swapGrid(b)[0] = 37, BoardAccess::swapGrid(b)[1] = 38; },
         {{38, 1, 2, 0}, {39, 1, 2, 0}, {40, 1, 2, 2}, {41, 1, 2, 0}}},
        {"five: colour bomb in the middle",
         {{4, "_ _ 1 1 1 1 1 _ _"}},
         nullptr,
         {{38, 1, 4, 0}, {39, 1, 4, 0}, {40, 1, 4, 5}, {41, 1, 4, 0}, {42, 1, 4, 0}}},
        {"six: a five and a single cell",
         {{4, "1 1 1 1 1 1 _ _ _"}},
         nullptr,
         {{36, 1, 4, 0}, {37, 1, 4, 0}, {38, 1, 4, 5}, {39, 1, 4, 0}, {40, 1, 4, 0}}},
        {"vertical four swapped in its second cell: row power there",
         {{2, "_ _ _ _ 2 _ _ _ _"},
          {3, "_ _ _ _ 2 _ _ _ _"},
          {4, "_ _ _ _ 2 _ _ _ _"},
          {5, "_ _ _ _ 2 _ _ _ _"}},
         [](MapBoard* b) { BoardAccess::swapGrid(b)[0] = 30, BoardAccess::swapGrid(b)[1] = 31; },
         {{22, 1, 2, 0}, {31, 1, 2, 1}, {40, 1, 2, 0}, {49, 1, 2, 0}}},
        {"vertical five",
         {{2, "_ _ _ _ 2 _ _ _ _"},
          {3, "_ _ _ _ 2 _ _ _ _"},
          {4, "_ _ _ _ 2 _ _ _ _"},
          {5, "_ _ _ _ 2 _ _ _ _"},
          {6, "_ _ _ _ 2 _ _ _ _"}},
         nullptr,
         {{22, 1, 4, 0}, {31, 1, 4, 0}, {40, 1, 4, 5}, {49, 1, 4, 0}, {58, 1, 4, 0}}},
        {"L of 3 + 3: one group, range bomb at the corner",
         {{2, "_ _ _ _ 3 _ _ _ _"}, {3, "_ _ _ _ 3 _ _ _ _"}, {4, "_ _ _ _ 3 3 3 _ _"}},
         nullptr,
         {{22, 1, 3, 0}, {31, 1, 3, 0}, {40, 1, 3, 4}, {41, 1, 3, 0}, {42, 1, 3, 0}}},
        {"T of 3 + 3: range bomb at the crossing",
         {{2, "_ _ _ 3 3 3 _ _ _"}, {3, "_ _ _ _ 3 _ _ _ _"}, {4, "_ _ _ _ 3 _ _ _ _"}},
         nullptr,
         {{21, 1, 3, 0}, {22, 1, 3, 4}, {23, 1, 3, 0}, {31, 1, 3, 0}, {40, 1, 3, 0}}},
        {"cross: range bomb at the middle",
         {{3, "_ _ _ _ 3 _ _ _ _"}, {4, "_ _ _ 3 3 3 _ _ _"}, {5, "_ _ _ _ 3 _ _ _ _"}},
         nullptr,
         {{31, 1, 3, 0}, {39, 1, 3, 0}, {40, 1, 3, 4}, {41, 1, 3, 0}, {49, 1, 3, 0}}},
        {"a five wins over a crossing; the vertical rest is its own group",
         {{3, "_ _ _ _ 4 _ _ _ _"}, {4, "_ _ 4 4 4 4 4 _ _"}, {5, "_ _ _ _ 4 _ _ _ _"}},
         nullptr,
         {{31, 2, 1, 0},
          {38, 1, 4, 0},
          {39, 1, 4, 0},
          {40, 1, 4, 5},
          {41, 1, 4, 0},
          {42, 1, 4, 0},
          {49, 2, 1, 0}}},
        {"a piece still falling into the column above holds the vertical line back",
         {{3, "_ _ _ _ 5 _ _ _ _"}, {4, "_ _ _ _ 5 _ _ _ _"}, {5, "_ _ _ _ 5 _ _ _ _"}},
         [](MapBoard* b) { b->getGrids()[22]->occupied = true; },
         {}},
        {"... also behind a piece of the same kind",
         {{2, "_ _ _ _ 5 _ _ _ _"}, {3, "_ _ _ _ 5 _ _ _ _"}, {4, "_ _ _ _ 5 _ _ _ _"}},
         [](MapBoard* b) { b->getGrids()[13]->occupied = true; },
         {}},
        {"... but not behind a piece of another kind",
         {{2, "_ _ _ _ 6 _ _ _ _"},
          {3, "_ _ _ _ 5 _ _ _ _"},
          {4, "_ _ _ _ 5 _ _ _ _"},
          {5, "_ _ _ _ 5 _ _ _ _"}},
         [](MapBoard* b) { b->getGrids()[13]->occupied = true; },
         {{31, 1, 1, 0}, {40, 1, 1, 0}, {49, 1, 1, 0}}},
        {"armed piece neither starts nor extends",
         {{4, "_ _ 1 1 1 _ _ _ _"}},
         [](MapBoard* b) { b->getGrids()[40]->item->active = true; },
         {}},
        {"colour bomb, locked piece, walker and trap never match",
         {{0, "1+5 1 1 _ 2L 2 2 _ _"}, {1, "W 3 3 _ T 4 4 _ _"}},
         nullptr,
         {}},
        {"pieces under cobweb and own shell still match",
         {{4, "_ _ 1c 1S 1s _ _ _ _"}},
         nullptr,
         {{38, 1, 1, 0}, {39, 1, 1, 0}, {40, 1, 1, 0}}},
    };
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new board for each case keeps swap cells, armed pieces and occupied flags set by one
        // prepare step out of the next case.
        BoardHarness h;
        Level level;
        level.rows = std::vector<std::string>(9, "_ _ _ _ _ _ _ _ _");
        for (const auto& [r, row] : c.rows)
            level.rows[size_t(r)] = row;
        MapBoard* b = h.build(level, false);
        // This has to run between building and scanning: the swap cells and the flags must be set
        // on a finished board, and the scan reads them when it places powers and holds lines back.
        if (c.prepare) c.prepare(b);
        b->createClearData();
        for (int i = 0; i < 81; ++i) {
            // Cells without an entry in marks are expected to be all zero. The loop thus also
            // catches marks the scan leaves where none belong, such as on the sixth cell of a line
            // of six.
            Mark expected{i, 0, 0, 0};
            for (const Mark& m : c.marks)
                if (m.cell == i) expected = m;
            const MapGrid* g = b->getGrids()[i];
            EXPECT_EQ(g->clearGroup, expected.group) << "cell " << i;
            EXPECT_EQ(g->clearShape, expected.shape) << "cell " << i;
            EXPECT_EQ(g->createBuff, expected.createBuff) << "cell " << i;
        }
        // The quick yes-or-no check must agree with the full scan: it is true exactly when the
        // case lists marks.
        EXPECT_EQ(b->haveClearableGrids(), !c.marks.empty());
    }
}

// The bots judge a swap by the board's preview. It must see what the scan sees after the real
// exchange (a four's power on the swapped cell, lines on both sides, a swap that makes nothing,
// pieces that never match), and leave the board's own marks as they were.
TEST(MatchScan, SwapPreviewSeesWhatTheScanSeesAfterTheSwap) {
    // from and to are neighbouring cells whose pieces change places; whether the swap makes a line
    // is left to the comparison with the real scan.
    struct PreviewCase {
        const char* name;
        std::vector<std::pair<int, const char*>> rows;
        int from, to;
    };
    // In the first case cell 30 holds a 1 and cell 39 a 2. After the exchange 37, 38 and 39 are
    // all 1, a line of three. In the vertical case the 3 from cell 31 moves into 30 and joins 12,
    // 21, 39 and 48 to a five.
    const PreviewCase cases[] = {
        {"a line of three", {{3, "_ _ _ 1 _ _ _ _ _"}, {4, "_ 1 1 2 _ _ _ _ _"}}, 30, 39},
        {"a four: the power where the piece arrives",
         {{3, "_ _ _ 1 _ _ _ _ _"}, {4, "_ 1 1 2 1 _ _ _ _"}},
         30,
         39},
        {"lines on both sides of the swap", {{3, "_ 2 2 1 _ _ _ _ _"}, {4, "_ 1 1 2 _ _ _ _ _"}}, 30, 39},
        {"a vertical five into a colour bomb",
         {{1, "_ _ _ 3 _ _ _ _ _"},
          {2, "_ _ _ 3 _ _ _ _ _"},
          {3, "_ _ _ 4 3 _ _ _ _"},
          {4, "_ _ _ 3 _ _ _ _ _"},
          {5, "_ _ _ 3 _ _ _ _ _"}},
         31,
         30},
        {"a swap that makes nothing", {{4, "_ 1 2 _ _ _ _ _ _"}}, 37, 38},
        {"a locked piece does not complete the line",
         {{3, "_ _ _ 1 _ _ _ _ _"}, {4, "_ 1L 1 2 _ _ _ _ _"}},
         30,
         39},
        {"a line already on the board stays in the preview",
         {{0, "4 4 4 _ _ _ _ _ _"}, {4, "_ 1 2 _ _ _ _ _ _"}},
         37,
         38},
    };
    for (const PreviewCase& c : cases) {
        SCOPED_TRACE(c.name);
        BoardHarness h;
        MapBoard* b = h.build(picture(c.rows), false);
        // Scans once before the preview so that the board has marks of its own to lose. In the
        // last case they are not all zero, because the three 4s in row 0 are a line already.
        b->createClearData();
        // Packs the three marks of a cell into one number, a digit for each: group 1, shape 2 and
        // power 2 give 122. One comparison per cell is then enough to see a change in any of them.
        int before[81];
        for (int i = 0; i < 81; ++i)
            before[i] = b->getGrids()[i]->clearGroup * 100 + b->getGrids()[i]->clearShape * 10 +
                        b->getGrids()[i]->createBuff;
        const MapBoard::ClearMarks preview = b->previewSwap(c.from, c.to);
        for (int i = 0; i < 81; ++i)
            EXPECT_EQ(b->getGrids()[i]->clearGroup * 100 + b->getGrids()[i]->clearShape * 10 +
                          b->getGrids()[i]->createBuff,
                      before[i])
                << "the preview changed the marks of cell " << i;
        // The scan after the pieces really are exchanged, the swap's cells known to it.
        std::swap(b->getGrids()[c.from]->item, b->getGrids()[c.to]->item);
        // The scan looks at these two cells to place the power of a four, so they must be set
        // before it runs. The preview was given the same cells as arguments, in the same order.
        BoardAccess::swapGrid(b)[0] = c.from;
        BoardAccess::swapGrid(b)[1] = c.to;
        b->createClearData();
        // The number of groups is compared as well as the cells, since both sides must number
        // their groups alike for the group values below to match.
        EXPECT_EQ(preview.groupCnt, b->getClearGroupCnt());
        for (int i = 0; i < 81; ++i) {
            const MapGrid* g = b->getGrids()[i];
            EXPECT_EQ(preview.group[i], g->clearGroup) << "cell " << i;
            EXPECT_EQ(preview.shape[i], g->clearShape) << "cell " << i;
            EXPECT_EQ(preview.createBuff[i], g->createBuff) << "cell " << i;
        }
        // The exchange above touched only the item pointers of the two cells, while a piece also
        // keeps the cell it stands on in its grid field. Putting the pieces back makes both agree
        // again before the harness goes away.
        std::swap(b->getGrids()[c.from]->item, b->getGrids()[c.to]->item);
    }
    BoardHarness h;
    MapBoard* b = h.build(picture({{4, "_ 1 1 2 _ _ _ _ _"}}), false);
    // One call has a bad first cell, the other a bad second cell, one past the end. Each must
    // return a preview without groups and not read outside the board.
    EXPECT_EQ(b->previewSwap(-1, 39).groupCnt, 0) << "a cell outside the board";
    EXPECT_EQ(b->previewSwap(38, 81).groupCnt, 0) << "a cell outside the board";
}
