// merryden-sim --replay-out: the bot's game recorded in the real game, played back by
// `merryden --replay` to the simulator's end; which games get one; what is refused; and the plan
// the game program reads.
#include "../../support/SimProgram.h"
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <nlohmann/json.hpp>

#include "BotReplay.h"

namespace fs = std::filesystem;

namespace {

using simtest::SimRun;

class SimReplayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!fs::exists(simtest::simProgram()) || !fs::exists(game))
            GTEST_SKIP() << "merryden-sim and merryden are not both built";
        dir = fs::temp_directory_path() / ("merryden-sim-replay-test-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "out");
        fs::create_directories(dir / "home");
    }
    void TearDown() override {
        std::error_code ec;
        if (!dir.empty()) fs::remove_all(dir, ec);
    }
    SimRun sim(const std::string& args) { return simtest::runSim(args, dir); }
    /// The game with `args` and `script` on standard input; its status, output in dir/game.*.
    int play(const std::string& args, const std::string& script) {
        std::ofstream(dir / "game.in") << script;
        const std::string cmd = "XDG_DATA_HOME=" + (dir / "home").string() + " MERRYDEN_DATA_DIR= " + game +
                                " " + args + " < " + (dir / "game.in").string() + " > " +
                                (dir / "game.out").string() + " 2> " + (dir / "game.err").string();
        const int raw = std::system(cmd.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    const std::string game = std::string(MERRYDEN_BINARY_DIR) + "/merryden";
    fs::path dir;
};

} // namespace

// A short won game of level 4: only-lost writes nothing; then its replay, played back in the
// real game, matches every check and ends where the simulator's game ended: the victory window,
// the same score. The player's own folder is never touched.
TEST_F(SimReplayTest, TheBotsGameRecordedInTheRealGamePlaysBackToTheSimulatorsEnd) {
    const std::string game4 =
        "--bot greedy --runs 1 --level 4 --seed 5 --jobs 1 --replay-out " + (dir / "out").string();
    const SimRun lostOnly = sim(game4 + " --replay-only lost");
    ASSERT_EQ(lostOnly.status, 0) << lostOnly.err;
    EXPECT_TRUE(fs::is_empty(dir / "out")) << "the game was won: no replay of a lost one";

    const SimRun r = sim(game4);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.out.size(), 1u);
    EXPECT_EQ(r.out, lostOnly.out) << "the line is the same with or without replays";
    const nlohmann::json line = nlohmann::json::parse(r.out[0]);
    ASSERT_EQ(line["wins"], 1);
    const fs::path replay = dir / "out" / "level-4-seed-5-won.replay";
    ASSERT_TRUE(fs::exists(replay)) << r.err;
    EXPECT_NE(r.err.find(replay.string() + ": level 4, seed 5 (won, score "), std::string::npos) << r.err;
    const std::string text = read(replay);
    EXPECT_NE(text.find(" deal 5\n"), std::string::npos) << "the level is dealt from the game's seed";
    EXPECT_NE(text.find(" touch-move 0 "), std::string::npos) << "the drags are real touches";
    EXPECT_EQ(text.substr(text.size() - 4), "end\n");
    // After the deal and the start window's Play, one touch goes down for each of the bot's swaps
    // (here the board took every drag it made).
    size_t drags = 0;
    const size_t started = text.find(" touch-up ", text.find(" deal 5\n"));
    for (size_t at = started; (at = text.find(" touch-down ", at + 1)) != std::string::npos;)
        ++drags;
    EXPECT_EQ(double(drags), line["avgSwaps"].get<double>()) << "the same moves";

    const fs::path state = dir / "end.json";
    ASSERT_EQ(
        play("--offscreen --replay " + replay.string() + " --script -", "state " + state.string() + "\n"), 0)
        << read(dir / "game.err");
    EXPECT_NE(read(dir / "game.out").find("matched"), std::string::npos) << read(dir / "game.out");
    std::ifstream in(state);
    const nlohmann::json end = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(end.is_object());
    EXPECT_EQ(end["scene"], "level");
    EXPECT_EQ(end["windows"], nlohmann::json::array({"PopVictory"}));
    EXPECT_EQ(end["board"]["mapId"], 4);
    EXPECT_EQ(end["board"]["score"], line["scoreP50"]) << "the simulator's score";
    EXPECT_EQ(end["board"]["status"], 2) << "the goal reached";
    EXPECT_TRUE(fs::is_empty(dir / "home")) << "the player's own data folder is never touched";
}

