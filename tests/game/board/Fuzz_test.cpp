// Level files are untrusted: random and odd level files are decoded as the game does, the board is
// built, started and played for a while, and it must neither crash, read outside its arrays (the
// sanitizers watch), break its invariants nor run on forever. Everything is drawn from fixed seeds.
#include "BoardTestUtil.h"
#include <algorithm>

#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <random>

#include "engine/FileUtils.h"

namespace {

using namespace boardtest;
namespace fs = std::filesystem;

constexpr int kCases = 60;          // random level files
constexpr int kActionsPerLevel = 3; // drags and props on each one that plays
constexpr double kActionTime = 1.0; // virtual seconds after each action
// Virtual seconds a board may take to settle at the end: the board's own bound on a chain that
// never rests (its ticks wait while effects hold the loop, hence twice), and a margin.
constexpr double kRestLimit =
    2 * std::max(MapBoard::kMaxBusyTicks, MapBoard::kMaxEndTicks) * MapBoard::kLoopInterval + 20.0;

std::vector<uint8_t> toBytes(const std::vector<int32_t>& words) {
    std::vector<uint8_t> bytes(words.size() * 4);
    for (size_t i = 0; i < words.size(); ++i)
        for (int b = 0; b < 4; ++b)
            bytes[i * 4 + size_t(b)] = uint8_t(uint32_t(words[i]) >> (8 * b));
    return bytes;
}

/// Makes level files: fully random words, or words that are each plausible but random together.
class LevelMaker {
  public:
    explicit LevelMaker(uint32_t seed) : rng(seed) {}

    std::vector<int32_t> randomWords() {
        std::vector<int32_t> w(SysMap::kWordCount);
        for (auto& x : w)
            x = int32_t(rng());
        return w;
    }

    std::vector<int32_t> plausibleWords() {
        std::vector<int32_t> w(SysMap::kWordCount, 0);
        w[0] = pick(10) ? int32_t(rng()) : below(7); // goals 1-5, and 0, 6 and garbage
        for (int k = 1; k <= 3; ++k)
            w[k] = target();
        if (w[0] == 5 && pick(2)) w[1] = below(4);
        w[4] = pick(10) ? int32_t(rng()) : below(4);
        w[5] = oddNumber(40);
        w[6] = pick(10) ? int32_t(rng()) : 0;
        const bool allZero = pick(10);
        for (int k = 7; k <= 12; ++k)
            w[k] = allZero ? 0 : pick(4) ? 0 : pick(15) ? oddNumber(10) : below(20);
        for (int k = 13; k <= 15; ++k)
            w[k] = oddNumber(5000 * (k - 12));
        for (int k = 16; k <= 18; ++k)
            w[k] = pick(3) ? 0 : pick(8) ? int32_t(rng()) : below(32) * 1000 + below(1500);
        for (int i = 0; i < SysMap::kGridCount; ++i)
            w[size_t(SysMap::kHeaderWords + i)] = int32_t(cellWord());
        return w;
    }

  private:
    int32_t below(int n) { return int32_t(rng() % uint32_t(n)); }
    bool pick(int oneIn) { return below(oneIn) == 0; }

    /// A number that is often ordinary and sometimes zero, negative or huge.
    int32_t oddNumber(int usual) {
        switch (below(8)) {
        case 0:
            return 0;
        case 1:
            return -below(100) - 1;
        case 2:
            return INT_MAX;
        case 3:
            return INT_MIN;
        case 4:
            return int32_t(rng());
        default:
            return below(usual) + 1;
        }
    }

    /// A target word: item (0-15 and beyond) x 10000 + count, with odd counts now and then.
    int32_t target() {
        if (pick(4)) return 0;
        if (pick(10)) return int32_t(rng());
        const int item = below(17);
        const int count = pick(6) ? (pick(2) ? 0 : 9999) : below(40);
        return (pick(12) ? -1 : 1) * (item * 10000 + count);
    }

