// The bots of merryden-sim. A bot waits until the board is at rest, lists the swaps that would
// clear something (a line or a pair of special pieces), picks one and makes it as a player's
// drag through the board's touch handlers, until the board asks for the victory or failure
// window. See docs/simulator.md.
#include "Bot.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <random>
#include <vector>

#include <nlohmann/json.hpp>

#include "BotProgress.h"
#include "Processes.h"
#include "SimHost.h"
#include "board/MapBoard.h"
#include "board/Random.h"
#include "data/MapItemType.h"
#include "data/SysMap.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "player/UserData.h"
#include "windows/PublicPopWin.h"

namespace {

using engine::testing::Harness;

constexpr double kFrame = Harness::FRAME;
constexpr double kSettleLimit = 120.0;    ///< seconds a board may take to come to rest
constexpr double kNoSwapLimit = 30.0;     ///< seconds at rest with no swap the bot can make
constexpr double kGameLimit = 4 * 3600.0; ///< virtual seconds of one game at most
constexpr int kMaxSwaps = 2000;
/// The search bot plays out this many of the greedy bot's best swaps before each move, each
/// until the board is at rest again, for at most kLookaheadLimit virtual seconds.
constexpr int kSearchBudget = 6;
constexpr double kLookaheadLimit = 20.0;
constexpr int kLookaheadCalmTicks = 4;
/// Verdicts: below kTooHard wins a level is too hard; above kTooEasy, past level kEasyFrom, too easy.
constexpr double kTooHard = 0.3;
constexpr double kTooEasy = 0.95;
constexpr int kEasyFrom = 10;

void quiet(const char*) {}

// The level number in a name of the form "map_N.dat", else 0 (as for --file without a bot).
int mapIdFromPath(const std::string& path) {
    const std::string name = std::filesystem::path(path).filename().string();
    if (name.rfind("map_", 0) != 0 || name.size() <= 8 || name.substr(name.size() - 4) != ".dat") return 0;
    const std::string digits = name.substr(4, name.size() - 8);
    if (digits.empty() || digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), ::isdigit))
        return 0;
    return std::stoi(digits);
}

// The kind a piece matches with in a cell that allows matching, else 0 (as the match scan).
int matchKind(const MapItem* it) {
    if (!it || it->active || it->itemId < 1 || it->itemId > 6 || it->buff == BuffColorBomb || it->itemBlock)
        return 0;
    return it->itemId;
}

bool isColourPiece(const MapItem* it) {
    return it && it->type == int(MapItemType::Color);
}

// What clearing `piece` in cell g does for the goal besides the cell itself: a shell layer of a
// shell goal, or a piece of a kind the goal still needs.
int goalValue(const MapBoard* b, const MapGrid* g, const MapItem* piece) {
    if (b->getTargetType() == MapTargetShell) return g->shellCnt > 0 ? 1 : 0;
    if (b->getTargetType() == MapTargetClear && piece)
        for (int i = 0; i < 3; ++i)
            if (b->getNeedClearCnt()[i] > 0 && b->getNeedClearItem()[i] == piece->itemId) return 1;
    return 0;
}

// A swap the bot may make, dragged from `from` towards `to`, and what it would do now.
struct Candidate {
    int from = 0, to = 0;
    bool pair = false; ///< two special pieces (or a colour bomb and a piece) that combine
    int specials = 0;  ///< special pieces the lines would make: colour bomb 3, range 2, line 1
    int cleared = 0;   ///< cells in lines, plus their shell layers and pieces the goal needs
};

// Whether the greedy bot prefers a to b: a pair first, then more special pieces, then more
// cleared, then the lower cell on the board (the higher cell number: a clear low down lets more
// pieces fall, and more lines form by themselves).
bool better(const Candidate& a, const Candidate& b) {
    if (a.pair != b.pair) return a.pair;
    if (a.specials != b.specials) return a.specials > b.specials;
    if (a.cleared != b.cleared) return a.cleared > b.cleared;
    const int la = std::max(a.from, a.to), lb = std::max(b.from, b.to);
    if (la != lb) return la > lb;
    return std::min(a.from, a.to) > std::min(b.from, b.to);
}

