// The level files that ship with the game: each one is up to date with its source, loads
// cleanly, passes the check, and the guided levels hold the pieces the guide points at.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "data/LevelCheck.h"
#include "data/LevelSource.h"
#include "data/SysMap.h"
#include "data/SysMapGrid.h"
#include "engine/Log.h"
#include "engine/Ref.h"

namespace {

constexpr int kLevelCount = 90;

std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string sourcePath(int n) {
    char name[32];
    std::snprintf(name, sizeof name, "/../levels/level_%02d.txt", n);
    return std::string(MERRYDEN_SOURCE_ASSETS) + name;
}

std::string dataPath(int n) {
    return std::string(MERRYDEN_SOURCE_ASSETS) + "/" + SysMap::getFilePath(n);
}

LevelWords shipped(int n) {
    LevelWords w{};
    EXPECT_TRUE(LevelSource::fromBytes(readBytes(dataPath(n)), w)) << dataPath(n);
    return w;
}

void quiet(const char*) {}

TEST(ShippedLevels, EveryFileMatchesItsSourceLoadsAndPassesTheCheck) {
    engine::setLogSink(quiet);
    for (int n = 1; n <= kLevelCount; ++n) {
        SCOPED_TRACE("level " + std::to_string(n));
        LevelWords compiled;
        std::vector<std::string> errors;
        ASSERT_TRUE(LevelSource::compile(readText(sourcePath(n)), compiled, errors)) << errors[0];
        std::vector<uint8_t> bytes = readBytes(dataPath(n));
        ASSERT_EQ(bytes, LevelSource::toBytes(compiled)) << "recompile " << dataPath(n) << " from its source";

        std::vector<LevelIssue> issues = LevelCheck::check(compiled);
        for (const LevelIssue& issue : issues)
            ADD_FAILURE() << LevelCheck::format(issue);

        SysMap* map = SysMap::createFromData(n, bytes);
        ASSERT_NE(map, nullptr);
        EXPECT_TRUE(map->getCellProblems().empty());
        EXPECT_LE(map->starScore[0], map->targetType == 1 ? map->targetValue : map->starScore[0]);
    }
    engine::setLogSink(nullptr);
    engine::AutoreleasePool::getInstance().clear();
    std::ifstream extra(dataPath(kLevelCount + 1));
    EXPECT_FALSE(extra.good()) << "a level file beyond the last level";
}

// Where the new-player guide points, and what it expects to happen there. The outcome of each
// guided swap must follow from fixed pieces alone: a random neighbour that happened to share the
// colour would turn the promised line into a longer one or an L, and the guide would show the
// wrong special piece.
TEST(ShippedLevels, GuidedSwapsLineUpFixedPiecesOnly) {
    struct Guide {
        int level, from, dir; // the allowed swap: from a cell towards 2 up, 4 right, 6 down, 8 left
        bool fromLines;       // the line forms with the piece from `from` (else with the one coming back)
        int lineLength;       // the longest run the swap makes
    };
    const Guide guides[] = {
        {1, 30, 4, true, 3},  // column 4 from r1 to r3
        {2, 5, 6, true, 4},   // four across row 1: a column piece
        {3, 6, 8, true, 3},   // an L with its corner at r0c5: a range bomb
        {4, 32, 6, true, 3},  // colour 1 across row 4 (and colour 2 across row 3)
        {5, 32, 4, false, 5}, // five down column 5: a colour bomb
        {6, 5, 6, true, 3},   // row 1 over the crates
        {10, 22, 4, true, 3}, // row 2 over the locks
    };
    for (const Guide& g : guides) {
        SCOPED_TRACE("level " + std::to_string(g.level));
        LevelWords w = shipped(g.level);
        const int to = g.from + (g.dir == 4 ? 1 : g.dir == 8 ? -1 : g.dir == 6 ? 9 : -9);
        auto cellAt = [&](int i) {
            SysMapGrid c;
            c.decode(static_cast<uint32_t>(w[static_cast<size_t>(19 + i)]));
            return c;
        };
        // The colour slot that takes part in matching after the swap: -1 for a random colour,
        // 0 for nothing that can match.
        auto slotAfter = [&](int i) {
            const int src = i == g.from ? to : i == to ? g.from : i;
            SysMapGrid c = cellAt(src);
            SysMapGrid here = cellAt(i);
            if (!here.isExist || here.blockCnt || here.pitch || here.spider || c.itemBlock) return 0;
            if (c.itemId == SysMapGrid::kItemRandom) return -1;
            return c.itemId >= 1 && c.itemId <= 6 ? c.itemId : 0;
        };
        ASSERT_GT(slotAfter(g.from), 0) << "the guide's cell holds a fixed colour";
        ASSERT_GT(slotAfter(to), 0) << "its neighbour holds a fixed colour";
        const int dest = g.fromLines ? to : g.from;
        const int x = slotAfter(dest);
        int longest = 0;
        for (int axis : {1, 9}) {
            auto step = [&](int i, int d) { // the next cell along the axis, or -1 off the board
                int n = i + d;
                if (n < 0 || n > 80 || (axis == 1 && n / 9 != i / 9)) return -1;
                return n;
            };
            int lo = dest, hi = dest;
            while (step(lo, -axis) >= 0 && slotAfter(step(lo, -axis)) == x)
                lo = step(lo, -axis);
            while (step(hi, axis) >= 0 && slotAfter(step(hi, axis)) == x)
                hi = step(hi, axis);
            const int run = (hi - lo) / axis + 1;
            longest = std::max(longest, run);
            // Beyond the run's ends (or, without a run, right beside the piece): no random colour.
            for (int end : {step(lo, -axis), step(hi, axis)}) {
                if (end >= 0) {
                    EXPECT_NE(slotAfter(end), -1) << "cell " << end << " beside the guided line is random";
                }
            }
        }
        EXPECT_EQ(longest, g.lineLength);
    }

    // Second steps: the special piece made by the first swap meets fixed partners.
    LevelWords two = shipped(2);
    LevelWords three = shipped(3);
    auto slotOf = [](const LevelWords& w, int i) {
        SysMapGrid c;
        c.decode(static_cast<uint32_t>(w[static_cast<size_t>(19 + i)]));
        return c.itemId;
    };
    EXPECT_EQ(slotOf(two, 22), slotOf(two, 5)) << "level 2: the column piece lands between r2c4 and r2c6";
    EXPECT_EQ(slotOf(two, 24), slotOf(two, 5));
    EXPECT_NE(slotOf(two, 23), slotOf(two, 5));
    EXPECT_EQ(slotOf(three, 31), slotOf(three, 6)) << "level 3: the range bomb drops between r3c4 and r3c6";
    EXPECT_EQ(slotOf(three, 33), slotOf(three, 6));
    EXPECT_NE(slotOf(three, 32), slotOf(three, 6));

    // Level 13 shows a drop-out piece at r0c4 and the exit under r8c4.
    LevelWords thirteen = shipped(13);
    SysMapGrid top, bottom;
    top.decode(static_cast<uint32_t>(thirteen[19 + 4]));
    bottom.decode(static_cast<uint32_t>(thirteen[19 + 76]));
    EXPECT_EQ(top.itemId, 7);
    EXPECT_TRUE(bottom.itemExit);
    EXPECT_EQ(thirteen[0], 4);
}

} // namespace
