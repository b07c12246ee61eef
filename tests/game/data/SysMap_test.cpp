// The level record: decoding level bytes, the derived fields, and refusing broken files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "board/Random.h"
#include "data/SysMap.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace {

// Shared by the whole suite because the log sink is a plain function that takes only the text, so
// it cannot reach a fixture member. SetUp empties it, and a test clears it again midway when it
// must look only at the lines that follow.
std::vector<std::string> g_logLines;
void captureLog(const char* line) {
    g_logLines.emplace_back(line);
}

// A level made in the test: 100 words, all cells normal with no portal unless set.
struct Level {
    // Word order as the tests use it: 0 goal, 1 to 3 target values, 4 limit kind, 5 limit, 6
    // reserved, 7 to 12 colour weights, 13 to 15 star scores, 16 to 18 random powers, then the 81
    // cells from word 19.
    int32_t words[SysMap::kWordCount] = {};
    Level() {
        words[0] = 1;
        words[1] = 1000;
        words[4] = 1;
        words[5] = 20;
        for (int i = 0; i < 6; ++i)
            words[7 + i] = 1;
        // Bit 0 makes the cell exist, and the link field from bit 8 holds 127 for no portal. Left
        // at 0, the link would be a cell number.
        for (int i = 0; i < SysMap::kGridCount; ++i)
            words[SysMap::kHeaderWords + i] = 1 | (127 << 8);
    }
    // Writes the low byte first by shifting, so the result does not depend on the host's byte
    // order: 1000 is 0x3E8 and becomes E8 03 00 00. The cast to unsigned keeps the shifts well
    // defined for negative words.
    std::vector<uint8_t> bytes() const {
        std::vector<uint8_t> out;
        for (int32_t w : words) {
            auto u = static_cast<uint32_t>(w);
            for (int b = 0; b < 4; ++b)
                out.push_back(static_cast<uint8_t>(u >> (8 * b)));
        }
        return out;
    }
};

class SysMapTest : public ::testing::Test {
  protected:
    void SetUp() override {
        g_logLines.clear();
        engine::setLogSink(captureLog);
        // A fixed seed makes the colour permutations, and so the results of these tests, the same
        // on every run.
        seedRand48(12345);
    }
    void TearDown() override {
        engine::setLogSink(nullptr);
        // The tests never release the records they get. The pool is emptied only here, once the
        // test body is done with its pointers.
        engine::AutoreleasePool::getInstance().clear();
    }
    // Both parts must stand in the same log line; a path in one message and a size in another do
    // not count.
    static bool logHas(const std::string& a, const std::string& b) {
        return std::any_of(g_logLines.begin(), g_logLines.end(), [&](const std::string& l) {
            return l.find(a) != std::string::npos && l.find(b) != std::string::npos;
        });
    }
};

TEST_F(SysMapTest, CopiesHeaderAndCellWordsAndSplitsRandomPowers) {
    Level level;
    // A different number in each header word makes a field read from the wrong place show up:
    // starScore[2] must come from word 15, which holds 115.
    for (int i = 0; i < 16; ++i)
        level.words[i] = 100 + i;
    // Power times 1000 plus weight: 4150 splits into 4150 / 1000 = 4 and 4150 % 1000 = 150.
    level.words[16] = 4 * 1000 + 150;
    level.words[17] = 999;   // power 0 with weight 999
    level.words[18] = -4150; // signed division: power -4, weight -150
    level.words[19] = 0;
    // The last cell word with its top bit set: it must arrive bit for bit, negative as a signed
    // number.
    level.words[99] = static_cast<int32_t>(0x80000001u);
    level.words[0] = 2;
    SysMap* map = SysMap::createFromData(7, level.bytes());
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->mapId, 7);
    EXPECT_EQ(map->targetType, 2);
    EXPECT_EQ(map->targetValue, 101);
    EXPECT_EQ(map->targetValue3, 103);
    EXPECT_EQ(map->limitValue, 105);
    EXPECT_EQ(map->reserved, 106);
    EXPECT_EQ(map->itemWeight[0], 107);
    EXPECT_EQ(map->itemWeight[5], 112);
    EXPECT_EQ(map->starScore[2], 115);
    EXPECT_EQ(map->randBuff[0], 4);
    EXPECT_EQ(map->randBuffWeight[0], 150);
    EXPECT_EQ(map->randBuff[1], 0);
    EXPECT_EQ(map->randBuffWeight[1], 999);
    EXPECT_EQ(map->randBuff[2], -4);
    EXPECT_EQ(map->randBuffWeight[2], -150);
    EXPECT_EQ(map->gridData[0], 0);
    EXPECT_EQ(map->gridData[80], static_cast<int32_t>(0x80000001u));
    EXPECT_TRUE(logHas("size: 400,100", ""));
}