// The length of the run of kind k through cell i along one axis (step 1 or 9) in `kinds`.
int runThrough(const int* kinds, int i, int step) {
    const int k = kinds[i];
    if (k == 0) return 0;
    int n = 1;
    for (int j = i - step; j >= 0 && (step == 9 || j / 9 == i / 9) && kinds[j] == k; j -= step)
        ++n;
    for (int j = i + step; j < 81 && (step == 9 || j / 9 == i / 9) && kinds[j] == k; j += step)
        ++n;
    return n;
}

// The swaps the board would take now that clear something. The board's own scan measures each
// one through its swap preview, which leaves the board as it is.
std::vector<Candidate> listSwaps(const MapBoard* b) {
    std::vector<Candidate> out;
    int kinds[81];
    for (int i = 0; i < 81; ++i)
        kinds[i] = b->getGrids()[i]->enableMatchClear() ? b->getGrids()[i]->item->itemId : 0;
    auto allowed = [b](int from, int to) { return b->isSwapAllowed(from, to); };
    for (int a = 0; a < 81; ++a) {
        for (int c : {a + 1, a + 9}) {
            if (c >= 81 || !MapBoard::isNearBy(a, c)) continue;
            const MapGrid* ga = b->getGrids()[a];
            const MapGrid* gc = b->getGrids()[c];
            if (!ga->enableMove() || !gc->enableMove()) continue;
            Candidate cand;
            if (allowed(a, c)) {
                cand.from = a;
                cand.to = c;
            } else if (allowed(c, a)) {
                cand.from = c;
                cand.to = a;
            } else {
                continue;
            }
            cand.pair = isColourPiece(ga->item) && isColourPiece(gc->item) &&
                        MapBoard::getBuffPair(ga->item->buff, gc->item->buff) != 0;
            // A quick look first: a line after the swap runs through one of the two cells.
            int k[81];
            std::copy(kinds, kinds + 81, k);
            k[a] = matchKind(gc->item);
            k[c] = matchKind(ga->item);
            const bool line = runThrough(k, a, 1) >= 3 || runThrough(k, a, 9) >= 3 ||
                              runThrough(k, c, 1) >= 3 || runThrough(k, c, 9) >= 3;
            if (!line && !cand.pair) continue;
            if (line) {
                const MapBoard::ClearMarks marks = b->previewSwap(cand.from, cand.to);
                for (int i = 0; i < 81; ++i) {
                    // The goal is judged on the pieces as they would lie after the swap.
                    const MapItem* piece = i == a ? gc->item : i == c ? ga->item : b->getGrids()[i]->item;
                    if (marks.group[i] != 0) cand.cleared += 1 + goalValue(b, b->getGrids()[i], piece);
                    if (marks.createBuff[i] == BuffColorBomb)
                        cand.specials += 3;
                    else if (marks.createBuff[i] == BuffRange)
                        cand.specials += 2;
                    else if (marks.createBuff[i] != 0)
                        cand.specials += 1;
                }
            }
            out.push_back(cand);
        }
    }
    return out;
}

// The seed of the search bot's look-ahead before swap `swap` of the game with seed `seed`: every
// candidate of one move sees the same new pieces, none of them the ones that will really come.
unsigned long lookaheadSeed(unsigned long seed, int swap) {
    uint64_t z = (uint64_t(seed) << 20) ^ uint64_t(swap) ^ 0x9e3779b97f4a7c15ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return static_cast<unsigned long>((z ^ (z >> 31)) & 0x7fffffffULL);
}

// One game of one level with one seed.
class Game {
  public:
    Game(const BotOptions& options, Harness& engine, MapBoard* board, const SimHost& host, unsigned long seed)
        : options(options), engine(engine), board(board), host(host), seed(seed),
          rng(static_cast<std::mt19937::result_type>(seed)) {}

