// The difficulty curve of the shipped levels: every level names its difficulty, the last sweep
// (levels/curve.jsonl, 200 games a level and bot from tools/balance/curve.py) was made from the
// level files as they are and puts each level inside the bands of its difficulty
// (levels/bands.txt), a casual player loses at most 10 hearts a region and opens every region
// gate with the stars of first wins, a few levels replayed here with the greedy bot still play
// inside their bands, and the level tool's check passes on every file.
#include "../../support/SimProgram.h"
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

constexpr int kLevelCount = 90;

// What a difficulty allows: the greedy bot's pass rate (a casual player), the search bot's
// highest (a strong player still meets a challenge) and the random bot's lowest (a new player
// gets through the guided levels).
struct Band {
    double low = 0, high = 0;
    std::optional<double> searchHigh, randomLow;
};

constexpr int kRegion = 15;
constexpr double kHeartBudget = 10;
// The map's region gates: the first level of a region and the stars it asks for.
constexpr std::pair<int, int> kGates[] = {{16, 36}, {31, 80}, {46, 115}, {61, 150}, {76, 185}};

const fs::path& root() {
    static const fs::path path = fs::path(MERRYDEN_SOURCE_ASSETS).parent_path();
    return path;
}

std::map<std::string, Band> readBands() {
    std::map<std::string, Band> bands;
    std::ifstream in(root() / "levels" / "bands.txt");
    auto bound = [](const std::string& word) {
        return word == "-" ? std::nullopt : std::optional<double>(std::stod(word));
    };
    for (std::string line; std::getline(in, line);) {
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string name, search, random;
        Band b;
        if (words >> name >> b.low >> b.high >> search >> random) {
            b.searchHigh = bound(search);
            b.randomLow = bound(random);
            bands[name] = b;
        }
    }
    return bands;
}

std::string difficultyOf(int level) {
    char name[32];
    std::snprintf(name, sizeof name, "level_%02d.txt", level);
    std::ifstream in(root() / "levels" / name);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("difficulty ", 0) == 0) return line.substr(11, line.find_first_of(" #\r", 11) - 11);
    return "";
}

fs::path levelFile(int level) {
    return fs::path(MERRYDEN_SOURCE_ASSETS) / "data" / ("map_" + std::to_string(level) + ".dat");
}

// FNV-1a (64 bits) of a file, as the sweep records it.
std::string fileHash(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    uint64_t h = 0xcbf29ce484222325ULL;
    for (std::istreambuf_iterator<char> it(in), end; it != end; ++it)
        h = (h ^ uint8_t(*it)) * 0x100000001b3ULL;
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

std::map<int, nlohmann::json> readCurve() {
    std::map<int, nlohmann::json> rows;
    std::ifstream in(root() / "levels" / "curve.jsonl");
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) {
            nlohmann::json row = nlohmann::json::parse(line, nullptr, false);
            if (row.is_object() && row.contains("level")) rows[row["level"].get<int>()] = row;
        }
    return rows;
}

// P(X <= k) for X ~ Binomial(n, p).
double binomialAtMost(int k, int n, double p) {
    double sum = 0;
    for (int i = 0; i <= k; ++i)
        sum += std::exp(std::lgamma(n + 1) - std::lgamma(i + 1) - std::lgamma(n - i + 1)) * std::pow(p, i) *
               std::pow(1 - p, n - i);
    return sum;
}

// The line that stands for a casual player: the greedy bot, at a person's pace on a timed level.
const nlohmann::json& casual(const nlohmann::json& row) {
    return row.contains("greedyThink") ? row["greedyThink"] : row["greedy"];
}

TEST(LevelBands, TheLastSweepIsCurrentAndEveryLevelSitsInItsBands) {
    const auto bands = readBands();
    ASSERT_EQ(bands.size(), 6u) << "levels/bands.txt: tutorial, easy, medium, hard, pinch, breather";
    const auto curve = readCurve();
    for (int level = 1; level <= kLevelCount; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const std::string difficulty = difficultyOf(level);
        ASSERT_TRUE(bands.count(difficulty)) << "no difficulty line with a band: '" << difficulty << "'";
        ASSERT_TRUE(curve.count(level)) << "levels/curve.jsonl has no line: run tools/balance/curve.py sweep";
        const nlohmann::json& row = curve.at(level);
        EXPECT_EQ(row["file"], fileHash(levelFile(level)))
            << "the level file changed since the last sweep: run tools/balance/curve.py sweep " << level;
        EXPECT_EQ(row["difficulty"], difficulty);
        const Band band = bands.at(difficulty);
        const bool timed = row["greedy"]["limitType"] == 2;
        ASSERT_EQ(timed, row.contains("greedyThink") && row.contains("searchThink"))
            << "a timed level is swept at a person's pace too";
        // The casual player's band; on a timed level a quicker player (no time to think) may
        // pass more often, but not less.
        const double rate = casual(row)["passRate"].get<double>();
        EXPECT_GE(rate, band.low) << difficulty;
        EXPECT_LE(rate, band.high) << difficulty;
        if (timed) {
            EXPECT_GE(row["greedy"]["passRate"].get<double>(), band.low) << difficulty << " without thinking";
            EXPECT_EQ(row["greedyThink"]["think"], 2.0);
        }
        if (band.searchHigh) {
            EXPECT_LE(row[timed ? "searchThink" : "search"]["passRate"].get<double>(), *band.searchHigh)
                << difficulty << ": the search bot";
        }
        if (band.randomLow) {
            EXPECT_GE(row["random"]["passRate"].get<double>(), *band.randomLow)
                << difficulty << ": the random bot";
        }
        for (const char* bot : {"greedy", "search", "random"})
            EXPECT_EQ(row[bot]["runs"], 200) << bot;
    }
}

