// The level source format: compiling, writing back, and the messages for broken sources.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "data/LevelSource.h"
#include "data/SysMapGrid.h"

namespace {

// Cells count row by row, so r3c4, the volcano V, is index 3 * 9 + 4 = 31. The checks below rest
// on these places: row 5 is all holes (45 to 53), Ev at 63 is a road entry, X at 74 a road exit
// and ox at 78 the drop-out exit.
const char* kBoard = R"(
cells:
  of of of of of of of of of
  o  o  o  o  o  o  o  o  o
  o  o  o  o  o  o  o  o  o
  o  o  o  o  V  o  o  o  o
  o  o  o  o  o  o  o  o  o
  .  .  .  .  .  .  .  .  .
  o  o  o  o  o  o  o  o  o
  Ev Rv o  o  o  o  o  o  o
  R> R9 X  o  o  o  ox o  o
)";

// The header comes first, so line numbers in error messages count from its first line. `extra`
// lands after the cells layer and may hold portals and further layers.
std::string level(const std::string& header, const std::string& extra = "") {
    return header + "\n" + kBoard + extra;
}

const std::string kHeader = "goal collect 2:15 trap:4\nlimit moves 20\ncolours 10 10 10 10 0 0\n"
                            "stars 500 4000 9000\npowers countdown9:20 totrap:5\n";

// Decodes the word of cell `index`, 0 to 80. The cell words follow 19 header words, so r4c0, index
// 36, is word 55.
SysMapGrid cell(const LevelWords& w, int index) {
    SysMapGrid g;
    g.decode(static_cast<uint32_t>(w[static_cast<size_t>(19 + index)]));
    return g;
}

