// merryden-sim: runs the real board of one level headless, in virtual time, driven by commands
// read from standard input, and prints the board's state as JSON. For level makers and tests.
//
//   merryden-sim [--assets DIR] [--data-dir DIR] [--seed N] [--check] (--level N | --file PATH)
//   merryden-sim --bot random|greedy|search --runs N [--seed S] [--jobs N] [--think SECONDS]
//                [--check] (--level N | --file PATH | --levels A-B)
//                [--replay-out DIR [--replay-only won|lost] [--game PATH]]
//
// Commands, one per line ('#' starts a comment): drag A DIR, tap A, prop P, wait S, settle, dump.
// Exit status: 0 done, 1 the level cannot be read or played, 2 a bad argument or command,
// 3 an invariant of the board broke (--check), 4 a replay asked for (--replay-out) could not be
// written. With --bot no commands are read: the bot plays
// each level N times and prints one JSON line per level. See docs/simulator.md.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Bot.h"
#include "BotReplay.h"
#include "Processes.h"
#include "SimHost.h"
#include "board/BoardState.h"
#include "board/MapBoard.h"
#include "board/Random.h"
#include "data/SysMap.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/testing/Harness.h"
#include "windows/PublicPopWin.h"

namespace {

// The length of one virtual frame. Waiting and settling both turn seconds into a whole number of
// these frames, so board time moves in steps of this size.
constexpr double kFrame = engine::testing::Harness::FRAME;
constexpr double kSettleLimit = 120.0; ///< seconds `settle` waits at most
// One day, 86400 seconds, the same bound that the usage text of the wait command gives. It also
// keeps the frame count worked out from it finite.
constexpr double kMaxWait = 24 * 3600.0;

// What the command line asked for. A number of -1 or an empty string means the option was not
// given, and main relies on that to refuse combinations that do not go together, so a new option
// needs a default that no accepted value can equal.
struct Options {
    std::string assets;
    std::string dataDir;
    std::string file;
    int level = -1;
    // Kept apart from the number because 0 is an accepted seed, so the number alone cannot tell
    // whether --seed was given.
    bool seeded = false;
    unsigned long seed = 0;
    bool check = false;
    std::string bot;        ///< --bot: play with this bot instead of reading commands
    long long runs = -1;    ///< --runs
    int lastLevel = -1;     ///< --levels A-B: level is A, lastLevel B
    int jobs = -1;          ///< --jobs: games played at once; default the cores
    double think = -1;      ///< --think: game seconds at rest before each of the bot's moves
    std::string replayOut;  ///< --replay-out: the folder for the games' replays
    std::string replayOnly; ///< --replay-only won|lost
    std::string game;       ///< --game: the game program that records them
};

// Returns the exit status for a bad argument, so a caller can report and leave main in one
// statement.
int usage(const char* why) {
    std::fprintf(
        stderr,
        "merryden-sim: %s\n"
        "usage: merryden-sim [--assets DIR] [--data-dir DIR] [--seed N] [--check] (--level N | "
        "--file PATH)\n"
        "       merryden-sim --bot random|greedy|search --runs N [--seed S] [--jobs N] [--think SECONDS] "
        "[--check] "
        "(--level N | "
        "--file PATH | --levels A-B)\n"
        "                    [--replay-out DIR [--replay-only won|lost] [--game PATH]]\n",
        why);
    return 2;
}

// Accepts only a string that is a number to its last character: "12" passes, "12x" stops at the x
// and fails. The empty string is refused first, because strtoll would stop at its terminator and
// look successful. errno is cleared beforehand since strtoll sets it only on trouble, such as a
// number too large. The output may be written even when the result is false.
bool parseInt(const std::string& s, long long& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtoll(s.c_str(), &end, 10);
    return errno == 0 && end && *end == '\0';
}

// The level number in a name of the form "map_N.dat", else 0.
int mapIdFromPath(const std::string& path) {
    // The prefix and the ending take four characters each, so a name of eight or fewer has no room
    // for digits. In "map_12.dat", ten characters long, the two characters from position 4 give
    // 12.
    const std::string name = std::filesystem::path(path).filename().string();
    if (name.rfind("map_", 0) != 0 || name.size() <= 8 || name.substr(name.size() - 4) != ".dat") return 0;
    long long n = 0;
    // The upper bound keeps the conversion to int in range.
    if (!parseInt(name.substr(4, name.size() - 8), n) || n < 0 || n > 1000000000) return 0;
    return int(n);
}

// One game on one level. load() must succeed before run() is called, because the commands use the
// board without checking that it exists.
class Simulator {
  public:
    Simulator(const Options& options, engine::testing::HarnessOptions engineOptions)
        : options(options), engine(engineOptions) {}

