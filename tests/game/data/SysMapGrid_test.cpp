// Cell words: the bit split and the repair of values no level may hold.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <random>
#include <tuple>

#include "data/SysMapGrid.h"

namespace {

// The decoded fields as one comparable value that prints readably.
struct Fields {
    bool isExist;
    int gridType;
    bool fillEntry, itemExit;
    int shellCnt, linkValue, itemId, itemBuff, blockCnt;
    bool cobweb, spider, pitch, itemBlock, itemShell;

    // Equality goes through this tuple, so a field left out here would no longer be compared.
    auto tie() const {
        return std::tie(isExist, gridType, fillEntry, itemExit, shellCnt, linkValue, itemId, itemBuff,
                        blockCnt, cobweb, spider, pitch, itemBlock, itemShell);
    }
    bool operator==(const Fields& o) const { return tie() == o.tie(); }
};

// GoogleTest finds this operator and prints mismatching cells field by field instead of as raw
// bytes.
std::ostream& operator<<(std::ostream& os, const Fields& f) {
    return os << "{exist " << f.isExist << " kind " << f.gridType << " fill " << f.fillEntry << " exit "
              << f.itemExit << " shells " << f.shellCnt << " link " << f.linkValue << " item " << f.itemId
              << " buff " << f.itemBuff << " blocks " << f.blockCnt << " cobweb " << f.cobweb << " spider "
              << f.spider << " pitch " << f.pitch << " locked " << f.itemBlock << " ownShell " << f.itemShell
              << "}";
}

Fields fieldsOf(const SysMapGrid& g) {
    // Filled by position: the order must follow the declarations in Fields, and two numbers
    // exchanged by mistake would still compile.
    return {g.isExist,  g.gridType, g.fillEntry, g.itemExit, g.shellCnt, g.linkValue, g.itemId,
            g.itemBuff, g.blockCnt, g.cobweb,    g.spider,   g.pitch,    g.itemBlock, g.itemShell};
}

Fields decoded(uint32_t word) {
    SysMapGrid g;
    g.decode(word);
    return fieldsOf(g);
}

// The cases pin the layout: bit 0 exists, 1-3 kind, 4 fill entry, 5 exit, 6-7 shells, 8-14 link,
// 15-18 item, 19-23 power, 24-26 blocks, 27 and 28 cobweb and spider, 29 pitch, 30 lock, 31 own
// shell. The road entry word is 1 + 4 + 16 + 1024 + 327680 = 328725, which decodes to kind 2, fill
// entry, link 4 and item 10.
TEST(SysMapGrid, DecodesEachFieldFromItsBits) {
    struct Case {
        const char* why;
        uint32_t word;
        Fields expected;
    };
    const Case cases[] = {
        {"zero is a hole with nothing in it",
         0u,
         {false, 0, false, false, 0, 0, 0, 0, 0, false, false, false, false, false}},
        {"bit 0 alone: a random piece whose link 0 is a portal to cell 0",
         1u,
         {true, 0, false, false, 0, 0, 0, 0, 0, false, false, false, false, false}},
        {"bits 0 and 31: the piece carries its own shell",
         0x80000001u,
         {true, 0, false, false, 0, 0, 0, 0, 0, false, false, false, false, true}},
        {"every field at its widest",
         0xFFFFFFFFu,
         {true, 7, true, true, 3, 127, 15, 31, 7, true, true, true, true, true}},
        {"road entry heading right, walker, fill entry",
         1u | (2u << 1) | (1u << 4) | (4u << 8) | (10u << 15),
         {true, 2, true, false, 0, 4, 10, 0, 0, false, false, false, false, false}},
        {"exit cell, two shells, no portal, slot 3 with a range bomb, five blocks, spider on cobweb",
         1u | (1u << 5) | (2u << 6) | (127u << 8) | (3u << 15) | (4u << 19) | (5u << 24) | (1u << 27) |
             (1u << 28),
         {true, 0, false, true, 2, 127, 3, 4, 5, true, true, false, false, false}},
        {"pitch and lock sit in bits 29 and 30",
         1u | (1u << 29) | (1u << 30),
         {true, 0, false, false, 0, 0, 0, 0, 0, false, false, true, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(decoded(c.word), c.expected);
        SysMapGrid* grid = SysMapGrid::create(c.word);
        EXPECT_EQ(fieldsOf(*grid), c.expected);
        EXPECT_EQ(grid->encode(), c.word) << "encode is the inverse of decode";
    }
    // create() leaves its grids to the autorelease pool; they are let go here, after their last
    // use.
    engine::AutoreleasePool::getInstance().clear();
}

// Every bit of a word belongs to one field: decoding and encoding again gives the word back, and
// a copy keeps every field.
TEST(SysMapGrid, RandomWordsSurviveDecodeEncodeAndCopy) {
    // A fixed seed gives the same 20000 words in each run, so a failing word can be met again.
    std::mt19937 rng(20261224);
    for (int i = 0; i < 20000; ++i) {
        const uint32_t word = uint32_t(rng());
        SysMapGrid g;
        g.decode(word);
        ASSERT_EQ(g.encode(), word) << std::hex << "word 0x" << word;
        SysMapGrid copy(g);
        ASSERT_EQ(fieldsOf(copy), fieldsOf(g)) << std::hex << "word 0x" << word;
        SysMapGrid assigned;
        assigned = g;
        ASSERT_EQ(assigned.encode(), word) << std::hex << "word 0x" << word;
        EXPECT_EQ(copy.getReferenceCount(), 1u) << "a copy has its own reference count";
    }
}

TEST(SysMapGrid, SanitizeReplacesWhatNoLevelMayHold) {
    // An existing plain cell with link 127, meaning no portal. With link 0 the word would carry a
    // portal to cell 0, so cases about other fields add their bits to this one, 32513, to keep the
    // link out of play.
    const uint32_t normal = 1u | (127u << 8);
    struct Case {
        const char* why;
        uint32_t word;
        uint32_t expected; // the word after repair
        bool reported;
    };
    // The link bits are judged by the cell's kind. On kind 0 they are a portal target, sound from
    // 0 to 80 or at 127; on kinds 1 and 2 a direction, where 9 becomes 0; on kind 3 they stay as
    // they are. Kinds 5 to 7 clear the whole word, fill entry included.
    const Case cases[] = {
        {"a sound word is left alone", normal | (3u << 15) | (9u << 19), normal | (3u << 15) | (9u << 19),
         false},
        {"portal targets 0 and 80 are real cells", 1u | (80u << 8), 1u | (80u << 8), false},
        {"portal target 81 leads nowhere", 1u | (81u << 8), normal, true},
        {"portal target 126 leads nowhere", 1u | (126u << 8), normal, true},
        {"item kinds 11-14 start the cell empty", normal | (12u << 15), normal | (15u << 15), true},
        {"power 13 means nothing", normal | (13u << 19), normal, true},
        {"power 31 means nothing", normal | (31u << 19), normal, true},
        {"power 15 turns the piece into a trap and is kept", normal | (15u << 19), normal | (15u << 19),
         false},
        {"road direction 9 is no direction", 1u | (1u << 1) | (9u << 8), 1u | (1u << 1), true},
        {"road entry direction 127 is no direction", 1u | (2u << 1) | (127u << 8), 1u | (2u << 1), true},
        {"a road exit's link is never read", 1u | (3u << 1) | (100u << 8), 1u | (3u << 1) | (100u << 8),
         false},
        {"cell kinds 5-7 make a hole", normal | (5u << 1) | (1u << 4), 0u, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        SysMapGrid g;
        g.decode(c.word);
        // sanitize() repairs the grid in place and returns a text about what it found, empty for a
        // sound word. The 40 is the cell number that text must name.
        std::string problems = g.sanitize(40);
        EXPECT_EQ(g.encode(), c.expected);
        EXPECT_EQ(!problems.empty(), c.reported) << problems;
        EXPECT_EQ(problems.find("cell 40") != std::string::npos, c.reported) << problems;
    }
}

} // namespace
