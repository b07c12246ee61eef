// The bots of merryden-sim. A bot waits until the board is at rest, lists the swaps that would
// clear something (a line or a pair of special pieces), picks one and makes it as a player's
// drag through the board's touch handlers, until the board asks for the victory or failure
// window. See docs/simulator.md.
#include "Bot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include <nlohmann/json.hpp>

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

// What clearing the piece of cell g does for the goal besides the cell itself: a shell layer
// of a shell goal, or a piece of a kind the goal still needs.
int goalValue(const MapBoard* b, const MapGrid* g) {
    if (b->targetType == 2) return g->shellCnt > 0 ? 1 : 0;
    if (b->targetType == 3 && g->item)
        for (int i = 0; i < 3; ++i)
            if (b->needClearCnt[i] > 0 && b->needClearItem[i] == g->item->itemId) return 1;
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
// one: the two pieces are exchanged in their cells for the scan and put back at once, and the
// scan's marks are restored, so the board is left exactly as it was.
std::vector<Candidate> listSwaps(MapBoard* b) {
    std::vector<Candidate> out;
    int kinds[81];
    for (int i = 0; i < 81; ++i)
        kinds[i] = b->grids[i]->enableMatchClear() ? b->grids[i]->item->itemId : 0;
    const bool guided =
        b->onlyEnableGrid[0] != MapBoard::kNoCell || b->onlyEnableGrid[1] != MapBoard::kNoCell;
    auto allowed = [&](int from, int to) {
        if (!guided) return true;
        const int dir = MapBoard::getMoveDirection(from, to);
        for (int i = 0; i < 2; ++i)
            if (b->onlyEnableGrid[i] == from && b->onlyEnableDir[i] == dir) return true;
        return false;
    };
    struct Marks {
        int group, shape, buff;
    } saved[81];
    for (int a = 0; a < 81; ++a) {
        for (int c : {a + 1, a + 9}) {
            if (c >= 81 || !MapBoard::isNearBy(a, c)) continue;
            MapGrid* ga = b->grids[a];
            MapGrid* gc = b->grids[c];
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
                for (int i = 0; i < 81; ++i)
                    saved[i] = {b->grids[i]->clearGroup, b->grids[i]->clearShape, b->grids[i]->createBuff};
                const int savedCnt = b->clearGroupCnt;
                const int savedSwap[2] = {b->swapGrid[0], b->swapGrid[1]};
                std::swap(ga->item, gc->item);
                b->swapGrid[0] = cand.from;
                b->swapGrid[1] = cand.to;
                b->createClearData();
                for (const MapGrid* g : b->grids) {
                    if (g->clearGroup != 0) cand.cleared += 1 + goalValue(b, g);
                    if (g->createBuff == BuffColorBomb)
                        cand.specials += 3;
                    else if (g->createBuff == BuffRange)
                        cand.specials += 2;
                    else if (g->createBuff != 0)
                        cand.specials += 1;
                }
                std::swap(ga->item, gc->item);
                b->swapGrid[0] = savedSwap[0];
                b->swapGrid[1] = savedSwap[1];
                b->clearGroupCnt = savedCnt;
                for (int i = 0; i < 81; ++i) {
                    b->grids[i]->clearGroup = saved[i].group;
                    b->grids[i]->clearShape = saved[i].shape;
                    b->grids[i]->createBuff = saved[i].buff;
                }
            }
            out.push_back(cand);
        }
    }
    return out;
}

struct GameResult {
    bool won = false;
    bool stuck = false; ///< the game had to be given up: no swap, or no rest, for too long
    int stars = 0;      ///< of a win; a lost game counts as no star
    unsigned score = 0;
    int limitLeft = -1; ///< moves or seconds left when the goal was reached
    int swaps = 0;
    double seconds = 0; ///< virtual seconds from the start to the window
};

// One game of one level with one seed.
class Game {
  public:
    Game(const BotOptions& options, Harness& engine, MapBoard* board, const SimHost& host, unsigned long seed)
        : options(options), engine(engine), board(board), host(host),
          rng(static_cast<std::mt19937::result_type>(seed)) {}