    // Plays to the end; the status: 0, or 3 when an invariant broke.
    int play(GameResult& result) {
        board->start();
        const double startTime = time();
        double idle = 0;
        bool thought = false; // this move's time to look has been spent
        while (!ended() && result.swaps < kMaxSwaps && time() < kGameLimit) {
            if (int s = settle(result)) return s;
            if (ended() || result.stuck) break;
            if (board->getGameStatus() != GameStatusPlaying) {
                // The goal is reached or the limit used up: the end-of-level sequence runs.
                for (int f = 0; f < 60; ++f)
                    if (int s = step()) return s;
                continue;
            }
            if (options.think > 0 && !thought) {
                // A person looks at the board before a move; a seconds limit runs meanwhile.
                thought = true;
                for (double t = kFrame / 2; t < options.think && !ended(); t += kFrame)
                    if (int s = step()) return s;
                continue;
            }
            std::vector<Candidate> swaps = listSwaps(board);
            bool moved = false;
            while (!swaps.empty() && !moved) {
                const size_t pick = choose(swaps, result.swaps);
                const Candidate c = swaps[pick];
                swaps.erase(swaps.begin() + long(pick));
                const int before = board->getDropMoveCnt();
                BotDrag logged;
                logged.from = c.from;
                logged.to = c.to;
                logged.wait = frames == lastDragEnd ? -1 : resting ? int(frames - restSince) : -2;
                if (int s = drag(c.from, c.to)) return s;
                moved = board->getDropMoveCnt() != before;
                logged.accepted = moved;
                result.drags.push_back(logged);
                lastDragEnd = frames;
                if (!moved) board->unselectGrid(); // refused: let the next touch start afresh
            }
            if (moved) {
                ++result.swaps;
                idle = 0;
                thought = false;
                continue;
            }
            // Nothing to swap: the board shuffles by itself, or a seconds limit runs out.
            for (int f = 0; f < 60; ++f)
                if (int s = step()) return s;
            idle += 1.0;
            if (idle >= kNoSwapLimit) {
                result.stuck = true;
                break;
            }
        }
        if (!ended()) result.stuck = true;
        const auto& windows = PublicPopWin::getRequests();
        result.won = std::find(windows.begin(), windows.end(), "victory") != windows.end();
        result.score = board->getScore();
        result.stars = result.won ? board->getStar() : 0;
        result.limitLeft = goalLeft;
        result.seconds = time() - startTime;
        result.tail = int(frames - std::max(0L, lastDragEnd));
        result.goalScore = goalScore;
        return 0;
    }

  private:
    double time() const { return engine::Director::getInstance()->getTotalTime(); }

    // The level has ended: the board asked for a window other than a notice.
    bool ended() const {
        for (const std::string& w : PublicPopWin::getRequests())
            if (w.rfind("tip:", 0) != 0) return true;
        return false;
    }

