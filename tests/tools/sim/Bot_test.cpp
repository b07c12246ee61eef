// merryden-sim's bots through the program: small levels made here, won, lost and refused, the
// JSON they print, the same output for the same seed, and the exit statuses.
#include "../../support/SimProgram.h"
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/SysMapGrid.h"

namespace fs = std::filesystem;

namespace {

using simtest::SimRun;
const std::string& kSim = simtest::simProgram();

// A level of `width` x `height` cells in the top left corner, fill entries on its top row,
// three colours, a score goal and a move limit.
struct LevelShape {
    int width = 5, height = 3;
    int goal = 60;
    int moves = 5; ///< the limit: moves, or seconds for a timed level
    bool timed = false;
    std::array<int, 3> stars = {20, 60, 100000000};
};

class BotTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!fs::exists(kSim)) GTEST_SKIP() << kSim << " is not built (target merryden-sim)";
        dir = fs::temp_directory_path() / ("merryden-bot-test-" + std::to_string(::getpid()));
        fs::create_directories(dir / "data");
    }
    void TearDown() override {
        std::error_code ec;
        if (!dir.empty()) fs::remove_all(dir, ec);
    }

    std::string writeLevel(const std::string& name, const LevelShape& shape) {
        std::array<int32_t, 100> w{};
        w[0] = 1; // score goal
        w[1] = shape.goal;
        w[4] = shape.timed ? 2 : 1; // seconds or moves
        w[5] = shape.moves;
        for (int k = 0; k < 3; ++k) {
            w[size_t(7 + k)] = 1;
            w[size_t(13 + k)] = shape.stars[size_t(k)];
        }
        for (int i = 0; i < 81; ++i) {
            SysMapGrid g;
            g.isExist = i % 9 < shape.width && i / 9 < shape.height;
            g.linkValue = SysMapGrid::kNoLink;
            g.fillEntry = g.isExist && i < 9;
            w[size_t(19 + i)] = int32_t(g.encode());
        }
        return writeWords(name, w);
    }

    /// One row of fixed pieces in the top left corner and nothing to fill it: what a swap
    /// clears stays empty, so the game is the same whatever the seed. A token is a colour
    /// 1-3, with "c" for a cobweb over it. Score goal, move limit.
    std::string writeRow(const std::string& name, const std::vector<std::string>& row, int goal, int moves) {
        std::array<int32_t, 100> w{};
        w[0] = 1;
        w[1] = goal;
        w[4] = 1;
        w[5] = moves;
        for (int k = 0; k < 3; ++k) {
            w[size_t(7 + k)] = 1;
            w[size_t(13 + k)] = goal + k;
        }
        for (int i = 0; i < 81; ++i) {
            SysMapGrid g;
            g.linkValue = SysMapGrid::kNoLink;
            g.isExist = i < int(row.size());
            if (g.isExist) {
                g.itemId = row[size_t(i)][0] - '0';
                g.cobweb = row[size_t(i)].size() > 1 && row[size_t(i)][1] == 'c';
            }
            w[size_t(19 + i)] = int32_t(g.encode());
        }
        return writeWords(name, w);
    }

    /// A level file of the words `w` (little-endian), in the test's folder.
    std::string writeWords(const std::string& name, const std::array<int32_t, 100>& w) {
        const fs::path path = dir / name;
        std::ofstream out(path, std::ios::binary);
        for (int32_t v : w)
            for (int b = 0; b < 4; ++b)
                out.put(char(uint32_t(v) >> (8 * b)));
        return path.string();
    }

    SimRun run(const std::string& args) { return simtest::runSim(args, dir); }

    fs::path dir;
};

} // namespace