    /// A cell word whose fields each hold a value a level could name, or a bad one nearby.
    uint32_t cellWord() {
        if (pick(8)) return pick(2) ? 0u : rng();
        uint32_t c = pick(12) ? 0u : 1u;
        const uint32_t kind = pick(2) ? 0u : uint32_t(below(8)); // 5-7 are unknown kinds
        c |= kind << 1;
        c |= uint32_t(pick(3)) << 4;                // fill entry
        c |= uint32_t(pick(8)) << 5;                // drop-out exit
        c |= uint32_t(pick(3) ? below(4) : 0) << 6; // shells
        uint32_t link = 127;                        // none
        if (pick(4)) link = uint32_t(below(128));   // a portal or a road direction
        if (kind >= 1 && kind <= 2 && !pick(4)) link = uint32_t(below(10));
        c |= link << 8;
        c |= uint32_t(pick(2) ? 0 : below(16)) << 15; // piece, 11-14 included
        c |= uint32_t(pick(3) ? 0 : below(32)) << 19; // power
        c |= uint32_t(pick(5) ? below(8) : 0) << 24;  // blocks
        c |= uint32_t(pick(10)) << 27;                // cobweb
        c |= uint32_t(pick(12)) << 28;                // spider
        c |= uint32_t(pick(10)) << 29;                // pitch
        c |= uint32_t(pick(10)) << 30;                // locked piece
        c |= uint32_t(pick(12)) << 31;                // own shell
        return c;
    }

    std::mt19937 rng;
};

/// One engine for every level: builds each level's board in turn and plays it.
class FuzzBoard : public ::testing::Test {
  protected:
    FuzzBoard() : harness(7) {}

    /// The victory or failure window was asked for.
    static bool levelEnded() {
        for (const std::string& w : PublicPopWin::getRequests())
            if (w.rfind("tip:", 0) != 0) return true;
        return false;
    }

    /// Decodes the bytes as the game does, builds and starts the board, plays a few random
    /// actions and lets it come to rest; "" or what went wrong.
    std::string play(const std::vector<uint8_t>& bytes, uint32_t seed, bool requireRest = true) {
        std::string error;
        engine::RefPtr<SysMap> record(SysMap::createFromData(1, bytes, "fuzz level", &error));
        if (!record) return "a 400-byte level was refused: " + error;
        seedGameRandom(seed);
        PublicPopWin::clearRequests();
        if (harness.board) harness.board->removeFromParent();
        harness.board = MapBoard::create(record.get());
        if (!harness.board) return "no board";
        harness.board->setHost(harness.view.get());
        harness.scene->addChild(harness.board.get());
        if (harness.board->isUnplayable()) return "";
        harness.board->start();
        if (auto p = harness.advanceChecked(0.5); !p.empty()) return "after start: " + p;

        std::mt19937 rng(seed);
        for (int a = 0; a < kActionsPerLevel && !harness.board->isGameOver(); ++a) {
            const int cell = int(rng() % 81);
            const unsigned what = rng() % 8;
            if (what < 6) {
                harness.drag(cell, MoveDirection(DirUp + int(rng() % 4)));
            } else {
                const int prop = int(rng() % 6) + 1;
                MapBoard* b = harness.board.get();
                b->setUsePropsPos(b->convertToNodeSpace(engine::Vec2(320, 100)));
                b->useProps(static_cast<PropsID>(prop));
                harness.tap(cell);
                harness.tap(int(rng() % 81));
            }
            if (auto p = harness.advanceChecked(kActionTime); !p.empty())
                return "after action " + std::to_string(a) + ": " + p;
        }
        if (!requireRest) return "";
        for (double t = 0; t < kRestLimit; t += engine::testing::Harness::FRAME) {
            // Settled: at rest, the level over (its window asked for), or reported unplayable.
            if (harness.board->isAtRest() || harness.board->isUnplayable() || levelEnded())
                return harness.board->checkInvariants();
            harness.step();
            if (auto p = harness.board->checkInvariants(); !p.empty()) return "settling: " + p;
        }
        const MapBoard* b = harness.board.get();
        return "the board did not settle within " + std::to_string(int(kRestLimit)) + " s: opLockCnt " +
               std::to_string(b->getOpLockCnt()) + ", loopLockCnt " + std::to_string(b->getLoopLockCnt()) +
               ", nochangeCnt " + std::to_string(b->getNochangeCnt()) + ", status " +
               std::to_string(int(b->getGameStatus())) + ", bonusStep " + std::to_string(b->getBonusStep()) +
               ", props " + std::to_string(b->getPropsStatus()) + "\n" + kinds(b);
    }

