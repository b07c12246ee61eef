// The difficulty curve of the shipped levels: every level names its difficulty, the last sweep
// (levels/curve.jsonl, 200 games a level from tools/balance/curve.py) was made from the level
// files as they are and puts each level inside the band of its difficulty (levels/bands.txt),
// a few levels replayed here with the search bot still play inside their bands, and the level
// tool's check passes on every file.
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
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

constexpr int kLevelCount = 90;

struct Band {
    double low = 0, high = 0;
};

const fs::path& root() {
    static const fs::path path = fs::path(MERRYDEN_SOURCE_ASSETS).parent_path();
    return path;
}

std::map<std::string, Band> readBands() {
    std::map<std::string, Band> bands;
    std::ifstream in(root() / "levels" / "bands.txt");
    for (std::string line; std::getline(in, line);) {
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string name;
        Band b;
        if (words >> name >> b.low >> b.high) bands[name] = b;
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

TEST(LevelBands, TheLastSweepIsCurrentAndEveryLevelSitsInItsBand) {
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
        const double rate = row["search"]["passRate"].get<double>();
        EXPECT_GE(rate, band.low) << difficulty;
        EXPECT_LE(rate, band.high) << difficulty;
        EXPECT_TRUE(row["greedy"].contains("passRate"));
    }
}

// Replays a few levels of different kinds on this build: a change to the board or the bot that
// moves the curve shows up here even before the next sweep. Six games cannot place a level inside
// a band 0.15-0.3 wide, so the test allows every number of wins that a level inside its band
// shows with a chance above 1 in 100 on either side: 3-6 wins of 6 on a tutorial (0.90-1.00),
// 1-6 on a medium level (0.60-0.90), 0-5 on a pinch (0.20-0.45); a hard level (0.40-0.70) can
// show anything. That still catches a level that became unwinnable, or a pinch that is always
// won. Four levels of six games keep the test at about 15 s of one core under the sanitizers.
TEST(LevelBands, SampleLevelsStillPlayInsideTheirBands) {
    const std::string& sim = simtest::simProgram();
    if (!fs::exists(sim)) GTEST_SKIP() << sim << " is not built (target merryden-sim)";
    const fs::path dir = fs::temp_directory_path() / ("merryden-bands-test-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const auto bands = readBands();
    constexpr int kGames = 6;
    constexpr double kTail = 1.0 / 100;
    const int levels[] = {4, 20, 36, 45}; // a tutorial, a pinch, a medium and a hard level
    for (int level : levels) {
        SCOPED_TRACE("level " + std::to_string(level));
        const std::string difficulty = difficultyOf(level);
        ASSERT_TRUE(bands.count(difficulty));
        const Band band = bands.at(difficulty);
        const simtest::SimRun r = simtest::runSim("--bot search --runs " + std::to_string(kGames) +
                                                      " --seed 1 --jobs 2 --level " + std::to_string(level),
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