TEST_F(SimReplayTest, OptionsThatCannotGiveAReplayAreRefused) {
    struct Case {
        const char* why;
        std::string args;
        const char* says;
    };
    const std::string out = " --replay-out " + (dir / "out").string();
    std::ofstream(dir / "map_4.dat") << "not a level";
    const Case cases[] = {
        {"no bot plays", "--level 4" + out, "--replay-out goes with --bot"},
        {"a level file the game cannot read",
         "--bot greedy --runs 1 --file " + (dir / "map_4.dat").string() + out,
         "--replay-out needs --level or --levels"},
        {"which games, unknown", "--bot greedy --runs 1 --level 4 --replay-only some" + out,
         "--replay-only needs won or lost"},
        {"which games, without a folder", "--bot greedy --runs 1 --level 4 --replay-only lost",
         "go with --replay-out"},
        {"no such game program", "--bot greedy --runs 1 --level 4 --game " + (dir / "nothing").string() + out,
         "no such program"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const SimRun r = sim(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    EXPECT_TRUE(fs::is_empty(dir / "out"));
}

// The plan is written by the simulator, but a damaged one is refused with its line; the game
// program names its path and plays nothing.
TEST_F(SimReplayTest, ABrokenPlanIsRefusedWithItsLine) {
    struct Case {
        const char* why;
        std::string text;
        const char* says;
    };
    const std::string head = "merryden-bot-game 1\nlevel 4\nseed 5\n";
    const Case cases[] = {
        {"empty", "", "line 0: the file is empty"},
        {"not a plan", "merryden-replay 1\n", "line 1: not a plan"},
        {"another format", "merryden-bot-game 2\n", "line 1: a plan of format 2"},
        {"a cell off the board", head + "drag 80 81 0 1\nend won 10 0\n", "line 4: drag wants"},
        {"a drag waiting less than none", head + "drag 3 4 -2 1\nend won 10 0\n", "line 4: drag wants"},
        {"an unknown end", head + "end drawn 10 0\n", "line 4: end wants won, lost or stuck"},
        {"no end", head + "drag 3 4 0 1\n", "no end line"},
        {"more after the end", head + "end won 10 0\ndrag 3 4 0 1\n", "line 5: more after the end line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        BotGamePlan plan;
        std::string error;
        EXPECT_FALSE(plan.fromText(c.text, error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    BotGamePlan plan;
    std::string error;
    plan.level = 4;
    plan.seed = 5;
    plan.drags = {{30, 31, 0, true}, {12, 21, -1, false}};
    plan.result = "lost";
    plan.score = 1234;
    plan.tail = 60;
    plan.goalScore = 1200;
    BotGamePlan back;
    ASSERT_TRUE(back.fromText(plan.toText(), error)) << error;
    EXPECT_EQ(back.toText(), plan.toText());

    const fs::path broken = dir / "broken.plan";
    std::ofstream(broken) << head << "drag 3 4\n";
    const std::string record = "--offscreen --record " + (dir / "x.replay").string();
    EXPECT_EQ(play(record + " --bot-game " + broken.string(), ""), 2);
    EXPECT_NE(read(dir / "game.err").find("[" + broken.string() + "] line 4: drag wants"), std::string::npos)
        << read(dir / "game.err");
    // The player made up for a bot's game is never written into a folder of the player's.
    EXPECT_EQ(play(record + " --data-dir " + (dir / "out").string() + " --bot-game " + broken.string(), ""),
              2);
    EXPECT_NE(read(dir / "game.err").find("not with --data-dir"), std::string::npos)
        << read(dir / "game.err");
    EXPECT_TRUE(fs::is_empty(dir / "out"));
    EXPECT_TRUE(fs::is_empty(dir / "home"));
}