    // Builds and starts the board; false (with a message) when the level cannot be played.
    bool load() {
        // Set before the board is created. The window requests are cleared too, because dump()
        // prints that list and it is to hold this game's requests.
        MapBoard::setDrawingEnabled(false);
        PublicPopWin::clearRequests();
        engine::RefPtr<SysMap> record;
        // main has already made sure that exactly one of a level number and a file path is given,
        // so no level number means there is a path.
        if (options.level >= 0) {
            record = SysMap::create(options.level);
            if (!record)
                return fail("cannot read " + SysMap::getFilePath(options.level) + " from the assets folder");
        } else {
            std::vector<uint8_t> bytes;
            std::string error;
            long long fileBytes = -1;
            if (!SysMap::readFile(options.file, bytes, error, &fileBytes))
                return fail(options.file + ": cannot open the file: " + error);
            // A file given by path has no level number of its own, so the number is taken from its
            // name: "map_12.dat" gives 12, and a name of another form gives 0.
            record =
                SysMap::createFromData(mapIdFromPath(options.file), bytes, options.file, &error, fileBytes);
            if (!record) return fail(options.file + ": " + error);
        }
        scene = engine::Scene::create();
        // The scene is put in place at once, before the board is added to it and before the first
        // frame runs.
        engine::Director::getInstance()->runWithScene(scene.get());
        engine::Director::getInstance()->applyPendingScene();
        board = MapBoard::create(record.get());
        // The host is attached before the board joins the scene and starts, so that a callback
        // made during either step has somewhere to go.
        board->setHost(&host);
        scene->addChild(board.get());
        // Tested before start(), so a level without a playable first board ends in exit status 1
        // and no command is read.
        if (board->isUnplayable()) return fail("the level is unplayable: no first board with a move");
        board->start();
        return true;
    }

    // Runs the commands; the exit status.
    int run(std::istream& in) {
        std::string line;
        int lineNo = 0;
        while (std::getline(in, line)) {
            // Counted before blank and comment lines are skipped, so the number in a message
            // matches the line in the input.
            ++lineNo;
            const size_t hash = line.find('#');
            // Cuts from the first '#' to the end, so a comment may follow a command: "tap 40 #
            // centre" is read as "tap 40".
            if (hash != std::string::npos) line.erase(hash);
            std::istringstream words(line);
            std::string command;
            if (!(words >> command)) continue;
            std::vector<std::string> args;
            for (std::string w; words >> w;)
                args.push_back(w);
            // The first status other than 0 ends the run and leaves the remaining input unread.
            // Reaching the end of the input gives 0, whether the level was won, lost or left
            // unfinished.
            int status = execute(lineNo, command, args);
            if (status != 0) return status;
        }
        return 0;
    }

  private:
    bool fail(const std::string& message) {
        std::fprintf(stderr, "merryden-sim: %s\n", message.c_str());
        return false;
    }

    // Gives the status for a bad command, which execute() and run() pass up unchanged to main.
    int badLine(int lineNo, const std::string& message) {
        std::fprintf(stderr, "merryden-sim: line %d: %s\n", lineNo, message.c_str());
        return 2;
    }

    // One frame of virtual time; with --check the board's invariants after it.
    int step() {
        // The check comes after the frame, so it sees the state the frame left behind. An empty
        // text means no invariant is broken; otherwise the result is 3, and callers must return it
        // at once to stop the run at that frame.
        engine.step();
        if (!options.check) return 0;
        const std::string problem = board->checkInvariants();
        if (problem.empty()) return 0;
        std::fprintf(stderr, "merryden-sim: invariant broken at %.4f s: %s\n",
                     engine::Director::getInstance()->getTotalTime(), problem.c_str());
        return 3;
    }

    // The return value is a status, not the cell: 0 means that the cell was stored, 2 that a
    // message was printed. The size is tested before the argument is read, and the range before
    // the conversion to int.
    int cellArg(int lineNo, const std::vector<std::string>& args, size_t i, int& cell) {
        long long n = 0;
        if (args.size() <= i || !parseInt(args[i], n)) return badLine(lineNo, "expected a cell number 0-80");
        if (n < 0 || n > 80) return badLine(lineNo, "cell " + args[i] + " is outside 0-80");
        cell = int(n);
        return 0;
    }

    // The grid gives a point in its own layer's space, while the touches sent to the engine are in
    // world space, hence the conversion.
    engine::Vec2 centre(int cell) const {
        return board->getGridLayer()->convertToWorldSpace(MapGrid::positionOf(cell));
    }

