// The monkey through the real program under the sanitizers: a fixed set of seeds, fresh and
// seasoned players, half a minute of random but plausible play each, every check after every frame.
// A failing seed leaves its replay in the build folder's monkey/ (the bug report), and it plays
// back to the same frames. scripts/monkey.sh runs more seeds for a soak.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct Seed {
    unsigned long seed;
    const char* save;
};

void PrintTo(const Seed& s, std::ostream* os) {
    *os << "seed " << s.seed << ", " << s.save << " player";
}

class MonkeyTest : public ::testing::TestWithParam<Seed> {};

std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

TEST_P(MonkeyTest, PlaysHalfAMinuteWithEveryCheckPassedAndItsReplayAgrees) {
    const std::string exe = std::string(MERRYDEN_BINARY_DIR) + "/merryden";
    if (!fs::exists(exe)) GTEST_SKIP() << exe << " is not built";
    const Seed s = GetParam();
    const std::string name = "monkey-" + std::to_string(s.seed) + "-" + s.save;
    const fs::path dir = fs::path(MERRYDEN_BINARY_DIR) / "monkey";
    fs::create_directories(dir / (name + "-data"));
    const fs::path replay = dir / (name + ".replay"), log = dir / (name + ".log");
    // A small surface keeps the software renderer quick; every frame is still drawn.
    const std::string cmd = exe + " --offscreen --size 180x320 --monkey " + std::to_string(s.seed) +
                            " --monkey-seconds 30 --monkey-save " + s.save + " --data-dir " +
                            (dir / (name + "-data")).string() + " --record " + replay.string() + " > " +
                            log.string() + " 2>&1";
    const int raw = std::system(cmd.c_str());
    const std::string output = read(log);
    ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0)
        << "the monkey found a fault; its replay: " << replay << "\n"
        << output.substr(output.size() > 4000 ? output.size() - 4000 : 0);
    EXPECT_NE(output.find("every check passed"), std::string::npos) << output;

    const int back = std::system(
        (exe + " --offscreen --replay " + replay.string() + " > " + log.string() + " 2>&1").c_str());
    EXPECT_TRUE(WIFEXITED(back) && WEXITSTATUS(back) == 0) << read(log);
    std::error_code ec;
    if (!HasFailure()) {
        fs::remove_all(dir / (name + "-data"), ec);
        fs::remove(replay, ec);
        fs::remove(log, ec);
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, MonkeyTest,
                         ::testing::Values(Seed{1, "fresh"}, Seed{2, "seasoned"}, Seed{3, "fresh"},
                                           Seed{4, "seasoned"}),
                         [](const auto& info) {
                             return std::to_string(info.param.seed) + "_" + info.param.save;
                         });
