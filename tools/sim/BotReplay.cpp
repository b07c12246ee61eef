/*
 * Turns a finished bot game into a replay recorded by the real game. planOf gathers the level,
 * seed, drags and result into a plan, toText writes it as lines of text and fromText reads such
 * text back with range checks. writeReplay puts the plan in a scratch folder, runs the game
 * program on it, waits for it to exit and copies the recording to the output folder only when the
 * exit status is 0. Failures travel back as text, with an empty string for success.
 */
#include "BotReplay.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <sstream>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Accepts a word only when all of it is a number within low..high: strtoll stops at the first
// character it cannot use, so "12x" leaves end short of the terminator. errno is cleared first
// because strtoll sets it on overflow but never resets it. out may be overwritten even when the
// result is false.
bool readNumber(const std::string& w, long long low, long long high, long long& out) {
    if (w.empty()) return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtoll(w.c_str(), &end, 10);
    return errno == 0 && end && *end == '\0' && out >= low && out <= high;
}

// A new empty folder under the system's temporary folder.
fs::path scratchFolder(const char* prefix) {
    std::random_device random;
    std::error_code ec;
    const fs::path tmp = fs::temp_directory_path(ec);
    for (int attempt = 0; attempt < 20; ++attempt) {
        const fs::path dir = tmp / (std::string(prefix) + std::to_string(random() % 100000000));
        // create_directory returns false for a name that already exists, so a folder is never
        // shared with another process; the loop then tries another number. After 20 failures the
        // caller gets an empty path.
        if (fs::create_directory(dir, ec)) return dir;
    }
    return {};
}

// A file that cannot be opened reads as an empty string.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs `args` (no shell: a path is only ever an argument) with standard output and error into
// `log`; the exit status, or -1 when it could not be started or did not exit.
int runProgram(const std::vector<std::string>& args, const fs::path& log, std::string& error) {
    std::vector<char*> argv;
    // The pointers refer to the strings in args, which must stay unchanged until the spawn. The
    // null pointer added afterwards marks the end of the list.
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Must follow the opening of descriptor 1, since it duplicates that one. Sharing one open file
    // also shares its write position, so output and errors do not overwrite each other.
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    pid_t pid = 0;
    // posix_spawn returns the error number itself instead of setting errno, and takes argv[0] as a
    // path without searching PATH.
    const int failed = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (failed != 0) {
        error = "cannot start " + args[0] + ": " + std::strerror(failed);
        return -1;
    }
    int raw = 0;
    // A signal can interrupt the wait while the child is still running, so EINTR just waits again.
    while (waitpid(pid, &raw, 0) < 0)
        if (errno != EINTR) {
            error = "lost " + args[0];
            return -1;
        }
    // A child killed by a signal has no exit status to return.
    if (!WIFEXITED(raw)) {
        error = args[0] + " ended abnormally";
        return -1;
    }
    return WEXITSTATUS(raw);
}

} // namespace

// One item per line, the drags in playing order: a drag from cell 12 to 13, begun 4 frames after
// the board came to rest and accepted, becomes "drag 12 13 4 1". A negative goalScore gets no
// line, as fromText refuses negative scores.
std::string BotGamePlan::toText() const {
    std::string s = std::string(kMagic) + " " + std::to_string(kFormat) + "\n";
    s += "level " + std::to_string(level) + "\n";
    s += "seed " + std::to_string(seed) + "\n";
    for (const BotDrag& d : drags)
        s += "drag " + std::to_string(d.from) + " " + std::to_string(d.to) + " " + std::to_string(d.wait) +
             " " + (d.accepted ? "1" : "0") + "\n";
    if (goalScore >= 0) s += "goal " + std::to_string(goalScore) + "\n";
    s += "end " + result + " " + std::to_string(score) + " " + std::to_string(tail) + "\n";
    return s;
}