    // Returns 0 to go on, 2 for a bad command and 3 for a broken invariant. Arguments are checked
    // before the board is touched, so a refused command changes nothing.
    int execute(int lineNo, const std::string& command, const std::vector<std::string>& args) {
        auto arity = [&](size_t n) { return args.size() == n; };
        if (command == "drag") {
            int cell = 0;
            if (!arity(2)) return badLine(lineNo, "usage: drag A up|down|left|right");
            if (int s = cellArg(lineNo, args, 0, cell)) return s;
            // The drag covers one cell size, which carries the finger to the neighbouring cell; y
            // grows upwards, so "up" adds to it. An edge cell dragged outwards is not refused
            // here: the touch simply ends beyond the grid.
            engine::Vec2 delta;
            if (args[1] == "up")
                delta = {0, MapGrid::kSize};
            else if (args[1] == "down")
                delta = {0, -MapGrid::kSize};
            else if (args[1] == "left")
                delta = {-MapGrid::kSize, 0};
            else if (args[1] == "right")
                delta = {MapGrid::kSize, 0};
            else
                return badLine(lineNo, "unknown direction '" + args[1] + "'");
            return drag(centre(cell), centre(cell) + delta);
        }
        if (command == "tap") {
            int cell = 0;
            if (!arity(1)) return badLine(lineNo, "usage: tap A");
            if (int s = cellArg(lineNo, args, 0, cell)) return s;
            // Invariants are looked at only in step(), so with --check the outcome of a tap is
            // checked by the next drag, wait or settle.
            engine.tap(centre(cell));
            return 0;
        }
        if (command == "prop") {
            // The range test comes before the cast to PropsID below, so no other number reaches
            // the board.
            long long p = 0;
            if (!arity(1) || !parseInt(args[0], p) || p < 1 || p > 6)
                return badLine(lineNo, "usage: prop 1-6");
            // The command names no place, so a fixed point is used, converted to the board's own
            // space and set before the prop is used.
            board->setUsePropsPos(board->convertToNodeSpace(engine::Vec2(320, 100)));
            // A prop the board turns down is not an error: the reply says false and the run goes
            // on with status 0.
            const bool used = board->useProps(static_cast<PropsID>(p));
            std::printf("{\"prop\":%lld,\"used\":%s}\n", p, used ? "true" : "false");
            // Output to a pipe is buffered in blocks, so without the flush a program driving the
            // simulator could wait for a reply that is still held here.
            std::fflush(stdout);
            return 0;
        }
        if (command == "wait") {
            char* end = nullptr;
            // With a wrong number of arguments strtod is not called and end stays null, which the
            // test below refuses. That test also needs isfinite, because strtod accepts "inf" and
            // "nan".
            const double seconds = args.size() == 1 ? std::strtod(args[0].c_str(), &end) : -1;
            if (!arity(1) || !end || *end != '\0' || !std::isfinite(seconds) || seconds < 0 ||
                seconds > kMaxWait)
                return badLine(lineNo, "usage: wait SECONDS (0 to 86400)");
            // Rounds to the nearest whole frame: a time worth 2.4 frames runs 2, and one shorter
            // than half a frame runs none.
            const long frames = std::lround(seconds / kFrame);
            for (long i = 0; i < frames; ++i)
                if (int s = step()) return s;
            return 0;
        }
        if (command == "settle") {
            if (!arity(0)) return badLine(lineNo, "settle takes no argument");
            const long frames = std::lround(kSettleLimit / kFrame);
            for (long i = 0; i < frames; ++i) {
                // At least one frame runs before the board is asked whether it rests, so a touch
                // given just before has time to take effect.
                if (int s = step()) return s;
                if (board->isAtRest()) return 0;
                // Nothing here clears this flag once the board has raised it, so later settles
                // also end after one frame instead of waiting out the limit. The message is a
                // notice only, and the status stays 0.
                if (host.unplayable) {
                    std::fprintf(
                        stderr,
                        "merryden-sim: line %d: the board is unplayable: a chain never came to rest\n",
                        lineNo);
                    return 0;
                }
            }
            // Running out of time is reported but does not stop the run, so a following dump can
            // still show the board as it stands.
            std::fprintf(stderr, "merryden-sim: line %d: the board did not come to rest within %.0f s\n",
                         lineNo, kSettleLimit);
            return 0;
        }
        if (command == "dump") {
            if (!arity(0)) return badLine(lineNo, "dump takes no argument");
            std::printf("%s\n", dump().c_str());
            std::fflush(stdout);
            return 0;
        }
        return badLine(lineNo, "unknown command '" + command + "'");
    }

