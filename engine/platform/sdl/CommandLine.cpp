/*
 * Turns the desktop program's arguments into a LaunchOptions and finds the assets folder.
 * parseCommandLine() makes one pass over the arguments, checking each value as it is read, and
 * tests which options may go together only after the pass, so their order on the command line does
 * not matter. It stops at the first problem, leaving `out` partly filled, so a caller must not use
 * the options after a false result. findAssetsDir() is separate and takes the parsed folder as its
 * first choice.
 */
#include "CommandLine.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>

namespace engine::sdl {

namespace {

constexpr int kMaxSide = 16384; // pixels; larger sizes are refused rather than allocated
// The longer side at most this many times the shorter: from a tall phone (9:21) to a wide
// monitor (32:9) with room to spare. A sliver such as 16384 x 1 shows nothing of the game and
// makes every frame cost seconds and a gigabyte.
constexpr int kMaxAspect = 4;

// Both numbers must fill their side of the "x" completely. For "640x1136" the x is at 3, so the
// first number must end there and the second, read from 4, must end the string. "64 0x10" is
// refused because the first number ends at 2. w and h are written only on success.
bool readSize(const std::string& s, int& w, int& h) {
    const size_t x = s.find_first_of("xX");
    if (x == std::string::npos || x == 0 || x + 1 >= s.size()) return false;
    char* end = nullptr;
    errno = 0;
    long a = std::strtol(s.c_str(), &end, 10);
    if (end != s.c_str() + x || errno) return false;
    long b = std::strtol(s.c_str() + x + 1, &end, 10);
    if (*end != '\0' || errno) return false;
    if (a <= 0 || b <= 0 || a > kMaxSide || b > kMaxSide) return false;
    w = int(a);
    h = int(b);
    return true;
}

bool readUnsigned(const std::string& s, unsigned long& v) {
    // strtoul accepts "-1" and wraps it to the largest value, so a leading sign is turned away
    // before the call.
    if (s.empty() || s[0] == '-' || s[0] == '+') return false;
    char* end = nullptr;
    errno = 0;
    // v is overwritten even when the text turns out to be bad. That suits the callers, which give
    // up on a false result.
    v = std::strtoul(s.c_str(), &end, 10);
    return *end == '\0' && !errno;
}

// An empty folder stays empty; a slash added to it would name the root of the file system.
std::string withSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

} // namespace

bool parseCommandLine(int argc, const char* const* argv, LaunchOptions& out, std::string& error) {
    // Starts from the defaults, so nothing from an earlier parse remains in `out`.
    out = LaunchOptions();
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool inlineValue = false;
        // The split is at the first '=', so "--script=a=b" gives the value "a=b". arg keeps only
        // the option's name, which the comparisons and error messages below rely on.
        if (arg.rfind("--", 0) == 0) {
            const size_t eq = arg.find('=');
            if (eq != std::string::npos) {
                value = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
                inlineValue = true;
            }
        }
        // Yields the inline value if there was one, else consumes the next argument; the ++i also
        // makes the loop skip it. That argument is taken whatever it looks like, which lets
        // "--script -" name standard input.
        auto takeValue = [&](std::string& v) {
            if (inlineValue) {
                v = value;
                return true;
            }
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            v = argv[++i];
            return true;
        };
        // For options without a value: "--mute=1" is an error instead of being silently taken as
        // "--mute".
        auto flag = [&](bool& f) {
            if (inlineValue) {
                error = arg + " takes no value";
                return false;
            }
            f = true;
            return true;
        };
        std::string v;
        if (arg == "--help" || arg == "-h") {
            if (!flag(out.help)) return false;
        } else if (arg == "--version") {
            if (!flag(out.version)) return false;
        } else if (arg == "--fullscreen") {
            if (!flag(out.fullscreen)) return false;
        } else if (arg == "--mute") {
            if (!flag(out.mute)) return false;
        } else if (arg == "--offscreen") {
            if (!flag(out.offscreen)) return false;
        } else if (arg == "--demo") {
            if (!flag(out.demo)) return false;
        } else if (arg == "--editor") {
            // The level number is optional: "--editor", "--editor 12", "--editor=12".
            out.editor = true;
            // Only an argument that starts with a digit is taken as the level. In "--editor
            // --mute" the second word is left for the next round, and editorLevel stays 0, a new
            // level.
            if (inlineValue || (i + 1 < argc && argv[i + 1][0] >= '0' && argv[i + 1][0] <= '9')) {
                v = inlineValue ? value : argv[++i];
                unsigned long n = 0;
                if (!readUnsigned(v, n) || n < 1 || n > 999) {
                    error = "--editor wants a level number 1-999, not \"" + v + "\"";
                    return false;
                }
                out.editorLevel = static_cast<int>(n);
            }
        } else if (arg == "--assets" || arg == "--data-dir" || arg == "--script" || arg == "--record" ||
                   arg == "--replay" || arg == "--bot-game") {
            // An option added to the condition above also needs its own branch in the chain below,
            // which otherwise stores the value in replay.
            if (!takeValue(v)) return false;
            // "--assets=" gets this far with an empty value. Empty means "not given" in
            // LaunchOptions, so storing it would lose the option without a word.
            if (v.empty()) {
                error = arg + " needs a non-empty value";
                return false;
            }
            (arg == "--assets"     ? out.assetsDir
             : arg == "--data-dir" ? out.dataDir
             : arg == "--script"   ? out.script
             : arg == "--record"   ? out.record
             : arg == "--bot-game" ? out.botGame
                                   : out.replay) = v;
        } else if (arg == "--monkey") {
            if (!takeValue(v)) return false;
            if (!readUnsigned(v, out.monkeySeed)) {
                error = "--monkey wants a seed, a whole number, not \"" + v + "\"";
                return false;
            }
            out.monkey = true;
        } else if (arg == "--monkey-seconds") {
            if (!takeValue(v)) return false;
            unsigned long seconds = 0;
            if (!readUnsigned(v, seconds) || seconds < 1 || seconds > 86400) {
                error = "--monkey-seconds wants 1 to 86400, not \"" + v + "\"";
                return false;
            }
            out.monkeySeconds = double(seconds);
        } else if (arg == "--monkey-save") {
            if (!takeValue(v)) return false;
            if (v != "fresh" && v != "seasoned") {
                error = "--monkey-save wants fresh or seasoned, not \"" + v + "\"";
                return false;
            }
            out.monkeySave = v;
        } else if (arg == "--until") {
            if (!takeValue(v)) return false;
            // 0 is the stored sign for "play to the end", so it cannot be asked for as a frame.
            if (!readUnsigned(v, out.until) || out.until == 0) {
                error = "--until wants a frame number from 1, not \"" + v + "\"";
                return false;
            }
        } else if (arg == "--window" || arg == "--size") {
            if (!takeValue(v)) return false;
            int w = 0, h = 0;
            if (!readSize(v, w, h)) {
                error = arg + " wants WIDTHxHEIGHT in pixels (1 to 16384), not \"" + v + "\"";
                return false;
            }
            // readSize() has capped both sides, so the products reach at most 4 * 16384 = 65536
            // and fit an int. 640x2560 is just allowed, 640x2561 is not.
            if (w > kMaxAspect * h || h > kMaxAspect * w) {
                error = arg + " " + v + ": no screen has that shape; the longer side may be at most " +
                        std::to_string(kMaxAspect) + " times the shorter";
                return false;
            }
            if (arg == "--window") {
                out.windowWidth = w;
                out.windowHeight = h;
            } else {
                out.surfaceWidth = w;
                out.surfaceHeight = h;
            }
        } else if (arg == "--seed") {
            if (!takeValue(v)) return false;
            if (!readUnsigned(v, out.seed)) {
                error = "--seed wants a whole number, not \"" + v + "\"";
                return false;
            }
            // Tells "--seed 0" from no seed at all, since seed is 0 in both cases.
            out.hasSeed = true;
        } else {
            // Quotes the argument as typed, with any "=value" that arg has lost. No value has been
            // consumed on this path, so i still points at it.
            error = "unknown option \"" + std::string(argv[i]) + "\"";
            return false;
        }
    }
    if (!out.replay.empty() && !out.record.empty()) {
        error = "--record and --replay cannot go together";
        return false;
    }
    if (out.monkey && (!out.replay.empty() || !out.script.empty())) {
        error = "--monkey plays by itself: not with --replay or --script";
        return false;
    }
    // --replay needs no test of its own here: --record is required, and the first check has
    // already refused the two together.
    if (!out.botGame.empty() && (!out.offscreen || out.record.empty() || !out.script.empty() || out.monkey ||
                                 out.editor || !out.dataDir.empty())) {
        error = "--bot-game repeats a simulator's game offscreen into --record FILE, on its own (in a "
                "scratch player folder: not with --data-dir)";
        return false;
    }
    // until is nonzero only if the option was given, because the parser refuses 0.
    if (out.until && out.replay.empty()) {
        error = "--until goes with --replay";
        return false;
    }
    return true;
}