    size_t choose(const std::vector<Candidate>& swaps, int swapNo) {
        if (options.bot == "random") return size_t(rng() % swaps.size());
        std::vector<size_t> order(swaps.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return better(swaps[a], swaps[b]); });
        if (options.bot != "search" || swaps.size() == 1) return order[0];
        // The search bot plays the greedy bot's first few choices out on copies of the game
        // and takes the one that came furthest; on a tie, the greedy bot's order decides.
        const unsigned long look = lookaheadSeed(seed, swapNo);
        size_t best = order[0];
        double bestValue = -std::numeric_limits<double>::infinity();
        for (size_t k = 0; k < order.size() && k < size_t(kSearchBudget); ++k) {
            const double value = lookahead(swaps[order[k]], look);
            if (value > bestValue) {
                bestValue = value;
                best = order[k];
            }
        }
        return best;
    }

    // What swap c leads to once its cascade has played out, measured on a copy of the whole game
    // (a forked process) whose random generators start from `look`; this game is not changed.
    double lookahead(const Candidate& c, unsigned long look) {
        std::string answer;
        const bool ok = sim::runInChild(
            [&]() -> std::string {
                engine::setLogSink(quiet);
                lookingAhead = true;
                seedGameRandom(look);
                const BoardProgress before = measureProgress(board);
                const int moves = board->getDropMoveCnt();
                drag(c.from, c.to);
                if (board->getDropMoveCnt() == moves) return "refused";
                // The cascade is over once nothing has changed for a few ticks and no lock is
                // held; the second of calm a player's move waits for is not needed to judge it.
                for (double t = 0; t < kLookaheadLimit && !ended() && !host.unplayable; t += kFrame) {
                    step();
                    if (board->getOpLockCnt() == 0 && board->getLoopLockCnt() == 0 &&
                        board->getNochangeCnt() >= kLookaheadCalmTicks)
                        break;
                }
                char text[64];
                std::snprintf(text, sizeof text, "%a", progressValue(before, measureProgress(board)));
                return text;
            },
            answer);
        char* end = nullptr;
        const double value = ok ? std::strtod(answer.c_str(), &end) : 0;
        if (!ok || end == answer.c_str()) return -std::numeric_limits<double>::infinity();
        return value;
    }

    int step() {
        engine.step();
        ++frames;
        if (!lookingAhead && goalScore < 0 && board->getGameStatus() != GameStatusPlaying)
            goalScore = board->getScore();
        const bool rest = board->isAtRest();
        if (rest && !resting) restSince = frames;
        resting = rest;
        if (goalLeft < 0 && board->isTargetDone()) goalLeft = board->getLimitValue();
        if (!options.check || lookingAhead) return 0;
        const std::string problem = board->checkInvariants();
        if (problem.empty()) return 0;
        std::fprintf(stderr, "merryden-sim: level %d, invariant broken at %.4f s: %s\n", board->getMapId(),
                     time(), problem.c_str());
        return 3;
    }

    int settle(GameResult& result) {
        for (double t = 0; t < kSettleLimit; t += kFrame) {
            if (int s = step()) return s;
            if (board->isAtRest() || ended()) return 0;
            if (host.unplayable) break; // a chain was cut off: this board never rests again
        }
        result.stuck = true;
        return 0;
    }

    engine::Vec2 centre(int cell) const {
        return board->getGridLayer()->convertToWorldSpace(MapGrid::positionOf(cell));
    }

    // A player's drag from the centre of `from` one cell towards `to`, as the drag command.
    int drag(int from, int to) {
        const engine::Vec2 a = centre(from), b = centre(to);
        engine.touchDown(a);
        for (int i = 1; i <= 6; ++i) {
            if (int s = step()) return s;
            engine.touchMove(a + (b - a) * (float(i) / 6.0f));
        }
        engine.touchUp(b);
        return 0;
    }

    const BotOptions& options;
    Harness& engine;
    MapBoard* board;
    const SimHost& host;
    unsigned long seed;
    std::mt19937 rng;
    int goalLeft = -1;
    // The drags are logged against the board's rest, which the real game sees the same way.
    long frames = 0;       ///< steps since the game began
    long restSince = 0;    ///< the step at which the board last came to rest
    bool resting = false;  ///< the board is at rest now
    long lastDragEnd = -1; ///< the step at which the last drag ended
    long long goalScore = -1;
    bool lookingAhead = false; ///< in a look-ahead copy: no invariant checks, nothing reported
};

// The level record, or null with the reason in `message`.
engine::RefPtr<SysMap> loadRecord(const BotOptions& options, int level, std::string& message) {
    engine::RefPtr<SysMap> record;
    if (options.file.empty()) {
        record = SysMap::create(level);
        if (!record)
            message = "merryden-sim: cannot read " + SysMap::getFilePath(level) + " from the assets folder";
        return record;
    }
    std::vector<uint8_t> bytes;
    std::string error;
    long long fileBytes = -1;
    if (!SysMap::readFile(options.file, bytes, error, &fileBytes)) {
        message = "merryden-sim: " + options.file + ": cannot open the file: " + error;
        return record;
    }
    record = SysMap::createFromData(mapIdFromPath(options.file), bytes, options.file, &error, fileBytes);
    if (!record) message = "merryden-sim: " + options.file + ": " + error;
    return record;
}