    // A player's drag: down at `from`, six moves a frame apart, up at `to`.
    int drag(const engine::Vec2& from, const engine::Vec2& to) {
        engine.touchDown(from);
        // A frame runs before each move, so the touch down has one to itself. The third move is at
        // 3/6, half way, and the sixth is at the end point, where the finger is lifted with no
        // further frame. What follows the lift plays out during later commands.
        for (int i = 1; i <= 6; ++i) {
            if (int s = step()) return s;
            engine.touchMove(from + (to - from) * (float(i) / 6.0f));
        }
        engine.touchUp(to);
        return 0;
    }

    std::string dump() const {
        // Puts together the board, the virtual time and the window requests recorded so far.
        // dump() without an argument writes compact JSON, so the reply takes one line.
        return BoardState::toJson(*board, engine::Director::getInstance()->getTotalTime(),
                                  PublicPopWin::getRequests())
            .dump();
    }

    Options options;
    // Members are destroyed in reverse order of declaration, so the references to the board and
    // scene below are released while the engine still exists. Keep it above them.
    engine::testing::Harness engine;
    SimHost host; // before the board, which points at it
    engine::RefPtr<engine::Scene> scene;
    engine::RefPtr<MapBoard> board;
};

} // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument, whatever it looks like, and moves the loop's index past it;
        // false when the command line ends there.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        long long n = 0;
        if (arg == "--check") {
            options.check = true;
        } else if (arg == "--assets") {
            if (!value(options.assets)) return usage("--assets needs a folder");
        } else if (arg == "--data-dir") {
            if (!value(options.dataDir)) return usage("--data-dir needs a folder");
        } else if (arg == "--seed") {
            if (!value(v) || !parseInt(v, n) || n < 0) return usage("--seed needs a number 0 or above");
            options.seeded = true;
            options.seed = static_cast<unsigned long>(n);
        } else if (arg == "--level") {
            if (!value(v) || !parseInt(v, n) || n < 1 || n > 1000000)
                return usage("--level needs a level number");
            options.level = int(n);
        } else if (arg == "--file") {
            if (!value(options.file)) return usage("--file needs a path");
        } else if (arg == "--bot") {
            if (!value(options.bot) || !isBotName(options.bot))
                return usage("--bot needs random or greedy, or search for the look-ahead bot");
        } else if (arg == "--runs") {
            if (!value(v) || !parseInt(v, n) || n < 1 || n > 100000)
                return usage("--runs needs a number 1-100000");
            options.runs = n;
        } else if (arg == "--jobs") {
            if (!value(v) || !parseInt(v, n) || n < 1 || n > 256) return usage("--jobs needs a number 1-256");
            options.jobs = int(n);
        } else if (arg == "--think") {
            char* end = nullptr;
            // A missing value leaves end null. An empty one must be refused separately, because
            // strtod would stop at its terminator as after a good number. The range is written as
            // a negated test so that "nan", for which both comparisons are false, is refused as
            // well.
            const double t = value(v) ? std::strtod(v.c_str(), &end) : -1;
            if (v.empty() || !end || *end != '\0' || !(t >= 0 && t <= 60))
                return usage("--think needs a number of seconds 0-60");
            options.think = t;
        } else if (arg == "--replay-out") {
            if (!value(options.replayOut) || options.replayOut.empty())
                return usage("--replay-out needs a folder");
        } else if (arg == "--replay-only") {
            if (!value(options.replayOnly) || (options.replayOnly != "won" && options.replayOnly != "lost"))
                return usage("--replay-only needs won or lost");
        } else if (arg == "--game") {
            if (!value(options.game) || options.game.empty())
                return usage("--game needs the game program's path");
        } else if (arg == "--levels") {
            long long a = 0, b = 0;
            // Splits at the first dash: "3-7" gives 3 and 7, and "5-5" is a range of one level. In
            // "-3-7" the part before the dash is empty, which parseInt refuses.
            const size_t dash = value(v) ? v.find('-') : std::string::npos;
            if (dash == std::string::npos || !parseInt(v.substr(0, dash), a) ||
                !parseInt(v.substr(dash + 1), b) || a < 1 || b < a || b > 1000000)
                return usage("--levels needs a range A-B of level numbers");
            // The first level goes into the same field that --level fills, so the test below for a
            // level or a file covers both options.
            options.level = int(a);
            options.lastLevel = int(b);
        } else {
            return usage(("unknown argument '" + arg + "'").c_str());
        }
    }
    // The two sides are equal when both a level and a file are given or when neither is, so this
    // one comparison refuses both cases.
    if ((options.level >= 0) == !options.file.empty()) return usage("give one of --level N or --file PATH");
    if (options.bot.empty() &&
        (options.runs >= 0 || options.lastLevel >= 0 || options.jobs >= 0 || options.think >= 0))
        return usage("--runs, --levels, --jobs and --think go with --bot");
    if (!options.bot.empty() && options.runs < 0) return usage("--bot needs --runs N");
    if (options.replayOut.empty() && (!options.replayOnly.empty() || !options.game.empty()))
        return usage("--replay-only and --game go with --replay-out");
    if (!options.replayOut.empty()) {
        if (options.bot.empty()) return usage("--replay-out goes with --bot");
        // The game reads its levels from its assets folder: a level file elsewhere cannot be replayed.
        if (!options.file.empty())
            return usage(
                "--replay-out needs --level or --levels (the game plays the levels of its assets folder)");
        // Looked up only when --game is absent. The program and the folder are both checked before
        // the first game, so a bad path does not come to light after a long series of runs.
        if (options.game.empty()) options.game = findGameProgram();
        if (options.game.empty())
            return usage("no game program (merryden) beside merryden-sim: give --game PATH");
        std::error_code ec;
        if (!std::filesystem::is_regular_file(options.game, ec))
            return usage(("--game " + options.game + ": no such program").c_str());
        // The error code is not examined, as the next test settles the matter: a folder that was
        // there already is as good as a new one. Passing it keeps the call from throwing.
        std::filesystem::create_directories(options.replayOut, ec);
        if (!std::filesystem::is_directory(options.replayOut, ec))
            return usage(("--replay-out " + options.replayOut + ": cannot make the folder").c_str());
    }

    engine::testing::HarnessOptions engineOptions;
    engineOptions.assetsDir = options.assets;
    if (engineOptions.assetsDir.empty()) {
        // The order is --assets, then the environment variable, then MERRYDEN_SOURCE_ASSETS. A
        // variable that is set but empty counts as not set.
        const char* env = std::getenv("MERRYDEN_ASSETS");
        engineOptions.assetsDir = env && *env ? env : MERRYDEN_SOURCE_ASSETS;
    }
    // Makes "data/assets" into "data/assets/". An empty path is left alone, since a lone slash
    // would turn it into the root folder.
    if (!engineOptions.assetsDir.empty() && engineOptions.assetsDir.back() != '/')
        engineOptions.assetsDir += '/';
    engineOptions.dataDir = options.dataDir;
    if (!engineOptions.dataDir.empty() && engineOptions.dataDir.back() != '/') engineOptions.dataDir += '/';

    if (!options.bot.empty()) {
        // A bot's runs are a sample: without --seed they start from seed 1, so that two versions
        // of a level are compared on the same games.
        BotOptions bot;
        bot.bot = options.bot;
        bot.runs = int(options.runs);
        bot.seed = options.seeded ? options.seed : 1;
        bot.file = options.file;
        bot.firstLevel = options.level;
        // A single level is a range of one: --level 12 gives 12 to 12. With --file both ends stay
        // -1.
        bot.lastLevel = options.lastLevel >= 0 ? options.lastLevel : options.level;
        bot.check = options.check;
        // Turns the "not given" value of -1 into no thinking time.
        bot.think = std::max(0.0, options.think);
        bot.jobs = options.jobs >= 1 ? options.jobs : sim::availableCores();
        bot.replayOut = options.replayOut;
        bot.replayOnly = options.replayOnly;
        bot.game = options.game;
        if (!bot.replayOut.empty()) {
            const std::string assets = engineOptions.assetsDir;
            // Returns true when no replay is wanted or when it was written, and false when writing
            // failed. It refers to this bot object rather than to a copy, so the object must
            // outlive the games; it does, as runBots returns before the block ends.
            bot.afterGame = [&bot, assets](int level, unsigned long seed, const GameResult& result) {
                if (!wantsReplay(bot, result)) return true;
                const std::string problem = writeReplay(bot, assets, planOf(level, seed, result));
                if (problem.empty()) return true;
                std::fprintf(stderr, "merryden-sim: %s\n", problem.c_str());
                return false;
            };
        }
        return runBots(bot, engineOptions);
    }

    // Without --seed both generators start from the clock, as the game does.
    seedGameRandom(options.seeded ? options.seed : static_cast<unsigned long>(std::time(nullptr)));

    int status = 0;
    {
        // The generators are seeded by now, so what the board draws from them while it is created
        // in load() already follows the seed.
        Simulator sim(options, engineOptions);
        // load() has already printed the reason, so only the status is left to give.
        if (!sim.load()) return 1;
        status = sim.run(std::cin);
    }
    return status;
}