std::string usageText(const std::string& program) {
    return "Usage: " + program +
           " [options]\n"
           "\n"
           "  --help              this text\n"
           "  --version           the version\n"
           "  --assets DIR        the game's files (default: assets/ next to the program,\n"
           "                      else ../share/merryden/ from it as installed,\n"
           "                      else $MERRYDEN_ASSETS, else the source tree's assets/)\n"
           "  --data-dir DIR      where the player's progress is kept (default below)\n"
           "  --window WxH        window size (default 540x960)\n"
           "  --fullscreen        start in full screen (F11 toggles it)\n"
           "  --mute              start with music and sound effects off\n"
           "  --offscreen         no window: render to a 640x1136 surface on virtual time\n"
           "  --size WxH          the offscreen surface size\n"
           "  --script FILE       play an input script (- for standard input); see docs/offscreen.md\n"
           "  --seed N            seed the game's random generators, for repeatable runs\n"
           "  --record FILE       write a replay of this session (see docs/replay.md)\n"
           "  --replay FILE       play a replay back, in a scratch data folder unless --data-dir\n"
           "  --until FRAME       with --replay: stop at that frame (then --script runs)\n"
           "  --monkey SEED       random play that checks the game after every frame (soak tests);\n"
           "                      --monkey-seconds S of game time (120), --monkey-save fresh|seasoned\n"
           "  --demo              the renderer demo instead of the game\n"
           "  --editor [N]        the level editor on levels/level_NN.txt (docs/editor.md)\n";
}

// Only the two places beside the executable are checked for existence. A given folder, the
// environment's and the fallback are returned unchecked, so a wrong --assets is not quietly
// replaced by another folder.
std::string findAssetsDir(const std::string& given, const std::string& exeDir, const char* env,
                          const std::string& fallback) {
    if (!given.empty()) return withSlash(given);
    // With an error code, is_directory() answers false for a folder it cannot examine instead of
    // throwing.
    std::error_code ec;
    if (!exeDir.empty()) {
        if (std::filesystem::is_directory(exeDir + "assets", ec)) return exeDir + "assets/";
        // Installed: PREFIX/bin/merryden reads PREFIX/share/merryden/.
        const std::filesystem::path installed = std::filesystem::path(exeDir) / ".." / kInstalledAssets;
        // The ".." is removed from the text only after the folder was found: with exeDir
        // "/usr/bin/" the result is "/usr/share/merryden/".
        if (std::filesystem::is_directory(installed, ec))
            return withSlash(installed.lexically_normal().string());
    }
    if (env && *env) return withSlash(env);
    return withSlash(fallback);
}

} // namespace engine::sdl
