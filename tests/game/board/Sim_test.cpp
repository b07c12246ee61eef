// The simulator program end to end: a whole level played through its commands with the
// invariants checked, the same output for the same seed, and its refusals of bad commands.
#include "../../support/SimProgram.h"
#include "BoardTestUtil.h"

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

using namespace boardtest;
namespace fs = std::filesystem;

namespace {

using simtest::SimRun;
const std::string& kSim = simtest::simProgram();

// Gives each test a scratch directory named after the process id, so two runs at once do not share
// files, and skips the tests when the simulator has not been built.
class SimTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!fs::exists(kSim)) GTEST_SKIP() << kSim << " is not built (target merryden-sim)";
        dir = fs::temp_directory_path() / ("merryden-sim-test-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ec;
        // dir is still empty if SetUp skipped, since TearDown runs even then. The error_code form
        // keeps a failed removal from throwing.
        if (!dir.empty()) fs::remove_all(dir, ec);
    }

    // A level where dragging the 1 at 65 down makes 1 1 1 on the bottom row: the goal (60 points)
    // is reached with the first of two moves.
    std::string writeLevel() {
        Level level;
        level.rows = std::vector<std::string>(9, "? ? ? ? ? ? ? ? ?");
        level.rows[0] = "?F ?F ?F ?F ?F ?F ?F ?F ?F";
        level.rows[7] = "? ? 1 ? ? ? ? ? ?";
        level.rows[8] = "1 1 2 ? ? ? ? ? ?";
        level.targetValue = 60;
        level.limitValue = 2;
        level.stars[0] = 20;
        // The second star asks for the same 60 points as the goal, so a win gives at least two
        // stars.
        level.stars[1] = 60;
        level.stars[2] = 100000000;
        const std::vector<uint8_t> bytes = levelBytes(level);
        const fs::path path = dir / "map_7.dat";
        // The stream is a temporary, closed at the end of this statement, so the bytes are written
        // out before the simulator opens the path.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path.string();
    }

    SimRun run(const std::string& args, const std::string& script) {
        return simtest::runSim(args, dir, script);
    }

    fs::path dir;
};

} // namespace

// The script also carries a trailing comment and a blank line, which must count as no command.
// Only the two dumps print, so the two lines of output are the start and the end of the level.
TEST_F(SimTest, PlaysAWholeLevelWithTheInvariantsChecked) {
    const std::string level = writeLevel();
    const SimRun r =
        run("--seed 3 --check --data-dir " + dir.string() + " --file " + level, "settle   # the first board\n"
                                                                                "dump\n"
                                                                                "\n"
                                                                                "drag 65 down\n"
                                                                                "settle\n"
                                                                                "dump\n");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.out.size(), 2u);
    const auto start = nlohmann::json::parse(r.out[0]);
    const auto end = nlohmann::json::parse(r.out[1]);
    EXPECT_EQ(start["mapId"], 7);
    EXPECT_EQ(start["status"], 0);
    EXPECT_EQ(start["limitValue"], 2);
    ASSERT_EQ(start["cells"].size(), 81u);
    // The level names colour slots, not kinds: the 1 drawn at cell 65 shows as whatever kind
    // realItemId[0] gives slot 1 in this run.
    EXPECT_EQ(start["cells"][65]["item"], start["realItemId"][0]) << "colour slot 1 as this run shows it";
    // There are two moves at the start: the drag takes one and reaches the goal, the bonus takes
    // the other, so the limit ends at 0.
    EXPECT_EQ(end["status"], 2);
    EXPECT_TRUE(end["isGameOver"].get<bool>());
    EXPECT_EQ(end["limitValue"], 0) << "the second move went into the bonus";
    EXPECT_EQ(end["windows"], nlohmann::json::array({"victory"}));
    EXPECT_GE(end["score"].get<int>(), 60 + 2000);
    EXPECT_GE(end["stars"].get<int>(), 2);
    EXPECT_EQ(end["loopLockCnt"], 0);
}

// `settle` right after a prop must wait for its arrow or beam: the dump then shows what it did.
TEST_F(SimTest, SettleWaitsForThePropsEffectsInFlight) {
    const std::string level = writeLevel();
    struct Case {
        const char* why;
        const char* script;
    };
    const Case cases[] = {
        {"the clear prop's beam lands on the tapped cell", "settle\nprop 5\ntap 40\nsettle\ndump\n"},
        {"the line prop's arrows land and give their powers", "settle\nprop 1\nsettle\ndump\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const SimRun r = run("--seed 4 --check --file " + level, c.script);
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_EQ(r.out.size(), 2u);
        // The prop's digit is cut from the script: "settle" and its line break are 7 characters,
        // "prop " another 5, so it stands at index 12. Scripts in this table must begin that way.
        EXPECT_EQ(r.out[0], "{\"prop\":" + std::string(c.script).substr(12, 1) + ",\"used\":true}");
        const auto end = nlohmann::json::parse(r.out[1]);
        EXPECT_EQ(end["propsStatus"], 0);
        int powered = 0;
        for (const auto& cell : end["cells"])
            powered += cell["buff"].get<int>() != 0;
        // An emptied cell may hold a new piece once the board has settled, so the clear prop is
        // judged by its counter, the line prop by the powers in the dump.
        if (std::string(c.script).find("prop 5") != std::string::npos)
            EXPECT_EQ(end["propsClearCnt"], 1) << "the beam has arrived and cleared";
        else
            EXPECT_GE(powered, 1) << "a piece got its power";
    }
}

TEST_F(SimTest, TheSameSeedPlaysTheSameWay) {
    const std::string level = writeLevel();
    // The first dump comes 0.4 s after the drag, before settle, so equal seeds must agree on the
    // timing too and not just on the final board.
    const std::string script = "settle\ndrag 65 down\nwait 0.4\ndump\nsettle\ndump\n";
    const SimRun a = run("--seed 11 --file " + level, script);
    const SimRun b = run("--seed 11 --file " + level, script);
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(a.out.size(), 2u);
    EXPECT_EQ(a.out, b.out);
    const SimRun c = run("--seed 12 --file " + level, script);
    EXPECT_NE(a.out, c.out) << "another seed, another board";
}

TEST_F(SimTest, BadCommandsAndArguments) {
    const std::string level = writeLevel();
    const struct {
        const char* script;
        const char* message;
    } cases[] = {
        {"dump\nbogus\n", "line 2: unknown command 'bogus'"},
        {"drag 81 up\n", "line 1: cell 81 is outside 0-80"},
        {"# comment\ndrag 5 sideways\n", "line 2: unknown direction 'sideways'"},
        {"wait -1\n", "line 1: usage: wait"},
        {"tap\n", "line 1: usage: tap A"},
        {"prop 7\n", "line 1: usage: prop 1-6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const SimRun r = run("--seed 1 --file " + level, c.script);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    EXPECT_EQ(run("--seed 1", "").status, 2) << "no level";
    EXPECT_EQ(run("--file " + level + " --speed 3", "").status, 2);
    EXPECT_EQ(run("--file " + (dir / "missing.dat").string(), "").status, 1);
}
