// The merryden-level program on paths that are not level files: folders, devices and huge files
// are reported (or read only as far as a level goes) and the later files are still handled.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

// What one program run gave. A status of -1 means that no normal exit was seen.
struct ToolRun {
    int status = -1;
    std::string out, err;
};

// Gives each test a temporary folder of its own, where run() also keeps the captured output.
class LevelToolTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "merryden-leveltool-XXXXXX").string();
        // mkdtemp writes the real name over the six X in place, so it needs the string's own
        // buffer, and `dir` is set only afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Runs a built program through the shell and waits for it to end. Input comes from /dev/null,
    // so it cannot wait for typing. Each run overwrites both output files, so their text is copied
    // into the result. The shell splits `args` at spaces, so a path in it must hold none.
    ToolRun run(const std::string& program, const std::string& args) const {
        const std::string exe = std::string(MERRYDEN_BINARY_DIR) + "/tools/" + program;
        const fs::path out = dir / "out.txt", err = dir / "err.txt";
        const std::string cmd = exe + " " + args + " < /dev/null > " + out.string() + " 2> " + err.string();
        const int raw = std::system(cmd.c_str());
        ToolRun r;
        // system() returns a wait status, not an exit code; the code can be taken from it only
        // after a normal exit.
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        std::ifstream o(out), e(err);
        r.out.assign(std::istreambuf_iterator<char>(o), std::istreambuf_iterator<char>());
        r.err.assign(std::istreambuf_iterator<char>(e), std::istreambuf_iterator<char>());
        return r;
    }
    fs::path dir;
};

const std::string kLevel = std::string(MERRYDEN_SOURCE_ASSETS) + "/data/map_1.dat";

TEST_F(LevelToolTest, AFolderIsReportedAndTheOtherFilesAreStillRead) {
    const fs::path folder = dir / "map_3.dat";
    fs::create_directories(folder);
    const fs::path shortFile = dir / "short.dat";
    // The unnamed stream closes at the end of the statement, so its 16 bytes are written before a
    // program reads them.
    std::ofstream(shortFile) << "only a few bytes";
    const std::string f = folder.string();
    const struct {
        const char* program;
        std::string args;
        int status;
    } cases[] = {
        {"merryden-level", "check " + f + " " + shortFile.string(), 1},
        {"merryden-level", "decode " + f, 1},
        {"merryden-level", "source " + f, 1},
        {"merryden-level", "compile " + f + " " + (dir / "out.dat").string(), 1},
        {"merryden-sim", "--file " + f, 1},
        {"merryden-sim", "--bot greedy --runs 1 --file " + f, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + c.args);
        const ToolRun r = run(c.program, c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(f + ": cannot"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("folder"), std::string::npos) << r.err;
        // libstdc++ prints "terminate called" for an uncaught exception; a folder must give a
        // proper message instead.
        EXPECT_EQ(r.err.find("terminate"), std::string::npos) << r.err;
    }
    const ToolRun r = run("merryden-level", "check " + f + " " + shortFile.string());
    EXPECT_NE(r.err.find(shortFile.string() + ": 16 bytes, a level file needs 400"), std::string::npos)
        << "the file after the folder is checked too: " << r.err;
}

TEST_F(LevelToolTest, OnlyTheFirst400BytesOfALevelFileAreRead) {
    // 100 MB, sparse, starting with a shipped level: read as that level.
    const fs::path huge = dir / "map_1.dat";
    fs::copy_file(kLevel, huge);
    // Growing the file adds zero bytes. 100 << 20 is 104857600, the size that decode must report
    // although a level takes only 400.
    fs::resize_file(huge, 100u << 20);
    // The shipped file sets the expected status, so the comparison holds whatever the check says
    // of that level.
    const ToolRun expected = run("merryden-level", "check " + kLevel);
    const ToolRun r = run("merryden-level", "check " + huge.string());
    EXPECT_EQ(r.status, expected.status) << r.err;
    const ToolRun decoded = run("merryden-level", "decode " + huge.string());
    EXPECT_EQ(decoded.status, 0) << decoded.err;
    EXPECT_NE(decoded.out.find("\"bytes\": 104857600"), std::string::npos) << "the file's size is reported";
    EXPECT_EQ(run("merryden-sim", "--file " + huge.string()).status, 0);

    // A device that never ends reads as 400 zero bytes: a level of holes, which the check refuses.
    const ToolRun zero = run("merryden-level", "check /dev/zero");
    EXPECT_EQ(zero.status, 1);
    EXPECT_NE(zero.out.find("/dev/zero: "), std::string::npos) << zero.out << zero.err;
}

} // namespace
