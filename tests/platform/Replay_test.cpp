// Replays through the real program: a session recorded offscreen plays back to the same state,
// an edited one says where it went another way, and broken files are refused with their path
// and line, in a scratch folder that leaves the player's own data alone.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

// Runs the built game as a child process through the shell and judges it by its exit status, its
// captured output and the files it leaves behind. The fixture makes a scratch folder for each
// test, and run() puts script, output and errors there and returns them as text. One test records
// a session, replays it to the recording's last frame and compares the two state dumps, then
// alters the recording's text to force a divergence. The other writes malformed recordings one
// after another and expects each to be refused before it plays.
struct ProgramRun {
    // Stays -1 when the child did not exit normally; real exit codes run from 0 to 255, so the two
    // cannot be confused.
    int status = -1;
    std::string out, err;
};

class ReplayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The skip returns from SetUp while dir is still empty, and TearDown still runs
        // afterwards, which is why it tests dir before removing anything.
        if (!fs::exists(exe)) GTEST_SKIP() << exe << " is not built";
        // The process id keeps test programs running side by side out of each other's folders.
        // Tests within one process share the path, so leftovers are removed before the folders are
        // made.
        dir = fs::temp_directory_path() / ("merryden-replay-test-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        fs::create_directories(dir / "home");
    }
    void TearDown() override {
        std::error_code ec;
        // With an error code the removal does not throw, so a failed cleanup cannot turn a passed
        // test into a failed one.
        if (!dir.empty()) fs::remove_all(dir, ec);
    }

    /// The program with `args`; its own default data folder lies under dir/home.
    ProgramRun run(const std::string& args, const std::string& script = "") {
        // Each run reuses these three names and overwrites the files of the run before, so results
        // are copied into the ProgramRun before returning.
        const fs::path in = dir / "script.txt", out = dir / "out.txt", err = dir / "err.txt";
        // The temporary stream closes at the end of this statement, so the script is on disk
        // before the shell opens it for reading.
        std::ofstream(in) << script;
        // Both variables are set for this one command only and replace whatever the test's own
        // environment holds. The shell splits args, so one string can carry several options.
        const std::string cmd = "XDG_DATA_HOME=" + (dir / "home").string() + " MERRYDEN_DATA_DIR= " + exe +
                                " " + args + " < " + in.string() + " > " + out.string() + " 2> " +
                                err.string();
        ProgramRun r;
        const int raw = std::system(cmd.c_str());
        // std::system returns a wait status, not the exit code, so the code has to be unpacked
        // before it can be compared with 0, 1 or 2.
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = read(out);
        r.err = read(err);
        return r;
    }
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static nlohmann::json state(const fs::path& p) {
        std::ifstream in(p);
        // With exceptions turned off, malformed JSON comes back as a discarded value instead of
        // throwing from the parser.
        return nlohmann::json::parse(in, nullptr, false);
    }

    const std::string exe = std::string(MERRYDEN_BINARY_DIR) + "/merryden";
    fs::path dir;
};

// Through the title to the map, a drag, the screen turned to landscape and back (the map lays
// itself out again each time), a tap and the back key, with a player record of the test's own;
// then the state at the end.
const char* kSession = "wait 4\n"
                       "tap 320 205\n"
                       "wait 2\n"
                       "drag 320 300 320 600 0.3\n"
                       "wait 1\n"
                       "resize 960 540\n"
                       "wait 0.5\n"
                       "tap 320 500\n"
                       "wait 1\n"
                       "resize 320 568\n"
                       "wait 0.5\n"
                       "key back\n"
                       "wait 1\n";

} // namespace

