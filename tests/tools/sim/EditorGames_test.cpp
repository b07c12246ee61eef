// The level editor's background bot: games played by worker copies of the game, gathered from
// their lines, give the figures merryden-sim gives for the same seed and games.
#include "EditorGames.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

#include "sdl/ChildProcess.h"

namespace fs = std::filesystem;

TEST(EditorGames, AGameLineReadsBackAsTheGame) {
    GameOutcome o;
    o.status = 0;
    o.mapId = 12;
    o.limitType = 2;
    o.result.won = true;
    o.result.stars = 2;
    o.result.score = 123456;
    o.result.limitLeft = 7;
    o.result.swaps = 31;
    o.result.seconds = 1.0 / 3;
    int run = -1;
    GameOutcome back;
    ASSERT_TRUE(EditorGames::parseGameLine(EditorGames::gameLine(5, o), run, back));
    EXPECT_EQ(run, 5);
    EXPECT_EQ(EditorGames::gameLine(5, back), EditorGames::gameLine(5, o));
    EXPECT_EQ(back.result.seconds, o.result.seconds);
    EXPECT_FALSE(EditorGames::parseGameLine("game 1 2", run, back));
    EXPECT_FALSE(EditorGames::parseGameLine("merryden: a log line", run, back));
}

TEST(EditorGames, WorkersGiveTheSimulatorsFigures) {
    const std::string program = std::string(MERRYDEN_BINARY_DIR) + "/merryden";
    if (!fs::exists(program)) GTEST_SKIP() << "no game program in this build";
    const std::string assets = std::string(MERRYDEN_SOURCE_ASSETS) + "/";
    BotOptions options;
    options.bot = "greedy";
    options.runs = 6;
    options.seed = 3;
    options.file = assets + "data/map_4.dat";
    // Two workers share the runs, as the editor's do.
    std::vector<GameOutcome> outcomes(size_t(options.runs));
    std::vector<bool> have(size_t(options.runs), false);
    for (int workers : {2}) {
        std::vector<std::unique_ptr<engine::sdl::ChildProcess>> procs;
        for (int w = 0; w < workers; ++w) {
            auto p = std::make_unique<engine::sdl::ChildProcess>();
            std::string error;
            ASSERT_TRUE(
                p->start({program, "--editor-bot", options.file, options.bot, std::to_string(options.seed),
                          std::to_string(options.runs), std::to_string(w), std::to_string(workers), assets},
                         error))
                << error;
            procs.push_back(std::move(p));
        }
        for (bool all = false; !all;) {
            all = true;
            for (auto& p : procs) {
                std::vector<std::string> lines;
                p->readLines(lines);
                for (const std::string& l : lines) {
                    int run = -1;
                    GameOutcome o;
                    ASSERT_TRUE(EditorGames::parseGameLine(l, run, o)) << l;
                    ASSERT_LT(run, options.runs);
                    outcomes[size_t(run)] = o;
                    have[size_t(run)] = true;
                }
                all = all && p->finished();
            }
            if (!all) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    for (int r = 0; r < options.runs; ++r)
        EXPECT_TRUE(have[size_t(r)]) << "run " << r;
    engine::testing::HarnessOptions engineOptions;
    engineOptions.assetsDir = assets;
    const LevelReport sim = playLevel(options, engineOptions, 0);
    EXPECT_EQ(EditorGames::figuresJson(options, outcomes), sim.json);
    EXPECT_NE(EditorGames::figuresText(options, outcomes).find("greedy bot, 6 games"), std::string::npos);
}