// The value at fraction p of the sorted values (nearest rank).
long long percentile(std::vector<long long> v, double p) {
    std::sort(v.begin(), v.end());
    size_t rank = size_t(std::ceil(p * double(v.size())));
    rank = std::clamp<size_t>(rank, 1, v.size());
    return v[rank - 1];
}

// v rounded to `decimals` places, for short JSON numbers.
double rounded(double v, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::round(v * scale) / scale;
}

// The games of a sweep, numbered level by level and run by run.
struct GameIndex {
    int first = 0, levels = 0, runs = 0;
    int count() const { return levels * runs; }
    int level(int i) const { return first + i / runs; }
    int run(int i) const { return i % runs; }
};

GameIndex sweepOf(const BotOptions& options) {
    GameIndex g;
    g.first = options.file.empty() ? options.firstLevel : 0;
    g.levels = options.file.empty() ? options.lastLevel - options.firstLevel + 1 : 1;
    g.runs = options.runs;
    return g;
}

constexpr int kReplayFailed = 4; ///< exit status: a replay asked for could not be written

// One game, and what is to be done after it (with --replay-out: its replay in the real game).
GameOutcome playAndReplay(const BotOptions& options, const engine::testing::HarnessOptions& engineOptions,
                          int level, int run) {
    GameOutcome o = playGame(options, engineOptions, level, run);
    if (o.status != 0 || !options.afterGame) return o;
    const unsigned long seed = options.seed + static_cast<unsigned long>(run);
    if (!options.afterGame(level, seed, o.result)) o.result.replayFailed = true;
    return o;
}

// One outcome as a line for the parent: the numbers, then the message (to the line's end).
std::string encode(int game, const GameOutcome& o) {
    const GameResult& r = o.result;
    char text[256];
    std::snprintf(text, sizeof text, "%d %d %d %d %d %d %d %u %d %d %a %d ", game, o.status, o.mapId,
                  o.limitType, r.won ? 1 : 0, r.stuck ? 1 : 0, r.stars, r.score, r.limitLeft, r.swaps,
                  r.seconds, r.replayFailed ? 1 : 0);
    std::string line = text;
    for (char c : o.message)
        line += c == '\n' ? ' ' : c;
    return line;
}

bool decode(const std::string& line, int& game, GameOutcome& o) {
    GameResult& r = o.result;
    int won = 0, stuck = 0, replayFailed = 0, consumed = 0;
    char seconds[64] = {};
    if (std::sscanf(line.c_str(), "%d %d %d %d %d %d %d %u %d %d %63s %d %n", &game, &o.status, &o.mapId,
                    &o.limitType, &won, &stuck, &r.stars, &r.score, &r.limitLeft, &r.swaps, seconds,
                    &replayFailed, &consumed) < 12)
        return false;
    r.won = won != 0;
    r.replayFailed = replayFailed != 0;
    r.stuck = stuck != 0;
    r.seconds = std::strtod(seconds, nullptr);
    o.message = line.substr(size_t(consumed));
    return true;
}

// Plays the sweep's games in `options.jobs` worker processes, worker w taking games w, w + jobs,
// ...; the levels are reported in order as soon as all their games are in.
int runInWorkers(const BotOptions& options, const engine::testing::HarnessOptions& engineOptions) {
    const GameIndex sweep = sweepOf(options);
    const int workers = std::clamp(options.jobs, 1, std::max(1, sweep.count()));
    std::vector<std::vector<GameOutcome>> outcomes(size_t(sweep.levels),
                                                   std::vector<GameOutcome>(size_t(sweep.runs)));
    std::vector<int> received(size_t(sweep.levels), 0);
    int next = 0, status = 0;
    bool replayFailed = false;
    std::string error;
    const bool ok = sim::runWorkers(
        workers,
        [&](int worker, sim::LineWriter& out) {
            for (int i = worker; i < sweep.count(); i += workers)
                if (!out.write(
                        encode(i, playAndReplay(options, engineOptions, sweep.level(i), sweep.run(i)))))
                    return;
        },
        [&](int, const std::string& line) {
            int game = 0;
            GameOutcome o;
            if (!decode(line, game, o) || game < 0 || game >= sweep.count()) return true;
            const size_t level = size_t(game / sweep.runs);
            if (o.result.replayFailed) replayFailed = true;
            outcomes[level][size_t(sweep.run(game))] = o;
            ++received[level];
            while (next < sweep.levels && received[size_t(next)] == sweep.runs) {
                const LevelReport report = summarize(options, outcomes[size_t(next)]);
                ++next;
                if (report.status == 0) {
                    std::printf("%s\n", report.json.c_str());
                    std::fflush(stdout);
                }
                if (report.status == 3) {
                    status = 3;
                    return false;
                }
                if (report.status != 0) status = 1;
            }
            return true;
        },
        error);
    if (!ok) {
        std::fprintf(stderr, "merryden-sim: %s\n", error.c_str());
        return status == 3 ? 3 : 1;
    }
    return status == 0 && replayFailed ? kReplayFailed : status;
}

} // namespace