TEST_F(BotTest, EveryBotWinsAnEasyLevelAndTheReportSaysSo) {
    const std::string level = writeLevel("map_12.dat", {});
    for (const char* bot : {"greedy", "random", "search"}) {
        SCOPED_TRACE(bot);
        const SimRun r = run(std::string("--bot ") + bot + " --runs 4 --seed 5 --check --file " + level);
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_EQ(r.out.size(), 1u);
        const auto j = nlohmann::json::parse(r.out[0]);
        EXPECT_EQ(j["mapId"], 12);
        EXPECT_EQ(j["bot"], bot);
        EXPECT_EQ(j["runs"], 4);
        EXPECT_EQ(j["wins"], 4);
        EXPECT_EQ(j["passRate"], 1.0);
        EXPECT_EQ(j["stars"][0], 0) << "every game won with a star";
        EXPECT_EQ(j["stars"][1].get<int>() + j["stars"][2].get<int>() + j["stars"][3].get<int>(), 4);
        // Any line of three reaches the 60 points, so the first swap wins, with four moves left.
        EXPECT_EQ(j["avgSwaps"], 1.0);
        EXPECT_EQ(j["movesLeftP50"], 4);
        EXPECT_EQ(j["movesLeftAvg"], 4.0);
        EXPECT_EQ(j["movesLeftBest5"], 4.0);
        EXPECT_GE(j["scoreP10"].get<int>(), 60);
        EXPECT_LE(j["scoreP10"].get<int>(), j["scoreP50"].get<int>());
        EXPECT_LE(j["scoreP50"].get<int>(), j["scoreP90"].get<int>());
        EXPECT_EQ(j["stuck"], 0);
        EXPECT_EQ(j["verdict"], "too easy") << "every game won, past level 10";
    }
}

TEST_F(BotTest, ASweepLeavesNothingOnDisk) {
    // Each game keeps its player record in memory: no temporary folder, no save file. With the
    // temporary folder pointing nowhere, a game that made a folder of its own could not start.
    const std::string level = writeLevel("map_12.dat", {});
    const fs::path tmp = dir / "no-such-folder";
    const char* old = std::getenv("TMPDIR");
    const std::string saved = old ? old : "";
    ::setenv("TMPDIR", tmp.c_str(), 1);
    const SimRun r = run("--bot greedy --runs 6 --jobs 2 --file " + level);
    if (old)
        ::setenv("TMPDIR", saved.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.out.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(r.out[0])["wins"], 6) << "the games still win (and save) as before";
    EXPECT_FALSE(fs::exists(tmp));
    EXPECT_FALSE(fs::exists("/merryden-in-memory"));
}

TEST_F(BotTest, ALevelThatCannotBeWonHasNoPass) {
    LevelShape shape;
    shape.goal = 100000000;
    shape.moves = 3;
    shape.stars = {100000000, 100000001, 100000002}; // no star either: the goal never counts as met
    const std::string level = writeLevel("map_13.dat", shape);
    const SimRun r = run("--bot greedy --runs 3 --file " + level);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.out.size(), 1u);
    const auto j = nlohmann::json::parse(r.out[0]);
    EXPECT_EQ(j["wins"], 0);
    EXPECT_EQ(j["passRate"], 0.0);
    EXPECT_EQ(j["stars"], nlohmann::json::array({3, 0, 0, 0}));
    EXPECT_TRUE(j["scoreP50"].is_null());
    EXPECT_TRUE(j["movesLeftP50"].is_null());
    EXPECT_TRUE(j["movesLeftAvg"].is_null());
    EXPECT_EQ(j["movesLeftBest5"], 0.0) << "a lost game has nothing left";
    EXPECT_EQ(j["avgSwaps"], 3.0) << "every move was played";
    EXPECT_EQ(j["stuck"], 0) << "the games ended with the failure window";
    EXPECT_EQ(j["verdict"], "too hard");
}

// The search bot's choice on two tiny rows. Where its look-aheads tie it takes the greedy bot's
// first choice, so both play the same game; where only one line also clears a cobweb, it takes
// that line although the greedy bot, blind to cobwebs, prefers the other.
TEST_F(BotTest, TheSearchBotBreaksTiesAsTheGreedyBotAndPrefersClearingAnObstacle) {
    auto report = [&](const char* bot, const std::string& level) {
        const SimRun r = run(std::string("--bot ") + bot + " --runs 1 --file " + level);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out.size(), 1u);
        nlohmann::json j = r.out.empty() ? nlohmann::json() : nlohmann::json::parse(r.out[0]);
        j.erase("bot");
        return j;
    };
    // Swapping cells 2 and 3 (the greedy bot's choice: on one row, the cell further right) or
    // 1 and 2 clears three 1s either way; only after the first does the second move
    // exist (1 at cell 3 swapped into the 2s). The goal is out of reach: both moves are played.
    const std::string tie = writeRow("map_21.dat", {"1", "1", "2", "1", "1", "2", "2"}, 100000000, 2);
    const nlohmann::json greedyTie = report("greedy", tie);
    EXPECT_EQ(greedyTie["avgSwaps"], 2.0) << "the greedy bot's first swap leaves a second one";
    EXPECT_EQ(report("search", tie), greedyTie);

    // Swapping cells 2 and 3 lines up the cobwebbed 1 and breaks the cobweb; swapping 6 and 7
    // lines up three 3s. Any line reaches the goal with the one move there is.
    const std::string web = writeRow("map_22.dat", {"1c", "1", "2", "1", "3", "3", "2", "3"}, 1, 1);
    const nlohmann::json greedyWeb = report("greedy", web);
    const nlohmann::json searchWeb = report("search", web);
    ASSERT_EQ(greedyWeb["wins"], 1);
    ASSERT_EQ(searchWeb["wins"], 1);
    EXPECT_LT(greedyWeb["scoreP50"].get<int>(), 100) << "three pieces, no cobweb";
    EXPECT_GE(searchWeb["scoreP50"].get<int>(), 100) << "the cobweb's 100 points: its line was taken";
}