    // Plays to the end; the status: 0, or 3 when an invariant broke.
    int play(GameResult& result) {
        board->start();
        const double startTime = time();
        double idle = 0;
        while (!ended() && result.swaps < kMaxSwaps && time() < kGameLimit) {
            if (int s = settle(result)) return s;
            if (ended() || result.stuck) break;
            if (board->getGameStatus() != GameStatusPlaying) {
                // The goal is reached or the limit used up: the end-of-level sequence runs.
                for (int f = 0; f < 60; ++f)
                    if (int s = step()) return s;
                continue;
            }
            std::vector<Candidate> swaps = listSwaps(board);
            bool moved = false;
            while (!swaps.empty() && !moved) {
                const size_t pick = choose(swaps);
                const Candidate c = swaps[pick];
                swaps.erase(swaps.begin() + long(pick));
                const int before = board->dropMoveCnt;
                if (int s = drag(c.from, c.to)) return s;
                moved = board->dropMoveCnt != before;
                if (!moved) board->unselectGrid(); // refused: let the next touch start afresh
            }
            if (moved) {
                ++result.swaps;
                idle = 0;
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
        result.score = board->score;
        result.stars = result.won ? board->getStar() : 0;
        result.limitLeft = goalLeft;
        result.seconds = time() - startTime;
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

    size_t choose(const std::vector<Candidate>& swaps) {
        if (options.bot == "random") return size_t(rng() % swaps.size());
        size_t best = 0;
        for (size_t i = 1; i < swaps.size(); ++i)
            if (better(swaps[i], swaps[best])) best = i;
        return best;
    }

    int step() {
        engine.step();
        if (goalLeft < 0 && board->isTargetDone()) goalLeft = board->limitValue;
        if (!options.check) return 0;
        const std::string problem = board->checkInvariants();
        if (problem.empty()) return 0;
        std::fprintf(stderr, "merryden-sim: level %d, invariant broken at %.4f s: %s\n", board->mapId, time(),
                     problem.c_str());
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
        return board->gridLayer->convertToWorldSpace(MapGrid::positionOf(cell));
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
    std::mt19937 rng;
    int goalLeft = -1;
};

// The level record, or null with a message on standard error.
engine::RefPtr<SysMap> loadRecord(const BotOptions& options, int level) {
    engine::RefPtr<SysMap> record;
    if (options.file.empty()) {
        record = SysMap::create(level);
        if (!record)
            std::fprintf(stderr, "merryden-sim: cannot read %s from the assets folder\n",
                         SysMap::getFilePath(level).c_str());
        return record;
    }
    std::vector<uint8_t> bytes;
    std::string error;
    long long fileBytes = -1;
    if (!SysMap::readFile(options.file, bytes, error, &fileBytes)) {
        std::fprintf(stderr, "merryden-sim: %s: cannot open the file: %s\n", options.file.c_str(),
                     error.c_str());
        return record;
    }
    record = SysMap::createFromData(mapIdFromPath(options.file), bytes, options.file, &error, fileBytes);
    if (!record) std::fprintf(stderr, "merryden-sim: %s: %s\n", options.file.c_str(), error.c_str());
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

} // namespace

LevelReport playLevel(const BotOptions& options, const engine::testing::HarnessOptions& given, int level) {
    // Every game gets a fresh player's folder: a save left by one game must not change the next.
    engine::testing::HarnessOptions engineOptions = given;
    engineOptions.dataDir.clear();
    LevelReport report;
    std::vector<GameResult> results;
    int mapId = 0, limitType = 0;
    for (int run = 0; run < options.runs; ++run) {
        const unsigned long seed = options.seed + static_cast<unsigned long>(run);
        // The first run logs as the game does; the others would only repeat its lines.
        engine::setLogSink(run == 0 ? nullptr : quiet);
        Harness engine(engineOptions);
        engine::RefPtr<SysMap> record = loadRecord(options, level);
        if (!record) {
            report.status = 1;
            return report;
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
        GameResult result;
        int status = 0;
        if (board->isUnplayable()) {
            engine::setLogSink(nullptr);
            std::fprintf(
                stderr,
                "merryden-sim: level %d (seed %lu): the level is unplayable: no first board with a move\n",
                board->mapId, seed);
            status = 1;
        } else {
            mapId = board->mapId;
            limitType = board->limitType;
            status = Game(options, engine, board.get(), host, seed).play(result);
        }
        engine::setLogSink(nullptr);
        board->setHost(nullptr);
        board = nullptr;
        scene = nullptr;
        engine::Director::getInstance()->reset();
        UserData::destroyInstance();
        if (status != 0) {
            report.status = status;
            return report;
        }
        report.virtualSeconds += result.seconds;
        results.push_back(result);
    }

    nlohmann::ordered_json j;
    j["mapId"] = mapId;
    j["bot"] = options.bot;
    j["seed"] = options.seed;
    j["runs"] = options.runs;
    int wins = 0, stuck = 0;
    int stars[4] = {};
    double swaps = 0, seconds = 0;
    std::vector<long long> scores, left;
    for (const GameResult& r : results) {
        wins += r.won ? 1 : 0;
        stuck += r.stuck ? 1 : 0;
        ++stars[std::clamp(r.stars, 0, 3)];
        swaps += r.swaps;
        seconds += r.seconds;
        if (r.won) {
            scores.push_back(r.score);
            if (r.limitLeft >= 0) left.push_back(r.limitLeft);
        }
    }
    const double passRate = results.empty() ? 0 : double(wins) / double(results.size());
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
    j[limitType == MapLimitTime ? "secondsLeftP50" : "movesLeftP50"] = orNull(left, 0.5);
    j["avgSwaps"] = rounded(results.empty() ? 0 : swaps / double(results.size()), 2);
    j["avgSeconds"] = rounded(results.empty() ? 0 : seconds / double(results.size()), 2);
    j["stuck"] = stuck;
    const char* verdict = passRate < kTooHard                        ? "too hard"
                          : passRate > kTooEasy && mapId > kEasyFrom ? "too easy"
                                                                     : "ok";
    j["verdict"] = verdict;
    report.json = j.dump();
    return report;
}

bool isBotName(const std::string& name) {
    return name == "random" || name == "greedy";
}

int runBots(const BotOptions& options, const engine::testing::HarnessOptions& engineOptions) {
    int status = 0;
    const int first = options.file.empty() ? options.firstLevel : 0;
    const int last = options.file.empty() ? options.lastLevel : 0;
    for (int level = first; level <= last; ++level) {
        const LevelReport report = playLevel(options, engineOptions, level);
        if (report.status == 0) {
            std::printf("%s\n", report.json.c_str());
            std::fflush(stdout);
        }
        if (report.status == 3) return 3;
        if (report.status != 0) status = 1;
    }
    return status;
}
