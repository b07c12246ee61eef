// What the checker calls invalid or unplayable, on small levels made here.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data/LevelCheck.h"
#include "data/SysMapGrid.h"

namespace {

// A sound level: 9 x 9 normal cells, fill entries on the top row, score goal.
LevelWords soundLevel() {
    // Words not set below stay zero. The cases rely on this layout: word 0 is the goal, 1 its
    // amount, 4 and 5 the limit's kind and size, 7 onwards the colour weights, 13 to 15 the star
    // scores, 16 the random power and 19 onwards the cells.
    LevelWords w{};
    w[0] = 1;
    w[1] = 3000;
    w[4] = 1;
    w[5] = 25;
    // Fills words 7 to 11, colour slots 1 to 5. Slot 6 keeps weight 0, which the case about a
    // colour that never comes depends on.
    for (int i = 0; i < 5; ++i)
        w[static_cast<size_t>(7 + i)] = 10;
    // The one-star score equals the goal in word 1, so reaching the goal earns a star; lowering
    // word 1 to 1000 is what brings the warning in the table below.
    w[13] = 3000;
    w[14] = 15000;
    w[15] = 30000;
    // Cells are stored row by row, so an index is row * 9 + column: 18 is r2c0 and 40 is r4c4, the
    // centre.
    for (int i = 0; i < 81; ++i) {
        SysMapGrid g;
        g.isExist = true;
        g.linkValue = SysMapGrid::kNoLink;
        g.fillEntry = i < 9;
        w[static_cast<size_t>(19 + i)] = static_cast<int32_t>(g.encode());
    }
    return w;
}

// Unpacks one cell, lets change alter it and packs it back, so fields that change leaves alone
// keep their values. The index counts cells from 0 to 80; the offset of 19 words is added here.
void edit(LevelWords& w, int index, const std::function<void(SysMapGrid&)>& change) {
    SysMapGrid g;
    g.decode(static_cast<uint32_t>(w[static_cast<size_t>(19 + index)]));
    change(g);
    w[static_cast<size_t>(19 + index)] = static_cast<int32_t>(g.encode());
}

// A road from an entry at r2c0 along row 2 to an exit at r2c8, walker goal.
void addRoad(LevelWords& w) {
    // Goal 5 asks for walkers, here one of them.
    w[0] = 5;
    w[1] = 1;
    // Cells 18 to 26 are the nine columns of row 2.
    for (int c = 0; c < 9; ++c)
        edit(w, 18 + c, [c](SysMapGrid& g) {
            g.gridType = c == 0   ? SysMapGrid::kGridRoadEntry
                         : c == 8 ? SysMapGrid::kGridRoadExit
                                  : SysMapGrid::kGridRoad;
            // On a road cell linkValue is a direction, not a portal's target. Here 4 leads one
            // column to the right, and the exit leads nowhere.
            g.linkValue = c == 8 ? SysMapGrid::kNoLink : 4;
        });
}

// Gives one line per issue and an empty string for none, so comparing with "" also prints the
// unexpected issues when it fails.
std::string describe(const std::vector<LevelIssue>& issues) {
    std::string s;
    for (const LevelIssue& i : issues)
        s += LevelCheck::format(i) + "\n";
    return s;
}

TEST(LevelCheck, ASoundLevelHasNoIssues) {
    LevelWords w = soundLevel();
    EXPECT_EQ(describe(LevelCheck::check(w)), "");
    // The second check covers the walker goal, so the road cases below start from a level known to
    // raise no issue.
    addRoad(w);
    EXPECT_EQ(describe(LevelCheck::check(w)), "");
}

TEST(LevelCheck, ReportsWhatIsInvalidOrUnplayable) {
    struct Case {
        const char* why;
        // Applied to a fresh sound level, so the change is the only reason for an issue.
        std::function<void(LevelWords&)> change;
        // A fragment to look for within the issue's text, so the wording around it may change.
        const char* message;
        // True for an error, false for a warning; a warning case must raise no error at all.
        bool error;
    };
    const Case cases[] = {
        {"unknown goal", [](LevelWords& w) { w[0] = 6; }, "goal 6", true},
        {"limit of nothing", [](LevelWords& w) { w[5] = 0; }, "lost at once", true},
        {"unknown limit kind", [](LevelWords& w) { w[4] = 3; }, "limit kind 3", true},
        {"two colours cannot fill a board", [](LevelWords& w) { w[9] = w[10] = w[11] = 0; }, "only 2 colours",
         true},
        {"stars must rise", [](LevelWords& w) { w[14] = 3000; }, "must rise", true},
        {"one colour outweighing the rest keeps the board clearing", [](LevelWords& w) { w[7] = 100000000; },
         "outweighs the other colours", false},
        {"random power with no meaning", [](LevelWords& w) { w[16] = 13 * 1000 + 50; },
         "power 13 means nothing", true},
        {"random bombs are allowed but flagged", [](LevelWords& w) { w[16] = 4 * 1000 + 50; },
         "made by matches", false},
        {"score goal under the one-star score", [](LevelWords& w) { w[1] = 1000; }, "may earn no star",
         false},
        {"unknown cell kind", [](LevelWords& w) { edit(w, 40, [](SysMapGrid& g) { g.gridType = 6; }); },
         "unknown cell kind 6", true},
        {"item kinds 11-14", [](LevelWords& w) { edit(w, 40, [](SysMapGrid& g) { g.itemId = 12; }); },
         "item kind 12 does not exist", true},
        {"power with no meaning", [](LevelWords& w) { edit(w, 40, [](SysMapGrid& g) { g.itemBuff = 20; }); },
         "power 20 means nothing", true},
        {"portal to nowhere", [](LevelWords& w) { edit(w, 40, [](SysMapGrid& g) { g.linkValue = 100; }); },
         "does not exist", true},
        {"portal to a hole",
         [](LevelWords& w) {
             // Decoding zero turns the cell into a hole, the way every hole in these tests is
             // made.
             edit(w, 50, [](SysMapGrid& g) { g.decode(0); });
             edit(w, 40, [](SysMapGrid& g) { g.linkValue = 50; });
         },
         "a hole", true},
        {"portal into a volcano",
         [](LevelWords& w) {
             // The item is set along with the kind so that only the portal is at fault; changing
             // the kind alone is the error of the "volcano with a piece" case.
             edit(w, 50, [](SysMapGrid& g) { g.gridType = SysMapGrid::kGridVolcano, g.itemId = 15; });
             edit(w, 40, [](SysMapGrid& g) { g.linkValue = 50; });
         },
         "takes no piece", true},
        {"portal into itself", [](LevelWords& w) { edit(w, 40, [](SysMapGrid& g) { g.linkValue = 40; }); },
         "into itself", true},
        {"two portals into one cell",
         [](LevelWords& w) {
             edit(w, 40, [](SysMapGrid& g) { g.linkValue = 60; });
             edit(w, 41, [](SysMapGrid& g) { g.linkValue = 60; });
         },
         "second portal", true},
        {"volcano with a piece", [](LevelWords& w) { edit(w, 40, [](SysMapGrid& g) { g.gridType = 4; }); },
         "holds no piece", true},
        {"walker away from the entry",
         [](LevelWords& w) { edit(w, 40, [](SysMapGrid& g) { g.itemId = 10; }); }, "never moves", true},
        {"no fill entry",
         [](LevelWords& w) {
             // soundLevel() puts fill entries only on cells 0 to 8, so clearing these leaves none.
             for (int i = 0; i < 9; ++i)
                 edit(w, i, [](SysMapGrid& g) { g.fillEntry = false; });
         },
         "no fill entry", true},
        {"cells under a wall of volcanoes are never refilled",
         [](LevelWords& w) {
             // Cells 36 to 44 are row 4. Rows 5 to 8 below it hold 4 * 9 = 36 cells, the number in
             // the message.
             for (int i = 36; i < 45; ++i)
                 edit(w, i, [](SysMapGrid& g) { g.gridType = 4, g.itemId = 15; });
         },
         "36 cells are never refilled", false},
        {"placed pieces in a line",
         [](LevelWords& w) {
             // Cells 40 to 42 are side by side in row 4 and hold the same piece.
             for (int i = 40; i < 43; ++i)
                 edit(w, i, [](SysMapGrid& g) { g.itemId = 3; });
         },
         "make a line across", false},
        {"shell goal without shells", [](LevelWords& w) { w[0] = 2, w[1] = 0; }, "without any shell", true},
        {"collect a colour that never comes", [](LevelWords& w) { w[0] = 3, w[1] = 6 * 10000 + 10; },
         "colour slot 6 has weight 0", true},
        {"collect drop-out pieces", [](LevelWords& w) { w[0] = 3, w[1] = 7 * 10000 + 3; }, "never be cleared",
         true},
        {"collect more traps than can appear",
         [](LevelWords& w) {
             // A target packs kind and amount as kind * 10000 + amount, so 90003 asks for three of
             // kind 9, and the edit below places just one.
             w[0] = 3, w[1] = 9 * 10000 + 3;
             edit(w, 40, [](SysMapGrid& g) { g.itemId = 9; });
         },
         "3 traps needed, only 1", true},
        {"collect without targets", [](LevelWords& w) { w[0] = 3, w[1] = 0; }, "without any target", true},
        {"drop-outs without an exit", [](LevelWords& w) { w[0] = 4, w[1] = 5, w[2] = 7 * 10000 + 2; },
         "without an exit cell", true},
        {"drop-out exit nothing reaches",
         [](LevelWords& w) {
             w[0] = 4, w[1] = 5, w[2] = 7 * 10000 + 2;
             // Cells 63 to 71 fill row 7 with volcanoes, cutting the only exit, cell 76 at r8c4,
             // off from the pieces above.
             for (int i = 63; i < 72; ++i)
                 edit(w, i, [](SysMapGrid& g) { g.gridType = 4, g.itemId = 15; });
             edit(w, 76, [](SysMapGrid& g) { g.itemExit = true; });
         },
         "no exit cell can be reached", true},
        {"drop-out piece stuck above a hole",
         [](LevelWords& w) {
             w[0] = 4, w[1] = 5, w[2] = 7 * 10000 + 2;
             for (int i = 72; i < 81; ++i)
                 edit(w, i, [](SysMapGrid& g) { g.itemExit = true; });
             // The hole at r8c0 leaves column 0 ending above it without an exit. The other columns
             // keep theirs, so this is only a warning.
             edit(w, 72, [](SysMapGrid& g) { g.decode(0); });
         },
         "no way down and no exit", false},
        {"drop-out target that is a colour", [](LevelWords& w) { w[0] = 4, w[1] = 5, w[2] = 2 * 10000 + 2; },
         "not a drop-out piece", true},
        {"walkers without a road", [](LevelWords& w) { w[0] = 5, w[1] = 1; }, "without a road entry", true},
        {"road without an exit",
         [](LevelWords& w) {
             addRoad(w);
             // Turns the exit at r2c8 into plain road that leads back to r2c7, which in turn leads
             // here again.
             edit(w, 26, [](SysMapGrid& g) { g.gridType = SysMapGrid::kGridRoad, g.linkValue = 8; });
         },
         "in a loop", true},
        {"road off the board",
         [](LevelWords& w) {
             addRoad(w);
             // Cell 25, r2c7, no longer leads to the exit beside it but to a cell that is not
             // road.
             edit(w, 25, [](SysMapGrid& g) { g.linkValue = 3; });
         },
         "not a road cell", true},
        {"road into a hole",
         [](LevelWords& w) {
             addRoad(w);
             edit(w, 20, [](SysMapGrid& g) { g.decode(0); });
         },
         "into a hole", true},
        // The game gives such a level up when it builds the board; the tool says so first.
        {"every piece placed and no swap lines three up",
         [](LevelWords& w) {
             // The pattern is (column + 2 * row) % 3 + 1: row 0 runs 1 2 3, row 1 runs 3 1 2 and
             // row 2 runs 2 3 1, each repeated across. With all 81 pieces fixed, nothing is left
             // to chance at the start.
             for (int i = 0; i < 81; ++i)
                 edit(w, i, [i](SysMapGrid& g) { g.itemId = (i % 9 + 2 * (i / 9)) % 3 + 1; });
         },
         "no swap can make a line at the start", true},
        {"no two cells side by side: nothing can be swapped",
         [](LevelWords& w) {
             // Makes holes where row + column is odd, like the dark squares of a chessboard, so no
             // two of the 41 remaining cells share a side.
             for (int i = 0; i < 81; ++i)
                 if ((i % 9 + i / 9) % 2) edit(w, i, [](SysMapGrid& g) { g.decode(0); });
         },
         "no swap can make a line at the start", true},
        {"road direction out of range",
         [](LevelWords& w) {
             addRoad(w);
             // Cell 19 is the first road cell after the entry; 0 is not a direction.
             edit(w, 19, [](SysMapGrid& g) { g.linkValue = 0; });
         },
         "road direction 0", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        LevelWords w = soundLevel();
        c.change(w);
        std::vector<LevelIssue> issues = LevelCheck::check(w);
        bool found = false;
        // Text and severity have to match on the same issue; the right words reported as the wrong
        // kind do not count.
        for (const LevelIssue& i : issues)
            found = found || (i.text.find(c.message) != std::string::npos && i.error == c.error);
        EXPECT_TRUE(found) << "expected " << (c.error ? "error" : "warning") << " \"" << c.message
                           << "\", got:\n"
                           << describe(issues);
        // Holds for the list as a whole: a warning case fails if its change also causes an error,
        // while an error case may bring other issues with it.
        EXPECT_EQ(LevelCheck::hasErrors(issues), c.error) << describe(issues);
    }
}

TEST(LevelCheck, FollowsPortalsAndDiagonalSlidesWhenFindingFedCells) {
    LevelWords w = soundLevel();
    // A wall of holes across row 4; the lower half is fed only through a portal at r3c4.
    for (int i = 36; i < 45; ++i)
        edit(w, i, [](SysMapGrid& g) { g.decode(0); });
    std::vector<bool> fed = LevelCheck::fedCells(w);
    // Cell 27 is r3c0, above the wall; cell 45 is r5c0, just below it.
    EXPECT_TRUE(fed[27]);
    EXPECT_FALSE(fed[45]);
    // Links r3c4 to r5c4, past the hole between them. The earlier result is not updated, so the
    // fed cells are worked out again.
    edit(w, 31, [](SysMapGrid& g) { g.linkValue = 49; });
    fed = LevelCheck::fedCells(w);
    EXPECT_TRUE(fed[49]) << "the portal target";
    EXPECT_TRUE(fed[57]) << "straight below it";
    EXPECT_TRUE(fed[75]) << "a diagonal slide further down";
    // The portal lands at r5c4 and pieces do not move sideways within a row, so the rest of row 5
    // stays unfed.
    EXPECT_FALSE(fed[45]) << "the row under the holes is reached only where a portal leads";
    // From column 4 in row 5 the fed cells widen to columns 3 to 5 in row 6 and 2 to 6 in row 7.
    // Cell 69 is r7c6, on that edge, and cell 71 is r7c8, beyond it.
    EXPECT_TRUE(fed[69]) << "slides spread one column further each row";
    EXPECT_FALSE(fed[71]);
}

} // namespace