    BoardHarness harness;
};

// Every fourth file is fully random words, the others plausible words.
std::vector<std::vector<uint8_t>> randomLevelFiles() {
    LevelMaker maker(20261222);
    std::vector<std::vector<uint8_t>> files;
    for (int k = 0; k < kCases; ++k)
        files.push_back(toBytes(k % 4 == 0 ? maker.randomWords() : maker.plausibleWords()));
    return files;
}

TEST_F(FuzzBoard, RandomLevelFilesPlayOrAreReportedUnplayable) {
    const auto files = randomLevelFiles();
    int unplayable = 0;
    for (size_t k = 0; k < files.size(); ++k) {
        SCOPED_TRACE("level " + std::to_string(k));
        EXPECT_EQ(play(files[k], uint32_t(k + 1), false), "");
        unplayable += harness.board && harness.board->isUnplayable();
    }
    // Both outcomes are met: the generator is not so wild that no level ever plays.
    EXPECT_GT(unplayable, 0);
    EXPECT_LT(unplayable, kCases);
}

// Open fault: some of these boards never come to rest after play (an endless chain of falls and
// clears, or the end-of-level sequence waiting for a rest that never comes), so the level neither
// goes on nor ends. Disabled until the board bounds it; run with --gtest_also_run_disabled_tests.
TEST_F(FuzzBoard, RandomLevelFilesSettle) {
    const auto files = randomLevelFiles();
    for (size_t k = 0; k < files.size(); ++k) {
        SCOPED_TRACE("level " + std::to_string(k));
        EXPECT_EQ(play(files[k], uint32_t(k + 1)), "");
    }
}

// Hand-made files with extreme values: every field at its largest, every bit of a cell word set.
struct KnownCase {
    const char* name;
    std::vector<int32_t> header;                 // words 0-18
    std::vector<std::pair<int, uint32_t>> cells; // cell index, word; the rest are normal cells
};

TEST_F(FuzzBoard, ExtremeLevels) {
    const KnownCase cases[] = {
        {"every field at its largest",
         {5, INT_MAX, INT_MAX, INT_MAX, 2, INT_MAX, -1, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX,
          INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX},
         {{0, 0xFFFFFFFFu}, {40, 0xFFFFFFFFu}, {80, 0xFFFFFFFFu}}},
    };
    for (const KnownCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int32_t> words(SysMap::kWordCount, int32_t(0x00007F11));
        for (size_t i = 0; i < c.header.size(); ++i)
            words[i] = c.header[i];
        for (auto [cell, word] : c.cells)
            words[size_t(SysMap::kHeaderWords + cell)] = int32_t(word);
        EXPECT_EQ(play(toBytes(words), 1), "");
    }
}

// Found by the random files above, as a small level: with one colour outweighing the rest every
// refill makes new lines and the board never comes to rest; the board cuts the chain off, and
// the level ends (the cascade reached its goal) or is reported unplayable.
TEST_F(FuzzBoard, ADominantColourCannotKeepTheBoardGoing) {
    const char* full = "?F ?F ?F ?F ?F ?F ?F ?F ?F";
    const char* open = "? ? ? ? ? ? ? ? ?";
    struct Case {
        const char* name;
        int weights[6];
        int randBuff; // power x 1000 + chance in thousandths
        int targetScore;
    } cases[] = {
        // One colour has nearly all the weight: every refill makes new lines.
        {"one colour outweighs the rest", {100000000, 1, 1, 1, 1, 0}, 0, 1000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Level level = picture({{0, full}});
        for (int r = 1; r < 9; ++r)
            level.rows[size_t(r)] = open;
        std::copy(std::begin(c.weights), std::end(c.weights), level.weights);
        level.randBuff[0] = c.randBuff;
        level.targetValue = c.targetScore;
        EXPECT_EQ(play(levelBytes(level), 1), "");
        EXPECT_TRUE(harness.board->isUnplayable() || harness.board->isAtRest() || levelEnded());
    }
}

// The same board with a goal the cascade can never reach: the cascade never ends (quiet ticks
// while pieces fall into place come between its clears), so the board cuts it off and reports
// the level unplayable.
TEST_F(FuzzBoard, ADominantColourWithAGoalOutOfReachIsReported) {
    Level level = picture({{0, "?F ?F ?F ?F ?F ?F ?F ?F ?F"}});
    for (int r = 1; r < 9; ++r)
        level.rows[size_t(r)] = "? ? ? ? ? ? ? ? ?";
    const int weights[6] = {100000000, 1, 1, 1, 1, 0};
    std::copy(std::begin(weights), std::end(weights), level.weights);
    level.targetValue = INT_MAX;
    RecordingView* host = harness.attachView();
    EXPECT_EQ(play(levelBytes(level), 1), "");
    EXPECT_TRUE(harness.board->isUnplayable());
    EXPECT_EQ(host->unplayableCnt, 1) << "the scene is told once, when the chain is cut off";
    harness.advance(1);
    EXPECT_EQ(host->unplayableCnt, 1);
}

// Two of the random files above (kept as they are), won early, with about one new piece in two
// carrying a random bomb (big range 404, cross 493 thousandths). The end of the level clears
// bombs at each rest until none is left and new bombs keep falling in; the board cuts the chain
// off and the level ends with what was won.
TEST_F(FuzzBoard, FrequentRandomBombsStillLetTheLevelEnd) {
    struct Case {
        const char* name;
        uint32_t words[SysMap::kWordCount];
    } cases[] = {
        {"random level 26",
         {
             0x00000001u, 0x00000000u, 0x0001FBE7u, 0x7C714C6Fu, 0x00000001u, 0x00000021u, 0x00000000u,
             0x0000000Du, 0x00000005u, 0x00000000u, 0x0000000Cu, 0x0000000Eu, 0x00000008u, 0xFFFFFFB4u,
             0x00000C10u, 0x00001BB7u, 0x00000000u, 0x00000D4Cu, 0x5CE128F1u, 0x00C04901u, 0x80297F01u,
             0x00000000u, 0x80607F01u, 0x00707F11u, 0x03807F1Du, 0x00067F11u, 0x00360315u, 0x07F67F01u,
             0x0050FF01u, 0x00000000u, 0x18A07FC1u, 0xC397AB2Au, 0x070557C9u, 0x40387F01u, 0x00001D0Fu,
             0x2861FF11u, 0x0007FFC6u, 0xA0087F11u, 0x06707F0Fu, 0x00000413u, 0x40007901u, 0x00C4FF11u,
             0x00D48705u, 0xC8757F0Bu, 0x08D7FF13u, 0x00A07FC1u, 0x00000000u, 0x44B6F1B8u, 0x041A4E74u,
             0x00A87F1Du, 0x02CC7F0Eu, 0x00907F01u, 0x00687F01u, 0x2808FF01u, 0x00000000u, 0x05000105u,
             0x104D7F89u, 0x00E07201u, 0x08007F1Bu, 0x046E1ED1u, 0x00000000u, 0xB46173E1u, 0x20007F0Du,
             0x00C17F00u, 0x0003FF8Bu, 0x26057F01u, 0x10607F80u, 0x0376CB01u, 0x80007F00u, 0x00B87F0Du,
             0x48D80513u, 0x0005C801u, 0x00000703u, 0x80007F09u, 0xBCD301E4u, 0xED9E159Au, 0x00E05D09u,
             0x40050305u, 0x08986A31u, 0x00000000u, 0x11257FC1u, 0x08A31C01u, 0x00007FC1u, 0x0015FF27u,
             0x00157F01u, 0x00887F21u, 0x00000000u, 0x80000203u, 0x00028701u, 0x00587F01u, 0xC76DF333u,
             0x00000000u, 0x80970713u, 0x92007F07u, 0x40CA8C01u, 0xA479F844u, 0x08047F0Du, 0x00987F11u,
             0x00406B0Bu, 0x24907FC1u,
         }},
        {"random level 53",
         {
             0x00000005u, 0x00000000u, 0x00022305u, 0x00000000u, 0x00000003u, 0x7FFFFFFFu, 0x00000000u,
             0x00000006u, 0x0000000Du, 0x00000000u, 0x00000011u, 0x00000000u, 0x00000001u, 0x00000000u,
             0x000015C9u, 0x7FFFFFFFu, 0x000053EFu, 0x0000195Du, 0x00003E47u, 0x00207F1Du, 0xA0497F49u,
             0x00487F07u, 0x20680145u, 0x00000000u, 0x001A88B4u, 0x00000000u, 0x4806FF11u, 0x30007F01u,
             0x00AF7F11u, 0x00B40915u, 0x08A57F00u, 0x05587F01u, 0x46000115u, 0x00000000u, 0x00007F11u,
             0x002DFF01u, 0x00FC7F03u, 0x007AFF87u, 0x00307F0Bu, 0x00F07F01u, 0x001E8143u, 0x00002BCBu,
             0x40D87F07u, 0x40507F18u, 0xC0CD711Du, 0x00B04B0Fu, 0x0077BF01u, 0x70D17230u, 0x00257F0Bu,
             0x50807F1Fu, 0x00000241u, 0x00000000u, 0x00B07F01u, 0x00B07F11u, 0x00607B0Du, 0x00187F4Cu,
             0x483E7F11u, 0x00BED911u, 0x83907F21u, 0x00468305u, 0x08E07FC1u, 0x575F0409u, 0x18BFFFC1u,
             0x00788915u, 0x48CE7411u, 0x08D87F01u, 0x00000000u, 0x00100915u, 0x1E3F15A7u, 0x002AB14Du,
             0x00000215u, 0x00000000u, 0x00007F01u, 0x44EFF201u, 0x20007F0Du, 0x039F7F5Fu, 0x002AC561u,
             0x00005211u, 0x08D87F81u, 0x032CFF00u, 0x407C7F1Au, 0x00007F11u, 0x10000503u, 0x57D90798u,
             0x01D07F01u, 0x08003511u, 0x00E00405u, 0x00007F01u, 0x00707F31u, 0x00000000u, 0x00000000u,
             0x0A868221u, 0x00007F97u, 0x00036E0Fu, 0x00000000u, 0x00F0FF01u, 0x00E87F00u, 0x0800FF0Du,
             0x00579441u, 0x00AA0D0Bu,
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(play(toBytes(std::vector<int32_t>(std::begin(c.words), std::end(c.words))), 1), "");
        EXPECT_TRUE(levelEnded()) << "the victory or failure window was never asked for";
    }
}

// The reader by file size, through the search paths as the game reads levels: short files give
// no record, 400 bytes and more are read (anything after the 100 words is ignored).
TEST(FuzzLevelFile, FileSizes) {
    BoardHarness harness;
    const fs::path dir = fs::temp_directory_path() / ("merryden-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(dir / "data");
    engine::FileUtils::getInstance()->addSearchPath(dir.string(), true);
    struct Case {
        size_t bytes;
        bool loads;
    } cases[] = {{0, false}, {399, false}, {400, true}, {10u << 20, true}};
    const auto good = levelBytes(picture({{0, "?F ?F ?F ?F ?F ?F ?F ?F ?F"}}));
    int n = 9100;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bytes) + " bytes");
        std::vector<uint8_t> bytes(c.bytes, 0xA5);
        std::copy_n(good.begin(), std::min(good.size(), bytes.size()), bytes.begin());
        std::ofstream(dir / "data" / ("map_" + std::to_string(n) + ".dat"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        engine::RefPtr<SysMap> record(SysMap::create(n));
        EXPECT_EQ(record != nullptr, c.loads);
        if (record) {
            engine::RefPtr<MapBoard> board(MapBoard::create(record.get()));
            board->setHost(harness.view.get());
            harness.scene->addChild(board.get());
            ASSERT_FALSE(board->isUnplayable());
            board->start();
            harness.board = board;
            EXPECT_EQ(harness.advanceChecked(2), "");
            board->removeFromParent();
            harness.board = nullptr;
        }
        ++n;
    }
    EXPECT_EQ(SysMap::create(n), nullptr) << "a missing file";
    std::error_code ec;
    fs::remove_all(dir, ec);
}

} // namespace