TEST_F(BotTest, TheSameSeedGivesTheSameReport) {
    // A bigger board and a goal out of reach: every game runs all its moves, with cascades.
    LevelShape shape;
    shape.width = 6;
    shape.height = 5;
    shape.goal = 100000000;
    shape.moves = 8;
    shape.stars = {100000000, 100000001, 100000002};
    const std::string level = writeLevel("map_20.dat", shape);
    for (const char* bot : {"greedy", "random", "search"}) {
        SCOPED_TRACE(bot);
        const std::string args = std::string("--bot ") + bot + " --runs 2 --jobs 1 --file " + level;
        const SimRun a = run(args + " --seed 7");
        const SimRun b = run(args + " --seed 7");
        ASSERT_EQ(a.status, 0) << a.err;
        ASSERT_EQ(a.out.size(), 1u);
        EXPECT_EQ(a.out, b.out);
        if (std::string(bot) != "search") { // slow under the sanitizers, and the same code path
            EXPECT_EQ(run(args).out, run(args + " --seed 1").out) << "seed 1 without --seed";
        }
    }
}

TEST_F(BotTest, ThinkingTimeComesBeforeEveryMoveAndCostsTimedLevelsMoves) {
    LevelShape shape;
    shape.width = 6;
    shape.height = 5;
    shape.goal = 100000000;
    shape.moves = 4;
    shape.stars = {100000000, 100000001, 100000002};
    const std::string moves = writeLevel("map_21.dat", shape);
    shape.timed = true;
    shape.moves = 20;
    const std::string timed = writeLevel("map_22.dat", shape);
    for (const char* bot : {"greedy", "random", "search"}) {
        SCOPED_TRACE(bot);
        const std::string args = std::string("--bot ") + bot + " --runs 2 --jobs 1 --seed 3 --file ";
        const SimRun quick = run(args + moves);
        const SimRun zero = run(args + moves + " --think 0");
        const SimRun slow = run(args + moves + " --think 3");
        ASSERT_EQ(quick.status, 0) << quick.err;
        ASSERT_EQ(slow.status, 0) << slow.err;
        ASSERT_EQ(quick.out.size(), 1u);
        ASSERT_EQ(slow.out.size(), 1u);
        EXPECT_EQ(zero.out, quick.out) << "no thinking time leaves the report as it was";
        const auto q = nlohmann::json::parse(quick.out[0]);
        const auto s = nlohmann::json::parse(slow.out[0]);
        EXPECT_FALSE(q.contains("think"));
        EXPECT_EQ(s["think"], 3.0);
        // A move limit: the same four moves, each 3 s later.
        EXPECT_EQ(s["avgSwaps"], 4.0);
        EXPECT_EQ(q["avgSwaps"], 4.0);
        EXPECT_NEAR(s["avgSeconds"].get<double>() - q["avgSeconds"].get<double>(), 12.0, 0.1);
        if (std::string(bot) == "search") continue; // slow under the sanitizers, same loop
        // A seconds limit: the clock runs while the bot looks, so fewer moves fit in 20 s.
        const auto tq = nlohmann::json::parse(run(args + timed).out.at(0));
        const auto ts = nlohmann::json::parse(run(args + timed + " --think 3").out.at(0));
        EXPECT_LE(ts["avgSwaps"].get<double>(), 20.0 / 3.0);
        EXPECT_GT(tq["avgSwaps"].get<double>(), ts["avgSwaps"].get<double>() + 2);
        EXPECT_EQ(ts["wins"], 0);
    }
}