TEST(LevelSource, CompilesHeaderLinesAndLayers) {
    const std::string layers = R"(
portal r4c0 r6c0
pieces:
  1  2  3  4  d1 d2 t  w  -
  .  .  .  .  .  .  .  .  .
  .  .  .  .  -  .  .  .  .
  .  .  .  .  -  .  .  .  .
  2L 3S .  .  .  .  .  .  1LS
  .  .  .  .  .  .  .  .  .
  .  .  .  .  .  .  .  .  .
  w  .  .  .  .  .  .  .  .
  .  .  -  .  .  .  .  .  .
powers:
  -  |  B  b  *  +  m5 m10 c5
  c9 ?  ~  T  .  .  .  .  12
  .  .  .  .  .  .  .  .  .
  .  .  .  .  .  .  .  .  .
  .  .  .  .  .  .  .  .  .
  .  .  .  .  .  .  .  .  .
  .  .  .  .  .  .  .  .  .
  .  .  .  .  .  .  .  .  .
  .  .  .  .  .  .  .  .  .
shells:
  3 2 1 . . . . . .
  . . . . . . . . .
  . . . . . . . . .
  . . . . . . . . .
  . . . . . . . . .
  . . . . . . . . .
  . . . . . . . . .
  . . . . . . . . .
  . . . . . . . . .
blocks:
  7 . . . . . . . .
  . . . . . . . . .
  . . . . . . . . .
  . . . . . . . . .
  . . . . . . . . .
  . . . . . . . . .
  . . . . . . . . .
  . . . . . . . . .
  . . . . . . . . .
covers:
  w s p ws wsp . . . .
  . . . . . . . . .
  . . . . . . . . .
  . . . . . . . . .
  . . . . . . . . .
  . . . . . . . . .
  . . . . . . . . .
  . . . . . . . . .
  . . . . . . . . .
)";
    LevelWords w;
    std::vector<std::string> errors;
    // errors[0] is read only when the assertion fails, so a refused source must leave at least one
    // message.
    ASSERT_TRUE(LevelSource::compile(level(kHeader, layers), w, errors)) << errors[0];

    EXPECT_EQ(w[0], 3);
    // A target packs as id * 10000 + count: 2:15 gives 20015, and trap:4 gives 90004 with id 9.
    EXPECT_EQ(w[1], 2 * 10000 + 15);
    EXPECT_EQ(w[2], 9 * 10000 + 4);
    EXPECT_EQ(w[3], 0);
    EXPECT_EQ(w[4], 1);
    EXPECT_EQ(w[5], 20);
    // The six colour weights fill w[7] to w[12], so w[10] is the fourth, 10, and w[11] the fifth,
    // 0. The star scores follow in w[13] to w[15].
    EXPECT_EQ(w[10], 10);
    EXPECT_EQ(w[11], 0);
    EXPECT_EQ(w[15], 9000);
    // A power packs as id * 1000 + weight: countdown9:20 gives 10020. A weight of 1000 would run
    // into the id, and such a source is refused further down.
    EXPECT_EQ(w[16], 10 * 1000 + 20);
    EXPECT_EQ(w[17], 15 * 1000 + 5);

    struct Case {
        const char* why;
        int index;
        int gridType, linkValue, itemId, itemBuff;
        bool fillEntry, itemExit;
    };
    // A portal's link is the index of its target, so r6c0 is 54. A road's link is a heading
    // instead, such as 6 for down and 3 for up-right, and 127 means no link.
    const Case cases[] = {
        {"fill entry, colour slot 1, row power", 0, 0, 127, 1, 1, true, false},
        {"drop-out 1 (a power token is written as given)", 4, 0, 127, 7, 5, true, false},
        {"walker kind, +10 moves token", 7, 0, 127, 10, 8, true, false},
        {"empty start, countdown 5 token", 8, 0, 127, 15, 9, true, false},
        {"countdown 9", 9, 0, 127, 0, 10, false, false},
        {"to-trap", 12, 0, 127, 0, 15, false, false},
        {"a number for a power without a name", 17, 0, 127, 0, 12, false, false},
        {"volcano", 31, 4, 127, 15, 0, false, false},
        {"portal from r4c0 to r6c0", 36, 0, 54, 2, 0, false, false},
        {"road entry heading down holds the walker", 63, 2, 6, 10, 0, false, false},
        {"road heading up-right", 73, 1, 3, 0, 0, false, false},
        {"road exit", 74, 3, 127, 15, 0, false, false},
        {"drop-out exit", 78, 0, 127, 0, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        SysMapGrid g = cell(w, c.index);
        EXPECT_TRUE(g.isExist);
        EXPECT_EQ(g.gridType, c.gridType);
        EXPECT_EQ(g.linkValue, c.linkValue);
        EXPECT_EQ(g.itemId, c.itemId);
        EXPECT_EQ(g.itemBuff, c.itemBuff);
        EXPECT_EQ(g.fillEntry, c.fillEntry);
        EXPECT_EQ(g.itemExit, c.itemExit);
    }
    // Comparing the raw word also catches bits left in other fields, which a look at isExist alone
    // would miss.
    EXPECT_EQ(w[19 + 45], 0) << "a hole is the word 0";
    EXPECT_TRUE(cell(w, 36).itemBlock);
    EXPECT_TRUE(cell(w, 37).itemShell);
    EXPECT_TRUE(cell(w, 44).itemBlock && cell(w, 44).itemShell);
    EXPECT_EQ(cell(w, 0).shellCnt, 3);
    EXPECT_EQ(cell(w, 0).blockCnt, 7);
    EXPECT_TRUE(cell(w, 0).cobweb);
    EXPECT_TRUE(cell(w, 1).spider && !cell(w, 1).cobweb);
    EXPECT_TRUE(cell(w, 4).cobweb && cell(w, 4).spider && cell(w, 4).pitch);
}

// Without a pieces layer the compiler chooses how each cell starts: random on a plain one, empty
// under a crate, on a volcano or at a road end.
TEST(LevelSource, WithoutAPiecesLayerCoveredCellsStartEmpty) {
    LevelWords w;
    std::vector<std::string> errors;
    std::string src = level(kHeader) + "blocks:\n  . 2 . . . . . . .\n";
    for (int i = 0; i < 8; ++i)
        src += "  . . . . . . . . .\n";
    ASSERT_TRUE(LevelSource::compile(src, w, errors)) << errors[0];
    EXPECT_EQ(cell(w, 0).itemId, SysMapGrid::kItemRandom);
    EXPECT_EQ(cell(w, 1).itemId, SysMapGrid::kItemEmpty) << "a crate fills its cell";
    EXPECT_EQ(cell(w, 31).itemId, SysMapGrid::kItemEmpty) << "a volcano holds no piece";
    EXPECT_EQ(cell(w, 63).itemId, SysMapGrid::kItemEmpty) << "road ends start empty";
}