// A casual player who plays each level until it is won loses 1 / pass - 1 hearts on it on
// average; the stars of those first wins must open each region's gate.
TEST(LevelBands, ACasualPlayerKeepsToTheHeartBudgetAndOpensEveryGate) {
    const auto curve = readCurve();
    ASSERT_EQ(curve.size(), size_t(kLevelCount));
    double stars = 0;
    std::map<int, double> starsBefore; // level -> stars of levels 1 .. level - 1
    for (int region = 0; region < kLevelCount / kRegion; ++region) {
        double hearts = 0;
        for (int level = region * kRegion + 1; level <= (region + 1) * kRegion; ++level) {
            const nlohmann::json& line = casual(curve.at(level));
            const double pass = line["passRate"].get<double>();
            ASSERT_GT(pass, 0) << "level " << level;
            hearts += 1 / pass - 1;
            const auto& s = line["stars"];
            const int won = s[1].get<int>() + s[2].get<int>() + s[3].get<int>();
            stars += double(s[1].get<int>() + 2 * s[2].get<int>() + 3 * s[3].get<int>()) / won;
            starsBefore[level + 1] = stars;
        }
        EXPECT_LE(hearts, kHeartBudget) << "region " << region + 1;
    }
    for (const auto& [level, needed] : kGates)
        EXPECT_GE(starsBefore.at(level), needed) << "the gate at level " << level;
}

// Replays a few levels of different kinds on this build with the greedy bot: a change to the
// board or the bot that moves the curve shows up here even before the next sweep. Ten games
// cannot place a level inside a band 0.1-0.2 wide, so the test allows every number of wins that
// a level inside its band shows with a chance above 1 in 100 on either side: 6-10 wins of 10 on a
// tutorial (0.90-1.00), 3-10 on a medium level (0.65-0.85), 1-10 on a hard one (0.45-0.65), 0-8
// on a pinch (0.25-0.40). That still catches a level that became unwinnable, or a pinch that is
// (almost) always won. The timed level
// is played at a person's pace.
TEST(LevelBands, SampleLevelsStillPlayInsideTheirBands) {
    const std::string& sim = simtest::simProgram();
    if (!fs::exists(sim)) GTEST_SKIP() << sim << " is not built (target merryden-sim)";
    const fs::path dir = fs::temp_directory_path() / ("merryden-bands-test-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const auto bands = readBands();
    constexpr int kGames = 10;
    constexpr double kTail = 1.0 / 100;
    const struct {
        int level;
        const char* think;
    } samples[] = {{4, ""}, {20, ""}, {36, ""}, {45, ""}, {52, " --think 2"}};
    for (const auto& sample : samples) {
        SCOPED_TRACE("level " + std::to_string(sample.level));
        const std::string difficulty = difficultyOf(sample.level);
        ASSERT_TRUE(bands.count(difficulty));
        const Band band = bands.at(difficulty);
        const simtest::SimRun r =
            simtest::runSim("--bot greedy --runs " + std::to_string(kGames) + " --seed 1 --jobs 2 --level " +
                                std::to_string(sample.level) + sample.think,
                            dir);
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_EQ(r.out.size(), 1u);
        const int wins = nlohmann::json::parse(r.out[0])["wins"].get<int>();
        int fewest = 0, most = kGames;
        while (binomialAtMost(fewest, kGames, band.low) < kTail)
            ++fewest;
        while (most > 0 && 1 - binomialAtMost(most - 1, kGames, band.high) < kTail)
            --most;
        EXPECT_GE(wins, fewest) << difficulty << ": " << r.out[0];
        EXPECT_LE(wins, most) << difficulty << ": " << r.out[0];
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}

TEST(LevelBands, TheLevelToolChecksEveryShippedLevelClean) {
    const fs::path tool = fs::path(simtest::simProgram()).parent_path() / "merryden-level";
    if (!fs::exists(tool)) GTEST_SKIP() << tool << " is not built (target merryden-level)";
    std::string cmd = tool.string() + " check";
    for (int level = 1; level <= kLevelCount; ++level)
        cmd += " " + levelFile(level).string();
    const fs::path out = fs::temp_directory_path() / ("merryden-bands-check-" + std::to_string(::getpid()));
    const int raw = std::system((cmd + " > " + out.string() + " 2>&1").c_str());
    std::ifstream in(out);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::error_code ec;
    fs::remove(out, ec);
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << text;
    EXPECT_EQ(text.find("error"), std::string::npos) << text;
}

} // namespace