TEST_F(BotTest, LevelRangesAndLevelsThatCannotBePlayed) {
    writeLevel("data/map_1.dat", {});
    writeLevel("data/map_3.dat", {});
    LevelShape single;
    single.width = 1;
    single.height = 1;
    writeLevel("data/map_4.dat", single); // one cell: never a move
    const std::string assets = "--assets " + dir.string() + " --bot greedy --runs 1 ";

    SimRun r = run(assets + "--levels 1-4");
    EXPECT_EQ(r.status, 1) << "level 2 is missing and level 4 is unplayable";
    ASSERT_EQ(r.out.size(), 2u) << "the other levels are still played";
    EXPECT_EQ(nlohmann::json::parse(r.out[0])["mapId"], 1);
    EXPECT_EQ(nlohmann::json::parse(r.out[1])["mapId"], 3);
    EXPECT_NE(r.err.find("data/map_2.dat"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("unplayable"), std::string::npos) << r.err;

    r = run(assets + "--level 3");
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.out.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(r.out[0])["verdict"], "ok") << "levels up to 10 are never too easy";

    r = run(assets + "--file " + (dir / "missing.dat").string());
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.empty());
}

// Games played side by side in worker processes give the lines one process gives, in level
// order, with the same messages and exit status for the levels that cannot be played.
TEST_F(BotTest, AnyNumberOfJobsGivesTheSameReport) {
    LevelShape busy;
    busy.width = 6;
    busy.height = 5;
    busy.goal = 900;
    busy.moves = 6;
    busy.stars = {900, 2000, 4000};
    writeLevel("data/map_1.dat", busy);
    writeLevel("data/map_2.dat", {});
    LevelShape single;
    single.width = 1;
    single.height = 1;
    writeLevel("data/map_4.dat", single); // unplayable; map_3 is missing
    writeLevel("data/map_5.dat", busy);
    const struct {
        const char* bot;
        std::vector<const char*> jobs;
    } cases[] = {{"greedy", {"2", "7"}}, {"search", {"3"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bot);
        const std::string args =
            "--assets " + dir.string() + " --bot " + c.bot + " --runs 4 --levels 1-5 --jobs ";
        const SimRun one = run(args + "1");
        EXPECT_EQ(one.status, 1);
        ASSERT_EQ(one.out.size(), 3u) << one.err;
        for (const char* jobs : c.jobs) {
            SCOPED_TRACE(jobs);
            const SimRun many = run(args + jobs);
            EXPECT_EQ(many.status, 1);
            EXPECT_EQ(many.out, one.out);
            EXPECT_NE(many.err.find("data/map_3.dat"), std::string::npos) << many.err;
            EXPECT_NE(many.err.find("unplayable"), std::string::npos) << many.err;
        }
    }
}

TEST_F(BotTest, BadArgumentsExitWithStatus2) {
    const std::string level = writeLevel("map_5.dat", {});
    const struct {
        std::string args;
        const char* message;
    } cases[] = {
        {"--bot --runs 2 --file " + level, "--bot needs random or greedy"},
        {"--bot greedy --runs 2 --jobs 0 --file " + level, "--jobs needs a number"},
        {"--bot greedy --runs 2 --jobs --file " + level, "--jobs needs a number"},
        {"--jobs 2 --file " + level, "go with --bot"},
        {"--bot clever --runs 2 --file " + level, "--bot needs random or greedy"},
        {"--bot greedy --file " + level, "--bot needs --runs N"},
        {"--bot greedy --runs 0 --file " + level, "--runs needs a number"},
        {"--bot greedy --runs many --file " + level, "--runs needs a number"},
        {"--bot greedy --runs 2 --levels 5", "--levels needs a range"},
        {"--bot greedy --runs 2 --levels 9-3", "--levels needs a range"},
        {"--bot greedy --runs 2 --levels 0-3", "--levels needs a range"},
        {"--bot greedy --runs 2", "give one of"},
        {"--bot greedy --runs 2 --level 1 --file " + level, "give one of"},
        {"--runs 2 --file " + level, "go with --bot"},
        {"--levels 1-3", "go with --bot"},
        {"--think 2 --file " + level, "go with --bot"},
        {"--bot greedy --runs 2 --think -1 --file " + level, "--think needs a number of seconds"},
        {"--bot greedy --runs 2 --think 61 --file " + level, "--think needs a number of seconds"},
        {"--bot greedy --runs 2 --think 2s --file " + level, "--think needs a number of seconds"},
        {"--bot greedy --runs 2 --think nan --file " + level, "--think needs a number of seconds"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const SimRun r = run(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.out.empty());
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}