TEST_F(SysMapTest, WordsAreLittleEndianWhateverTheHost) {
    Level level;
    std::vector<uint8_t> bytes = level.bytes();
    // Lowest byte first this reads 0x12345678; the other order would give 0x78563412.
    const uint8_t word1[4] = {0x78, 0x56, 0x34, 0x12};
    std::copy(word1, word1 + 4, bytes.begin() + 4);
    // Four FF bytes must come out as -1, so the sign survives the assembly from bytes.
    std::fill(bytes.begin() + 8, bytes.begin() + 12, 0xFF);
    SysMap* map = SysMap::createFromData(1, bytes);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->targetValue, 0x12345678);
    EXPECT_EQ(map->targetValue2, -1);
}

TEST_F(SysMapTest, PermutationIsDrawnAnewForEveryRecord) {
    Level level;
    // Indexed by slot and then by colour. Colours count from 1, so column 0 stays unused.
    bool seen[6][7] = {};
    // With fair draws a given slot misses a given colour in all 300 runs with a chance of
    // (5/6)^300, about 2 in 10^24.
    for (int run = 0; run < 300; ++run) {
        SysMap* map = SysMap::createFromData(1, level.bytes());
        ASSERT_NE(map, nullptr);
        std::vector<int> ids(map->realItemId, map->realItemId + 6);
        std::sort(ids.begin(), ids.end());
        // Sorted, the ids must be exactly 1 to 6, so no colour is lost or doubled. It has to be an
        // ASSERT: a larger id would write past the end of seen below.
        ASSERT_EQ(ids, (std::vector<int>{1, 2, 3, 4, 5, 6}));
        for (int k = 0; k < 6; ++k)
            seen[k][map->realItemId[k]] = true;
    }
    for (int k = 0; k < 6; ++k)
        for (int c = 1; c <= 6; ++c)
            EXPECT_TRUE(seen[k][c]) << "slot " << k + 1 << " never showed colour " << c;

    // The same seed gives the same colours: replays stay exact.
    seedRand48(99);
    SysMap* a = SysMap::createFromData(1, level.bytes());
    // Creating the first record used up random numbers, so the generator must be seeded again
    // before the second.
    seedRand48(99);
    SysMap* b = SysMap::createFromData(1, level.bytes());
    EXPECT_TRUE(std::equal(a->realItemId, a->realItemId + 6, b->realItemId));
}

// Slots 1 to 6 read realItemId at slot - 1, zero and negative ids give 0, and ids from 7 up are
// fixed kinds that come back unchanged.
TEST_F(SysMapTest, GetRealItemIdMapsOnlyColourSlots) {
    SysMap* map = SysMap::createFromData(1, Level().bytes());
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getRealItemId(-3), 0);
    EXPECT_EQ(map->getRealItemId(0), 0);
    EXPECT_EQ(map->getRealItemId(1), map->realItemId[0]);
    EXPECT_EQ(map->getRealItemId(6), map->realItemId[5]);
    EXPECT_EQ(map->getRealItemId(7), 7);
    EXPECT_EQ(map->getRealItemId(9), 9);
}

