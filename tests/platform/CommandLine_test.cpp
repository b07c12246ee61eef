// The merryden command line: every option, both value spellings, and the mistakes that must
// print the usage and exit with status 2; where the assets folder is looked for.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>

#include "sdl/CommandLine.h"

using engine::sdl::LaunchOptions;

namespace {

// Feeds command lines to parseCommandLine through one helper and checks either the options it
// filled in or the text of its refusal, then checks findAssetsDir against a real temporary folder
// tree. The two parsing tests walk tables and give each row a fresh LaunchOptions and error
// string, so no row sees values left by another. The folder test is one sequence: the directories
// it creates change the answers of later calls, so its steps can't be reordered.
bool parse(std::vector<const char*> args, LaunchOptions& out, std::string& error) {
    // The program name takes the place of argv[0], so the tables list just what follows it. The
    // vector is a copy, which leaves the table rows unchanged.
    args.insert(args.begin(), "merryden");
    return engine::sdl::parseCommandLine(int(args.size()), args.data(), out, error);
}

} // namespace

TEST(CommandLine, OptionsAreRead) {
    // The 4000x1000 and 250x1000 rows are exactly 4 to 1, the longest shape still accepted, one
    // lying and one standing.
    const struct {
        std::vector<const char*> args;
        std::function<bool(const LaunchOptions&)> holds;
    } cases[] = {
        {{},
         [](auto& o) {
             return !o.offscreen && !o.demo && o.script.empty() && o.surfaceWidth == 640 &&
                    o.surfaceHeight == 1136;
         }},
        {{"--help"}, [](auto& o) { return o.help; }},
        {{"-h"}, [](auto& o) { return o.help; }},
        {{"--version"}, [](auto& o) { return o.version; }},
        {{"--assets", "/a/b"}, [](auto& o) { return o.assetsDir == "/a/b"; }},
        {{"--assets=/a/b"}, [](auto& o) { return o.assetsDir == "/a/b"; }},
        {{"--data-dir", "d"}, [](auto& o) { return o.dataDir == "d"; }},
        {{"--window", "720x1280"}, [](auto& o) { return o.windowWidth == 720 && o.windowHeight == 1280; }},
        {{"--size", "4000x1000"}, [](auto& o) { return o.surfaceWidth == 4000 && o.surfaceHeight == 1000; }},
        {{"--window", "250x1000"}, [](auto& o) { return o.windowWidth == 250 && o.windowHeight == 1000; }},
        {{"--fullscreen", "--mute"}, [](auto& o) { return o.fullscreen && o.mute; }},
        {{"--offscreen", "--size", "320X568"},
         [](auto& o) { return o.offscreen && o.surfaceWidth == 320 && o.surfaceHeight == 568; }},
        {{"--script", "-"}, [](auto& o) { return o.script == "-"; }},
        {{"--seed=42"}, [](auto& o) { return o.hasSeed && o.seed == 42; }},
        {{"--seed", "0"}, [](auto& o) { return o.hasSeed && o.seed == 0; }},
        {{"--demo"}, [](auto& o) { return o.demo; }},
        // The editor's level is optional, so a following option is not taken for it.
        {{"--editor"}, [](auto& o) { return o.editor && o.editorLevel == 0; }},
        {{"--editor", "12"}, [](auto& o) { return o.editor && o.editorLevel == 12; }},
        {{"--editor", "--mute"}, [](auto& o) { return o.editor && o.editorLevel == 0 && o.mute; }},
    };
    for (const auto& c : cases) {
        // The first row has no arguments, so args[0] would read past the end of an empty vector.
        SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
        LaunchOptions o;
        std::string error;
        // A refused row ends the whole test here, because its options would mean nothing to the
        // predicate below.
        ASSERT_TRUE(parse(c.args, o, error)) << error;
        EXPECT_TRUE(c.holds(o));
    }
}

TEST(CommandLine, MistakesAreRefusedWithAReason) {
    // 99999x10 gets the WIDTHxHEIGHT message but 16384x1 the one about shape: a side out of range
    // is reported before the proportions are.
    const struct {
        std::vector<const char*> args;
        // Looked for as a part of the message, so a row may quote just its beginning or its end.
        const char* reason;
    } cases[] = {
        {{"--bogus"}, "unknown option \"--bogus\""},
        {{"demo"}, "unknown option \"demo\""},
        {{"--assets"}, "--assets needs a value"},
        {{"--script="}, "--script needs a non-empty value"},
        {{"--window", "720"}, "--window wants WIDTHxHEIGHT"},
        {{"--window", "0x100"}, "--window wants WIDTHxHEIGHT"},
        {{"--size", "100x-5"}, "--size wants WIDTHxHEIGHT"},
        {{"--size", "99999x10"}, "--size wants WIDTHxHEIGHT"}, // refused, not allocated
        {{"--size", "10x10x10"}, "--size wants WIDTHxHEIGHT"},
        // Slivers once made every frame cost seconds and a gigabyte: refused, saying why.
        {{"--size", "16384x1"}, "--size 16384x1: no screen has that shape"},
        {{"--size", "1x16384"}, "--size 1x16384: no screen has that shape"},
        {{"--window", "16384x1"}, "--window 16384x1: no screen has that shape"},
        {{"--window=1x16384"}, "at most 4 times the shorter"},
        {{"--seed", "-3"}, "--seed wants a whole number"},
        {{"--seed", "12abc"}, "--seed wants a whole number"},
        {{"--mute=yes"}, "--mute takes no value"},
        {{"--editor=0"}, "--editor wants a level number 1-999"},
        {{"--editor", "7x"}, "--editor wants a level number 1-999"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        LaunchOptions o;
        std::string error;
        EXPECT_FALSE(parse(c.args, o, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    EXPECT_NE(engine::sdl::usageText("merryden").find("--offscreen"), std::string::npos);
}

TEST(CommandLine, AssetsAreLookedForInOrder) {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "merryden-cmdline-XXXXXX").string();
    // mkdtemp overwrites the six X characters in place, so pattern names the real folder only
    // after this call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path exe = pattern;
    fs::create_directories(exe / "bin");
    const std::string bin = (exe / "bin").string() + "/";
    using engine::sdl::findAssetsDir;
    // The test creates none of /given, /env and /src, so a folder named outright comes back
    // without having to exist, with a slash added.
    EXPECT_EQ(findAssetsDir("/given", bin, "/env", "/src"), "/given/");
    EXPECT_EQ(findAssetsDir("", bin, "/env", "/src"), "/env/"); // nothing next to the program
    EXPECT_EQ(findAssetsDir("", bin, nullptr, "/src/assets"), "/src/assets/");
    EXPECT_EQ(findAssetsDir("", bin, "", "/src"), "/src/"); // an empty variable is unset
    fs::create_directories(exe / "share" / "merryden");     // an installed copy: PREFIX/bin, PREFIX/share
    // The result is compared as text, so the path from bin up to its parent must come back without
    // a ".." in it.
    EXPECT_EQ(findAssetsDir("", bin, "/env", "/src"), (exe / "share" / "merryden").string() + "/");
    fs::create_directories(exe / "bin" / "assets"); // assets beside the program come first
    EXPECT_EQ(findAssetsDir("", bin, "/env", "/src"), bin + "assets/");
    // Failed EXPECT checks don't leave the test, so the folder is removed after them too.
    fs::remove_all(exe);
}
