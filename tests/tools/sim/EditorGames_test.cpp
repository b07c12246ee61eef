// The level editor's background bot: games played by worker copies of the game, gathered from
// their lines, give the figures merryden-sim gives for the same seed and games.
#include "EditorGames.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

#include "EditorBot.h"
#include "EditorWorkers.h"
#include "engine/FileUtils.h"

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

// The editor's own bot (figures gathered from the runner's lines) on level 4, then on an edit of
// it: each time the figures are the simulator's for that level under its own number.
TEST(EditorBot, GivesTheSimulatorsFiguresAndStartsAgainWhenTheLevelChanges) {
    const std::string program = std::string(MERRYDEN_BINARY_DIR) + "/merryden";
    if (!fs::exists(program)) GTEST_SKIP() << "no game program in this build";
    const std::string assets = std::string(MERRYDEN_SOURCE_ASSETS) + "/";
    constexpr int kRuns = 5;
    EditorBot bot(std::make_unique<ProcessGameRunner>(program, assets, 2), kRuns, 2);
    LevelWords words{};
    ASSERT_TRUE(LevelSource::fromBytes(
        engine::FileUtils::getInstance()->getDataFromFile(assets + "data/map_4.dat"), words));
    LevelWords fewerMoves = words;
    fewerMoves[5] -= 4;
    // A folder of this run's own: two test runs on one machine must not share it.
    const fs::path dir =
        fs::temp_directory_path() / ("merryden-editor-bot-test-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    engine::testing::HarnessOptions engineOptions;
    engineOptions.assetsDir = assets;
    for (const LevelWords& level : {words, fewerMoves}) {
        std::string text = bot.figures(4, level, false, false);
        for (int i = 0; i < 20000 && bot.games() < kRuns; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            text = bot.figures(4, level, false, false);
        }
        ASSERT_EQ(bot.games(), kRuns) << text;
        EXPECT_EQ(text.rfind("greedy bot, 5 games: ", 0), 0u) << text;
        // The simulator on the same level under the same number (its name says it).
        const std::vector<uint8_t> bytes = LevelSource::toBytes(level);
        const std::string file = (dir / "map_4.dat").string();
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        BotOptions options;
        options.bot = "greedy";
        options.runs = kRuns;
        options.seed = 1;
        options.file = file;
        EXPECT_EQ(bot.json(), playLevel(options, engineOptions, 0).json);
    }
    EXPECT_EQ(bot.figures(4, fewerMoves, true, false), "The bot waits for a level that passes the check.");
    EXPECT_EQ(bot.games(), 0);
    fs::remove_all(dir);
}

// While the level is test-played the editor does not ask for figures; the games go on meanwhile
// (the workers use at most half the cores, so play keeps its frames), and back in the editor the
// figures take in every game that ended, with no restart for the same level.
TEST(EditorBot, GamesGoOnWhileTheLevelIsPlayedAndCountOnReturn) {
    struct Runner : EditorGameRunner {
        int starts = 0, stops = 0;
        std::vector<std::string> queued;
        bool start(int, const std::vector<uint8_t>&, const BotOptions&, std::string&) override {
            ++starts;
            queued.clear();
            return true;
        }
        void stop() override { ++stops; }
        bool readLines(std::vector<std::string>& lines, std::string&) override {
            lines.insert(lines.end(), queued.begin(), queued.end());
            queued.clear();
            return true;
        }
        bool canSearch() const override { return false; }
    };
    auto owned = std::make_unique<Runner>();
    Runner& runner = *owned;
    EditorBot bot(std::move(owned), 10, 2);
    LevelWords words{};
    ASSERT_TRUE(LevelSource::fromBytes(engine::FileUtils::getInstance()->getDataFromFile(
                                           std::string(MERRYDEN_SOURCE_ASSETS) + "/data/map_4.dat"),
                                       words));
    auto game = [](int run) {
        GameOutcome o;
        o.mapId = 4;
        o.limitType = 1;
        o.result.won = run % 2 == 0;
        o.result.stars = o.result.won ? 1 : 0;
        o.result.limitLeft = o.result.won ? 3 : -1;
        return EditorGames::gameLine(run, o);
    };
    bot.figures(4, words, false, false);
    runner.queued = {game(0), game(1)};
    bot.figures(4, words, false, false);
    EXPECT_EQ(bot.games(), 2);
    // Played: no figures asked for while more games end.
    runner.queued = {game(2), game(3), game(4)};
    EXPECT_NE(bot.figures(4, words, false, false).find("5 games"), std::string::npos);
    EXPECT_EQ(runner.starts, 1);
    EXPECT_EQ(runner.stops, 0);
}