TEST_F(ReplayTest, ARecordedSessionPlaysBackToTheSameStateAndAnEditedOneSaysWhere) {
    const fs::path replay = dir / "session.replay";
    // The odd amount of gold is a marker: the replay below is not given this data folder, so 1234
    // can reach its state only through the recording.
    std::ofstream(dir / "data" / "user.xml") << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                                                "<key>gold</key><integer>1234</integer></dict></plist>";
    const ProgramRun rec =
        run("--offscreen --size 320x568 --data-dir " + (dir / "data").string() + " --record " +
                replay.string() + " --script -",
            std::string(kSession) + "state " + (dir / "recorded.json").string() + "\nquit\n");
    // Everything below reads the recording, so a failed run stops the test here and shows the
    // program's own message.
    ASSERT_EQ(rec.status, 0) << rec.err;
    const std::string text = read(replay);
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
    EXPECT_EQ(text.rfind("merryden-replay 1\n", 0), 0u);
    EXPECT_NE(text.find("\nsize 320 568\n"), std::string::npos);
    EXPECT_NE(text.find("\nfile user.xml "), std::string::npos) << "the starting record is in it";
    EXPECT_NE(text.find(" touch-down 0 "), std::string::npos);
    EXPECT_NE(text.find(" key-down 6\n"), std::string::npos);
    EXPECT_NE(text.find(" shape 960 540\n"), std::string::npos);
    EXPECT_NE(text.find(" check scene="), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 4), "end\n");

    // Played back up to the frame the state was taken at (the end line's frame), the state is the same.
    const size_t last = text.rfind('\n', text.size() - 2);
    // Starting at size - 2 steps over the final newline, so last is the newline before the closing
    // line. For a text ending in "\n412 end\n" this cuts out "412", from after that newline to the
    // next space.
    const std::string endFrame = text.substr(last + 1, text.find(' ', last + 1) - last - 1);
    const ProgramRun back =
        run("--offscreen --replay " + replay.string() + " --until " + endFrame + " --script -",
            "state " + (dir / "replayed.json").string() + "\n");
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_NE(back.out.find("matched"), std::string::npos) << back.out;
    const nlohmann::json recorded = state(dir / "recorded.json"), replayed = state(dir / "replayed.json");
    EXPECT_EQ(replayed["scene"], "map");
    // The whole documents are compared, so any dumped value that the replay does not reproduce
    // fails here.
    EXPECT_EQ(replayed, recorded);
    EXPECT_EQ(replayed["player"]["gold"], 1234);
    EXPECT_TRUE(fs::is_empty(dir / "home")) << "the player's own data folder is never touched";

    // The tap on Play moved into the sky: the game stays on the title.
    std::string edited = text;
    // Press and release are both moved, so the gesture remains a tap on one spot. find() stops at
    // the first match, which is the tap on Play; later touches keep their points.
    for (const char* kind : {" touch-down 0 ", " touch-up 0 "}) {
        const size_t at = edited.find(kind);
        ASSERT_NE(at, std::string::npos);
        const size_t from = at + std::string(kind).size();
        // Only the text between the event's name and the line end is replaced; the frame number in
        // front stays, so the event still happens at the same time.
        edited.replace(from, edited.find('\n', from) - from, "320 1100");
    }
    std::ofstream(dir / "edited.replay", std::ios::binary) << edited;
    const ProgramRun diverged = run("--offscreen --replay " + (dir / "edited.replay").string());
    // A replay that diverges exits with 1, while a file refused outright exits with 2, as the next
    // test expects.
    EXPECT_EQ(diverged.status, 1);
    EXPECT_NE(diverged.err.find("replay diverged at frame "), std::string::npos) << diverged.err;
    EXPECT_NE(diverged.err.find(": scene differs"), std::string::npos) << diverged.err;
}

TEST_F(ReplayTest, BrokenReplaysAreRefusedWithTheirPathAndLine) {
    const std::string start = "merryden-replay 1\nversion " MERRYDEN_TEST_VERSION "\nseed 7\nsize 320 568\n"
                              "clock 1800000000\nstart\n";
    struct Case {
        const char* why;
        std::string text;
        const char* says;
    };
    // Several cases carry version 1 and still expect a complaint about a later line or a lacking
    // start line, so those faults must be reported ahead of a version mismatch.
    const Case cases[] = {
        {"empty", "", "the file is empty"},
        {"a picture, not a recording", std::string("\x89PNG\r\n\x1a\n", 8),
         "line 1: not a MerryDen recording"},
        {"a later format", "merryden-replay 2\n", "line 1: a recording of format 2"},
        {"another version of the game", "merryden-replay 1\nversion 0.0.1\nseed 7\nsize 320 568\nstart\n",
         "recorded by merryden 0.0.1"},
        {"cut off in a line", start + "12 touch-down 0 3", "line 7: cut off"},
        {"frames out of order", start + "12 key-down 6\n3 key-up 6\n",
         "line 8: frame 3 comes after frame 12"},
        {"an unknown event", start + "12 teleport 5\n", "line 7: unknown event \"teleport\""},
        {"a touch without its point", start + "12 touch-down 0\n", "line 7: touch-down wants"},
        {"a shape out of range", start + "1 shape 0 99999\n", "line 7: shape wants"},
        {"a deal without its seed", start + "1 deal\n", "line 7: deal wants a seed"},
        {"a damaged player file", "merryden-replay 1\nversion 1\nseed 7\nsize 1 1\nfile user.xml @@@@\n",
         "line 5: the file user.xml is damaged"},
        {"a path for a player file", "merryden-replay 1\nversion 1\nseed 7\nsize 1 1\nfile ../x QUJD\n",
         "line 5: \"../x\" is not a name"},
        {"no start line", "merryden-replay 1\nversion 1\nseed 7\n", "ends before its start line"},
        {"a line after the end", start + "5 end\n6 key-down 6\n", "line 8: more after the end line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const fs::path path = dir / "broken.replay";
        // Opening truncates the file, so nothing of a longer earlier case remains behind a shorter
        // one.
        std::ofstream(path, std::ios::binary) << c.text;
        const ProgramRun r = run("--offscreen --replay " + path.string());
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("[" + path.string() + "]"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    EXPECT_TRUE(fs::is_empty(dir / "home"));
}