TEST_F(SysMapTest, TargetsAndPropsFollowTheGoal) {
    struct Case {
        const char* why;
        int targetType, limitType;
        int32_t v1, v2, v3;
        int slot[3]; // expected item as a colour slot (mapped through the permutation), or a kind
        int cnt[3];
        int props[4];
    };
    // A target word is kind times 10000 plus count, so 20015 means 15 pieces of slot 2. The first
    // prop follows the limit type (2 for type 1, 1 for type 2) and the last follows the goal (5
    // for goals 2 and 4, otherwise 4). The score case puts 30004 in word 2 to show that its goal
    // does not read it as a target.
    const Case cases[] = {
        {"collect: three targets, slot 2 mapped, kind 7 kept",
         3,
         1,
         2 * 10000 + 15,
         7 * 10000 + 8,
         0,
         {2, 7, 0},
         {15, 8, 0},
         {2, 3, 6, 4}},
        {"drop-outs: word 1 is the release interval, targets from words 2 and 3",
         4,
         1,
         6,
         7 * 10000 + 2,
         8 * 10000 + 1,
         {7, 8, 0},
         {2, 1, 0},
         {2, 3, 6, 5}},
        {"score on seconds: no targets, line prop first",
         1,
         2,
         5000,
         3 * 10000 + 4,
         0,
         {0, 0, 0},
         {0, 0, 0},
         {1, 3, 6, 4}},
        {"shells: the clear prop replaces the swap prop", 2, 2, 0, 0, 0, {0, 0, 0}, {0, 0, 0}, {1, 3, 6, 5}},
        {"walkers: no targets", 5, 1, 2, 0, 0, {0, 0, 0}, {0, 0, 0}, {2, 3, 6, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Level level;
        level.words[0] = c.targetType;
        level.words[1] = c.v1;
        level.words[2] = c.v2;
        level.words[3] = c.v3;
        level.words[4] = c.limitType;
        SysMap* map = SysMap::createFromData(1, level.bytes());
        ASSERT_NE(map, nullptr);
        for (int i = 0; i < 3; ++i) {
            // The expected colour goes through this record's own permutation, since a new one is
            // drawn per record and the table cannot name it. Kinds 7 and 8 and the empty 0 pass
            // through unchanged.
            EXPECT_EQ(map->needClearItem[i], map->getRealItemId(c.slot[i])) << i;
            EXPECT_EQ(map->needClearCnt[i], c.cnt[i]) << i;
        }
        EXPECT_TRUE(std::equal(map->propsId, map->propsId + 4, c.props));
    }
}

TEST_F(SysMapTest, ShortOrMissingFilesGiveNoRecordAndSayWhy) {
    Level level;
    std::vector<uint8_t> full = level.bytes();
    // Nothing at all, less than one word, one word short and one byte short of the 400 bytes
    // needed.
    for (size_t size : {size_t{0}, size_t{3}, size_t{396}, size_t{399}}) {
        SCOPED_TRACE(size);
        g_logLines.clear();
        std::vector<uint8_t> bytes(full.begin(), full.begin() + static_cast<long>(size));
        std::string error;
        EXPECT_EQ(SysMap::createFromData(12, bytes, "", &error), nullptr);
        EXPECT_NE(error.find(std::to_string(size) + " bytes"), std::string::npos) << error;
        // The bytes came from memory, yet the log names the level file that belongs to id 12.
        EXPECT_TRUE(logHas("data/map_12.dat", std::to_string(size) + " bytes"));
    }

    namespace fs = std::filesystem;
    fs::path dir = fs::path(::testing::TempDir()) / "sysmap_files";
    // Removes leftovers of an earlier run first; an old map_4.dat would spoil the check for a
    // missing file.
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    {
        // The inner block closes the stream, so the bytes are on disk before create reads the
        // file.
        std::ofstream out(dir / "data" / "map_3.dat", std::ios::binary);
        out.write(reinterpret_cast<const char*>(full.data()), 200);
    }
    auto* files = engine::FileUtils::getInstance();
    // FileUtils is one shared instance, so its paths are saved here and put back at the end; later
    // tests would otherwise search a deleted folder.
    std::vector<std::string> savedPaths = files->getSearchPaths();
    files->setSearchPaths({dir.string() + "/"});
    g_logLines.clear();
    EXPECT_EQ(SysMap::create(3), nullptr);
    // A file that was found but is too short is logged with its full path, a missing one by its
    // relative name.
    EXPECT_TRUE(logHas((dir / "data" / "map_3.dat").string(), "200 bytes"));
    g_logLines.clear();
    EXPECT_EQ(SysMap::create(4), nullptr);
    EXPECT_TRUE(logHas("data/map_4.dat", "cannot read"));
    {
        std::ofstream out(dir / "data" / "map_5.dat", std::ios::binary);
        out.write(reinterpret_cast<const char*>(full.data()), 400);
    }
    SysMap* found = SysMap::create(5);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->mapId, 5);
    files->setSearchPaths(savedPaths);
    fs::remove_all(dir);
}

TEST_F(SysMapTest, BytesAfterTheFirst400AreIgnored) {
    Level level;
    std::vector<uint8_t> bytes = level.bytes();
    SysMap* plain = SysMap::createFromData(1, bytes);
    // 37 is not a multiple of 4, so the tail also ends in a partial word.
    bytes.insert(bytes.end(), 37, 0xAB);
    SysMap* longer = SysMap::createFromData(1, bytes);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(longer, nullptr);
    // realItemId is left out of the comparison, because the two records drew different random
    // numbers for it.
    EXPECT_TRUE(std::equal(plain->gridData, plain->gridData + 81, longer->gridData));
    EXPECT_EQ(plain->targetValue, longer->targetValue);
}

TEST_F(SysMapTest, BrokenCellWordsAreRepairedAndLoggedOnce) {
    Level level;
    // Cells run from 0 to 80 and 127 means no link, so 90 points past the board. Cell 10 is word
    // 19 + 10, after the header.
    level.words[19 + 10] = 1 | (90 << 8);               // portal to nowhere
    level.words[19 + 20] = 1 | (127 << 8) | (13 << 15); // item kind 13
    level.words[19 + 30] = 1 | (6 << 1);                // unknown cell kind
    SysMap* map = SysMap::createFromData(8, level.bytes());
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->getCellProblems().size(), 3u);
    EXPECT_EQ(std::count_if(g_logLines.begin(), g_logLines.end(),
                            [](const std::string& l) { return l.find("cell 20") != std::string::npos; }),
              1);
    EXPECT_EQ(map->gridData[10], 1 | (90 << 8)) << "the raw words stay as read";

    // Emptied so that the last check sees only what the getGrid calls log.
    g_logLines.clear();
    // What each repair leaves: the bad link becomes no link, the bad item becomes empty, and a
    // cell of unknown kind stops existing.
    SysMapGrid* portal = map->getGrid(10);
    EXPECT_EQ(portal->linkValue, SysMapGrid::kNoLink);
    EXPECT_EQ(map->getGrid(20)->itemId, SysMapGrid::kItemEmpty);
    EXPECT_FALSE(map->getGrid(30)->isExist);
    EXPECT_TRUE(map->getGrid(0)->isExist);
    EXPECT_EQ(map->getGrid(-1), nullptr);
    EXPECT_EQ(map->getGrid(81), nullptr);
    EXPECT_TRUE(g_logLines.empty()) << "decoding a cell again does not log again";
}

} // namespace