// Starts from a fresh plan, so nothing of an earlier one survives; after a failure the fields read
// so far stay filled in, and the plan should not be used. Blank lines are skipped but still
// counted, which keeps the line numbers in errors right. The format line has to be the very first
// line.
bool BotGamePlan::fromText(const std::string& text, std::string& error) {
    *this = BotGamePlan();
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    bool ended = false;
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(lineNo) + ": " + why;
        return false;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;)
            w.push_back(word);
        if (w.empty()) continue;
        long long a = 0, b = 0, c = 0, d = 0;
        if (lineNo == 1) {
            if (w.size() != 2 || w[0] != kMagic) return fail("not a plan of a bot's game");
            if (!readNumber(w[1], kFormat, kFormat, a)) return fail("a plan of format " + w[1]);
        } else if (ended) {
            return fail("more after the end line");
        } else if (w[0] == "level") {
            if (w.size() != 2 || !readNumber(w[1], 1, 1000000, a)) return fail("level wants a level number");
            level = int(a);
        } else if (w[0] == "seed") {
            if (w.size() != 2 || !readNumber(w[1], 0, std::numeric_limits<long long>::max(), a))
                return fail("seed wants a number 0 or above");
            seed = static_cast<unsigned long>(a);
        } else if (w[0] == "drag") {
            // Cells are indexes into the 9 by 9 board, hence 0 to 80. A wait of -1 is valid: it
            // means no frame passed since the drag before.
            if (w.size() != 5 || !readNumber(w[1], 0, 80, a) || !readNumber(w[2], 0, 80, b) ||
                !readNumber(w[3], -1, 1 << 30, c) || !readNumber(w[4], 0, 1, d))
                return fail("drag wants two cells 0-80, the frames at rest (-1 or more) and 0 or 1");
            drags.push_back({int(a), int(b), int(c), d == 1});
        } else if (w[0] == "goal") {
            if (w.size() != 2 || !readNumber(w[1], 0, 0xffffffffLL, a)) return fail("goal wants a score");
            goalScore = a;
        } else if (w[0] == "end") {
            if (w[1] != "won" && w[1] != "lost" && w[1] != "stuck")
                return fail("end wants won, lost or stuck");
            if (!readNumber(w[2], 0, 0xffffffffLL, a) || !readNumber(w[3], 0, 1 << 30, b))
                return fail("end wants won, lost or stuck, the score and the frames after the last drag");
            result = w[1];
            score = unsigned(a);
            tail = int(b);
            ended = true;
        } else {
            return fail("unknown line \"" + w[0] + "\"");
        }
    }
    if (lineNo == 0) return fail("the file is empty");
    // A level line cannot carry 0, so 0 here means that none was read.
    if (level == 0) return fail("no level line");
    if (!ended) return fail("no end line");
    return true;
}

BotGamePlan planOf(int level, unsigned long seed, const GameResult& result) {
    BotGamePlan plan;
    plan.level = level;
    plan.seed = seed;
    plan.drags = result.drags;
    // A win takes precedence over stuck, and a game that is neither counts as lost.
    plan.result = result.won ? "won" : result.stuck ? "stuck" : "lost";
    plan.score = result.score;
    plan.tail = result.tail;
    plan.goalScore = result.goalScore;
    return plan;
}

bool wantsReplay(const BotOptions& options, const GameResult& result) {
    if (options.replayOut.empty()) return false;
    if (options.replayOnly == "won") return result.won;
    // Games given up as stuck are included here, because they were not won.
    if (options.replayOnly == "lost") return !result.won;
    return true;
}

// Level 12 with seed 3 won gives "level-12-seed-3-won.replay". Playing the same game again with
// the same result yields the same name, and writeReplay replaces the older file.
std::string replayFileName(const BotGamePlan& plan) {
    return "level-" + std::to_string(plan.level) + "-seed-" + std::to_string(plan.seed) + "-" + plan.result +
           ".replay";
}