TEST(LevelSource, TheDifficultyLineIsDescriptive) {
    LevelWords plain, marked;
    std::vector<std::string> errors;
    ASSERT_TRUE(LevelSource::compile(level(kHeader), plain, errors));
    for (const char* d : {"tutorial", "easy", "medium", "hard", "pinch", "breather"}) {
        SCOPED_TRACE(d);
        ASSERT_TRUE(
            LevelSource::compile(level(std::string("difficulty ") + d + "\n" + kHeader), marked, errors));
        EXPECT_EQ(marked, plain);
    }
}

// Each source must be refused with a message that holds the given fragment. Fragments with a line
// number also fix where the problem is reported.
TEST(LevelSource, BrokenSourcesNameTheLineAndTheProblem) {
    struct Case {
        const char* why;
        std::string source;
        const char* message;
    };
    const std::string h = kHeader;
    const Case cases[] = {
        {"unknown keyword", level("wibble 3\n" + h), "line 1: unknown line \"wibble\""},
        {"goal missing", level("limit moves 20\ncolours 1 1 1 0 0 0\nstars 1 2 3\n"), "missing \"goal\""},
        {"bad goal", level("goal fly 3\nlimit moves 20\ncolours 1 1 1 0 0 0\nstars 1 2 3\n"), "unknown goal"},
        {"bad target", level("goal collect 2x15\nlimit moves 20\ncolours 1 1 1 0 0 0\nstars 1 2 3\n"),
         "bad target \"2x15\""},
        {"drop-out goal without release",
         level("goal dropout d1:2\nlimit moves 20\ncolours 1 1 1 0 0 0\nstars 1 2 3\n"), "takes"},
        {"limit kind", level("goal shells\nlimit turns 20\ncolours 1 1 1 0 0 0\nstars 1 2 3\n"), "limit is"},
        {"colour count", level("goal shells\nlimit moves 20\ncolours 1 1 1\nstars 1 2 3\n"), "line 3"},
        {"power weight above 999", level(h + "powers row:1000\n"), "bad random power"},
        {"no cells layer", h, "missing \"cells:\""},
        {"short row", h + "cells:\n  o o o\n", "needs 9 cells, found 3"},
        {"too few rows", h + "cells:\n  o o o o o o o o o\n", "needs 9 rows"},
        {"bad cell token",
         [&] {
             // Replacing two characters with two keeps the row at nine tokens, so the token is at
             // fault and not the row's length.
             std::string s = level(h);
             return s.replace(s.find("Ev"), 2, "Eq");
         }(),
         "bad token \"Eq\""},
        {"piece on a hole",
         [&] {
             // Row 5 of kBoard is all holes, so the 3 at r5c0 has no cell to lie in.
             std::string s = level(h) + "pieces:\n";
             for (int r = 0; r < 9; ++r)
                 s += r == 5 ? "  3 . . . . . . . .\n" : "  . . . . . . . . .\n";
             return s;
         }(),
         "which is a hole"},
        {"portal from a road cell", level(h, "portal r8c0 r6c0\n"), "a road cell"},
        {"portal cell out of range", level(h, "portal r9c0 r6c0\n"), "portal takes two cells"},
        {"two portals from one cell", level(h, "portal r0c0 r1c1\nportal r0c0 r2c2\n"), "second portal"},
        {"layer twice", level(h) + kBoard, "given twice"},
        {"unknown difficulty", level("difficulty brutal\n" + h), "line 1: difficulty is one of"},
        {"difficulty without a word", level("difficulty\n" + h), "line 1: difficulty is one of"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        LevelWords w;
        std::vector<std::string> errors;
        EXPECT_FALSE(LevelSource::compile(c.source, w, errors));
        bool found = false;
        for (const std::string& e : errors)
            found = found || e.find(c.message) != std::string::npos;
        EXPECT_TRUE(found) << "expected \"" << c.message << "\", got "
                           << (errors.empty() ? "nothing" : errors[0]);
    }
}

// Any 100 words, valid or not, survive source text and back: level makers can open every file.
TEST(LevelSource, DecompiledTextCompilesToTheSameWords) {
    // The seed is fixed, so the same build draws the same words and a failing run can be repeated.
    std::mt19937 rng(20240611);
    // Takes one value of the list, each with the same chance. The list must not be empty: size() -
    // 1 would wrap round to a huge upper bound.
    auto pick = [&](std::initializer_list<uint32_t> values) {
        return *(values.begin() + std::uniform_int_distribution<size_t>(0, values.size() - 1)(rng));
    };
    for (int run = 0; run < 200; ++run) {
        SCOPED_TRACE(run);
        LevelWords w{};
        const bool wild = run % 3 == 0; // a third fully random, the rest mostly readable
        // Wild words use all 32 bits, so negative numbers and unknown kinds occur. The others
        // start as 0 to 49 and are partly replaced below.
        for (size_t i = 0; i < 19; ++i)
            w[i] = wild ? static_cast<int32_t>(rng()) : static_cast<int32_t>(rng() % 50);
        if (!wild) {
            w[0] = static_cast<int32_t>(1 + rng() % 5);
            // An id of 0, 1 or 2 times 10000 plus a count of 1 to 40, such as 20015.
            w[1] = static_cast<int32_t>(rng() % 3 * 10000 + rng() % 40 + 1);
            if (w[0] == 2) w[1] = 0;
            // Only goals 3 and 4 get a second and third target here. The second may be 0 while the
            // third is set, so a gap must survive too.
            w[2] = (w[0] == 3 || w[0] == 4) ? static_cast<int32_t>(pick({0, 70005, 20011, 90003})) : 0;
            w[3] = (w[0] == 3 || w[0] == 4) ? static_cast<int32_t>(pick({0, 80002, 10001})) : 0;
            w[4] = static_cast<int32_t>(1 + rng() % 2);
            w[6] = 0;
            // 15999 is power 15 with the largest weight, 999, and 12250 uses power 12, which has
            // no name. w[17] stays 0 while w[18] may be set, so a power must keep its place.
            w[16] = static_cast<int32_t>(pick({0, 7030, 12250, 15999, 13001}));
            w[17] = 0;
            w[18] = static_cast<int32_t>(pick({0, 9010}));
        }
        for (size_t i = 19; i < 100; ++i) {
            uint32_t word = rng();
            if (!wild) {
                // Decoding a random word first leaves random values in the fields not set below,
                // such as the counts and covers.
                SysMapGrid g;
                g.decode(word);
                g.isExist = rng() % 8 != 0;
                if (!g.isExist) {
                    // About one cell in eight becomes a hole. Decoding 0 clears its other fields
                    // too, since a hole is the word 0.
                    g.decode(0);
                } else {
                    g.gridType = static_cast<int>(rng() % 5);
                    // A road link is a heading from 1 to 8. On other cells three in four get no
                    // link, and the rest a portal to a cell from 0 to 80.
                    g.linkValue = g.isRoadLinked() ? static_cast<int>(1 + rng() % 8)
                                  : rng() % 4      ? SysMapGrid::kNoLink
                                                   : static_cast<int>(rng() % 81);
                    if (g.gridType == SysMapGrid::kGridRoadExit) g.linkValue = SysMapGrid::kNoLink;
                    g.itemId = static_cast<int>(pick({0, 1, 3, 6, 7, 8, 9, 10, 15}));
                    g.itemBuff = static_cast<int>(pick({0, 1, 5, 9, 12, 15}));
                }
                word = g.encode();
            }
            w[i] = static_cast<int32_t>(word);
        }
        std::string text = LevelSource::decompile(w);
        LevelWords back;
        std::vector<std::string> errors;
        ASSERT_TRUE(LevelSource::compile(text, back, errors)) << errors[0] << "\n" << text;
        ASSERT_EQ(back, w) << text;
        if (!wild) {
            // Wild runs are left out, since their header words need not fit any readable line.
            EXPECT_EQ(text.find("header"), std::string::npos) << "readable header expected:\n" << text;
        }
    }
}

TEST(LevelSource, BytesAreLittleEndianAndShortInputIsRefused) {
    LevelWords w{};
    // Four different bytes show any change of order. -2 is 0xFFFFFFFE, so its low byte FE comes
    // first, at 4 * 99 = 396.
    w[0] = 0x01020304;
    w[99] = -2;
    std::vector<uint8_t> bytes = LevelSource::toBytes(w);
    ASSERT_EQ(bytes.size(), 400u);
    EXPECT_EQ(bytes[0], 0x04);
    EXPECT_EQ(bytes[3], 0x01);
    EXPECT_EQ(bytes[396], 0xFE);
    EXPECT_EQ(bytes[399], 0xFF);
    LevelWords back{};
    ASSERT_TRUE(LevelSource::fromBytes(bytes, back));
    EXPECT_EQ(back, w);
    // 399 bytes leave the last word one byte short.
    bytes.pop_back();
    EXPECT_FALSE(LevelSource::fromBytes(bytes, back));
}

} // namespace