GameOutcome playGame(const BotOptions& options, const engine::testing::HarnessOptions& given, int level,
                     int run) {
    // Every game gets a fresh player's folder, kept in memory: a save left by one game must not
    // change the next, and a sweep of thousands of games writes nothing to disk.
    engine::testing::HarnessOptions engineOptions = given;
    engineOptions.dataDir.clear();
    engineOptions.dataInMemory = true;
    GameOutcome outcome;
    const unsigned long seed = options.seed + static_cast<unsigned long>(run);
    // The first run logs as the game does; the others would only repeat its lines.
    engine::setLogSink(run == 0 ? nullptr : quiet);
    {
        Harness engine(engineOptions);
        // The seed gives the record's colour order, then deals the board from its start: a game
        // is its level and its seed alone, and the game deals a replay of it the same way.
        seedGameRandom(seed);
        engine::RefPtr<SysMap> record = loadRecord(options, level, outcome.message);
        if (!record) {
            engine::setLogSink(nullptr);
            outcome.status = 1;
            return outcome;
        }
        MapBoard::setDrawingEnabled(false);
        UserData::destroyInstance();
        PublicPopWin::clearRequests();
        seedGameRandom(seed);
        engine::RefPtr<engine::Scene> scene(engine::Scene::create());
        engine::Director::getInstance()->runWithScene(scene.get());
        engine::Director::getInstance()->applyPendingScene();
        engine::RefPtr<MapBoard> board(MapBoard::create(record.get()));
        SimHost host;
        board->setHost(&host);
        scene->addChild(board.get());
        outcome.mapId = board->getMapId();
        outcome.limitType = board->getLimitType();
        if (board->isUnplayable()) {
            outcome.message = "merryden-sim: level " + std::to_string(board->getMapId()) + " (seed " +
                              std::to_string(seed) + "): the level is unplayable: no first board with a move";
            outcome.status = 1;
        } else {
            outcome.status = Game(options, engine, board.get(), host, seed).play(outcome.result);
        }
        engine::setLogSink(nullptr);
        board->setHost(nullptr);
        board = nullptr;
        scene = nullptr;
        engine::Director::getInstance()->reset();
        UserData::destroyInstance();
    }
    return outcome;
}