std::string writeReplay(const BotOptions& options, const std::string& assetsDir, const BotGamePlan& plan) {
    const fs::path target = fs::path(options.replayOut) / replayFileName(plan);
    const fs::path work = scratchFolder("merryden-sim-replay-");
    if (work.empty()) return "no scratch folder for the game can be made";
    std::error_code ec;
    const fs::path planFile = work / "game.plan", log = work / "game.log", recording = work / "game.replay";
    {
        // The inner scope closes the stream, which hands its buffered text to the file before the
        // game opens it.
        std::ofstream out(planFile, std::ios::binary);
        out << plan.toText();
        if (!out) {
            fs::remove_all(work, ec);
            return "cannot write " + planFile.string();
        }
    }
    std::vector<std::string> args = {
        options.game, "--offscreen",      "--size",     "540x960",        "--seed", std::to_string(plan.seed),
        "--record",   recording.string(), "--bot-game", planFile.string()};
    if (!assetsDir.empty()) {
        args.push_back("--assets");
        args.push_back(assetsDir);
    }
    std::string error;
    // A negative status means the program did not run to a normal exit, and error says why; a
    // positive one is the game's own report of failure, explained in its log.
    const int status = runProgram(args, log, error);
    std::string problem, bonusNote;
    if (status < 0) {
        problem = error;
    } else if (status != 0) {
        std::string said = readAll(log);
        while (!said.empty() && said.back() == '\n')
            said.pop_back();
        // Splits the log at its last line break, trailing ones having been removed: the last line
        // goes into the returned problem, the lines before it to standard error. A log of one line
        // goes into the problem whole.
        const size_t last = said.rfind('\n');
        // What the game said before its last line tells why (a script line that failed, ...).
        if (last != std::string::npos) std::fprintf(stderr, "%s\n", said.substr(0, last).c_str());
        problem = "the game could not repeat it (status " + std::to_string(status) +
                  "): " + (last == std::string::npos ? said : said.substr(last + 1));
    } else {
        // Copying also works when the temporary folder lies on another file system, where a rename
        // would fail.
        fs::copy_file(recording, target, fs::copy_options::overwrite_existing, ec);
        if (ec) problem = "cannot write " + target.string() + ": " + ec.message();
        // The end-of-level bonus runs at the pace of the real game's effects: its points may differ.
        const std::string said = readAll(log);
        const size_t at = said.find(kFinalScore);
        if (at != std::string::npos) {
            const unsigned real =
                unsigned(std::strtoul(said.c_str() + at + std::strlen(kFinalScore), nullptr, 10));
            // A different final score is only mentioned in the success message; the replay is
            // kept.
            if (real != plan.score) bonusNote = "; the real game's bonus made it " + std::to_string(real);
        }
    }
    // Runs after success and failure alike, so the log and the recording must have been used by
    // now.
    fs::remove_all(work, ec);
    // The parenthesis opened here is closed by whichever of the two messages below is used.
    const std::string what = "level " + std::to_string(plan.level) + ", seed " + std::to_string(plan.seed) +
                             " (" + plan.result + ", score " + std::to_string(plan.score) + ", " +
                             std::to_string(plan.drags.size()) + " drags";
    if (!problem.empty()) return "no replay of " + what + "): " + problem;
    std::fprintf(stderr, "merryden-sim: %s: %s%s)\n", target.c_str(), what.c_str(), bonusNote.c_str());
    return "";
}

// Looks beside the running program first, then one folder up: from /a/build/sim/tool it tries
// /a/build/sim/merryden, then /a/build/merryden. Only a regular file that this user may execute
// counts; otherwise the result is empty.
std::string findGameProgram() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return "";
    for (const fs::path& dir : {self.parent_path(), self.parent_path().parent_path()}) {
        const fs::path game = dir / "merryden";
        if (fs::is_regular_file(game, ec) && ::access(game.c_str(), X_OK) == 0) return game.string();
    }
    return "";
}