LevelReport summarize(const BotOptions& options, const std::vector<GameOutcome>& outcomes) {
    LevelReport report;
    for (const GameOutcome& o : outcomes)
        report.replayFailed = report.replayFailed || o.result.replayFailed;
    for (const GameOutcome& o : outcomes) {
        if (o.status == 0) continue;
        if (!o.message.empty()) std::fprintf(stderr, "%s\n", o.message.c_str());
        report.status = o.status;
        return report;
    }
    const int mapId = outcomes.empty() ? 0 : outcomes.front().mapId;
    const int limitType = outcomes.empty() ? 0 : outcomes.front().limitType;
    nlohmann::ordered_json j;
    j["mapId"] = mapId;
    j["bot"] = options.bot;
    j["seed"] = options.seed;
    j["runs"] = options.runs;
    if (options.think > 0) j["think"] = options.think;
    int wins = 0, stuck = 0;
    int stars[4] = {};
    double swaps = 0, seconds = 0, leftOfWins = 0;
    std::vector<long long> scores, left;
    std::vector<int> leftOfAll; // a lost game has nothing left
    for (const GameOutcome& o : outcomes) {
        const GameResult& r = o.result;
        wins += r.won ? 1 : 0;
        stuck += r.stuck ? 1 : 0;
        ++stars[std::clamp(r.stars, 0, 3)];
        swaps += r.swaps;
        seconds += r.seconds;
        report.virtualSeconds += r.seconds;
        leftOfAll.push_back(r.won ? std::max(0, r.limitLeft) : 0);
        if (r.won) {
            scores.push_back(r.score);
            if (r.limitLeft >= 0) {
                left.push_back(r.limitLeft);
                leftOfWins += r.limitLeft;
            }
        }
    }
    const double games = double(outcomes.size());
    const double passRate = outcomes.empty() ? 0 : double(wins) / games;
    j["wins"] = wins;
    j["passRate"] = rounded(passRate, 4);
    j["stars"] = std::vector<int>(stars, stars + 4);
    auto orNull = [](const std::vector<long long>& v, double p) {
        return v.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(percentile(v, p));
    };
    j["scoreP10"] = orNull(scores, 0.1);
    j["scoreP50"] = orNull(scores, 0.5);
    j["scoreP90"] = orNull(scores, 0.9);
    j["limitType"] = limitType;
    const std::string unit = limitType == MapLimitTime ? "secondsLeft" : "movesLeft";
    j[unit + "P50"] = orNull(left, 0.5);
    j[unit + "Avg"] = left.empty() ? nlohmann::ordered_json(nullptr)
                                   : nlohmann::ordered_json(rounded(leftOfWins / double(left.size()), 2));
    // The best 5 % of all games (at least one) by what they had left.
    std::sort(leftOfAll.begin(), leftOfAll.end(), std::greater<>());
    const size_t best = std::max<size_t>(1, size_t(std::ceil(0.05 * games)));
    double bestSum = 0;
    for (size_t i = 0; i < best && i < leftOfAll.size(); ++i)
        bestSum += leftOfAll[i];
    j[unit + "Best5"] = leftOfAll.empty() ? nlohmann::ordered_json(nullptr)
                                          : nlohmann::ordered_json(rounded(bestSum / double(best), 2));
    j["avgSwaps"] = rounded(outcomes.empty() ? 0 : swaps / games, 2);
    j["avgSeconds"] = rounded(outcomes.empty() ? 0 : seconds / games, 2);
    j["stuck"] = stuck;
    const char* verdict = passRate < kTooHard                        ? "too hard"
                          : passRate > kTooEasy && mapId > kEasyFrom ? "too easy"
                                                                     : "ok";
    j["verdict"] = verdict;
    report.json = j.dump();
    return report;
}

LevelReport playLevel(const BotOptions& options, const engine::testing::HarnessOptions& engineOptions,
                      int level) {
    std::vector<GameOutcome> outcomes;
    for (int run = 0; run < options.runs; ++run) {
        outcomes.push_back(playAndReplay(options, engineOptions, level, run));
        if (outcomes.back().status != 0) break;
    }
    return summarize(options, outcomes);
}

bool isBotName(const std::string& name) {
    return name == "random" || name == "greedy" || (name == "search" && sim::canFork());
}

int runBots(const BotOptions& options, const engine::testing::HarnessOptions& engineOptions) {
    if (options.jobs > 1 && sim::canFork()) return runInWorkers(options, engineOptions);
    int status = 0;
    bool replayFailed = false;
    const GameIndex sweep = sweepOf(options);
    for (int level = sweep.first; level < sweep.first + sweep.levels; ++level) {
        const LevelReport report = playLevel(options, engineOptions, level);
        if (report.status == 0) {
            std::printf("%s\n", report.json.c_str());
            std::fflush(stdout);
        }
        if (report.status == 3) return 3;
        if (report.status != 0) status = 1;
        replayFailed = replayFailed || report.replayFailed;
    }
    return status == 0 && replayFailed ? kReplayFailed : status;
}
