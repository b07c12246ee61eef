// Board benchmarks: the match scan and the move search on a full 9 x 9 board without lines, one
// board tick of a busy board, and a whole shipped level played to its end by a greedy player in
// virtual time with drawing off (reported as simulated seconds per wall second).
//
// For counting instructions with callgrind, `bench_board --count scan|search|nomove N` runs just
// that operation N times on the benchmark's board, e.g.
//   valgrind --tool=callgrind --toggle-collect='MapBoard::createClearData()' bench_board --count scan 10000
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "board/BoardHost.h"
#include "board/MapBoard.h"
#include "board/Random.h"
#include "data/SysMap.h"
#include "data/SysMapGrid.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/testing/Harness.h"
#include "player/UserData.h"
#include "windows/PublicPopWin.h"

namespace {

void quiet(const char*) {}

// A level record from cell words; colours 1-5 weighted equally.
SysMap* makeLevel(const std::vector<uint32_t>& cells, int limit = 30) {
    std::vector<uint8_t> bytes(SysMap::kFileBytes, 0);
    auto put = [&bytes](int word, int32_t v) {
        for (int b = 0; b < 4; ++b)
            bytes[size_t(word) * 4 + size_t(b)] = uint8_t(uint32_t(v) >> (8 * b));
    };
    put(0, 1);
    put(1, 100000000);
    put(4, 1);
    put(5, limit);
    for (int k = 0; k < 5; ++k)
        put(7 + k, 1);
    put(13, 1000);
    put(14, 2000);
    put(15, 3000);
    for (int i = 0; i < 81; ++i)
        put(SysMap::kHeaderWords + i, int32_t(cells[size_t(i)]));
    return SysMap::createFromData(1, bytes, "bench level");
}

uint32_t word(bool fillEntry, int itemId = 0) {
    SysMapGrid g;
    g.isExist = true;
    g.linkValue = SysMapGrid::kNoLink;
    g.fillEntry = fillEntry;
    g.itemId = itemId;
    return g.encode();
}

// No screen: banners and shots end at once; the end of the level and the shuffle notice go to
// the window manager's record, as in the game.
struct BenchHost : BoardHost {
    void updateScore(const engine::Vec2&, int) override {}
    void updateMapLimitValue() override {}
    void playComboAction(int) override {}
    void playBonusTimeAction(const std::function<void()>& cb) override { cb(); }
    void bonusAction(const std::function<void()>& cb, const engine::Vec2&) override { cb(); }
    void showShuffleTip(const std::function<void()>& cb) override { PublicPopWin::showTip(TipShuffle, cb); }
    void afterUseProps() override {}
    void onBoardUnplayable() override {}
    void onLevelEnd(const LevelResult& result, bool goalReached) override {
        if (result.won)
            PublicPopWin::showVictoryWin(result);
        else
            PublicPopWin::showFailedWin(goalReached ? FailedNoStar : FailedLimit);
    }
};

// The headless engine with one scene holding a board.
struct Bench {
    explicit Bench(SysMap* record, unsigned long seed) {
        engine::setLogSink(quiet);
        MapBoard::setDrawingEnabled(false);
        seedGameRandom(seed);
        UserData::destroyInstance();
        PublicPopWin::clearRequests();
        scene = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene.get());
        engine::Director::getInstance()->applyPendingScene();
        board = MapBoard::create(record);
        board->setHost(&host);
        scene->addChild(board.get());
    }
    ~Bench() {
        board = nullptr;
        scene = nullptr;
        engine::Director::getInstance()->reset();
        UserData::destroyInstance();
    }
    bool settle(double limit = 120) {
        for (double t = 0; t < limit; t += engine::testing::Harness::FRAME) {
            engine.step();
            if (board->isAtRest()) return true;
        }
        return false;
    }

    engine::testing::Harness engine;
    BenchHost host; // outlives the board
    engine::RefPtr<engine::Scene> scene;
    engine::RefPtr<MapBoard> board;
};

std::vector<uint32_t> fullBoard(bool entries) {
    std::vector<uint32_t> cells(81, word(false));
    if (entries)
        for (int c = 0; c < 9; ++c)
            cells[size_t(c)] = word(true);
    return cells;
}

// A full board without lines and without any move: colours in a pattern no swap can line up.
std::vector<uint32_t> noMoveBoard() {
    std::vector<uint32_t> cells(81);
    for (int i = 0; i < 81; ++i) {
        const int r = i / 9, c = i % 9;
        // Slots 1-5 shifted by two per row: no two equal neighbours, no equal pair two apart that
        // a neighbour could complete.
        cells[size_t(i)] = word(false, 1 + (c + 2 * r) % 5);
    }
    return cells;
}

void BM_MatchScan(benchmark::State& state) {
    engine::RefPtr<SysMap> record(makeLevel(fullBoard(false)));
    Bench bench(record.get(), 1);
    for (auto _ : state) {
        bench.board->createClearData();
        benchmark::DoNotOptimize(bench.board->getClearGroupCnt());
    }
}
BENCHMARK(BM_MatchScan);

void BM_MoveSearch(benchmark::State& state) {
    engine::RefPtr<SysMap> record(makeLevel(fullBoard(false)));
    Bench bench(record.get(), 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(bench.board->findNextMove());
}
BENCHMARK(BM_MoveSearch);

void BM_MoveSearchNoMove(benchmark::State& state) {
    engine::RefPtr<SysMap> record(makeLevel(noMoveBoard()));
    Bench bench(record.get(), 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(bench.board->findNextMove());
}
BENCHMARK(BM_MoveSearchNoMove);

// One tick of a busy board: the top five rows just emptied, the entries filling and every column
// falling.
void BM_BoardTickBusy(benchmark::State& state) {
    engine::RefPtr<SysMap> record(makeLevel(fullBoard(true)));
    Bench bench(record.get(), 1);
    bench.board->start();
    bench.settle();
    for (auto _ : state) {
        state.PauseTiming();
        bench.settle();
        for (int i = 0; i < 45; ++i)
            bench.board->getGrids()[i]->removeItem();
        state.ResumeTiming();
        bench.board->loop(MapBoard::kLoopInterval);
    }
}
BENCHMARK(BM_BoardTickBusy);

// The move that the last findNextMove() found, as a swap of two neighbours.
bool hintedSwap(const MapBoard* b, int& from, int& to) {
    const int a = b->getNextMove()[0], c = b->getNextMove()[1], mover = b->getNextMove()[2];
    if (mover < 0) {
        from = a;
        to = c;
        return true;
    }
    const int step = c - a;
    const int completions[2] = {step == 2 || step == 18 ? (a + c) / 2 : c + step,
                                step == 2 || step == 18 ? -1 : a - step};
    for (int target : completions) {
        if (target >= 0 && target < 81 && MapBoard::isNearBy(mover, target)) {
            from = mover;
            to = target;
            return true;
        }
    }
    return false;
}

// A whole level: the greedy player swaps the first move the search finds, until a window is asked.
void BM_GreedyLevel(benchmark::State& state) {
    const int level = int(state.range(0));
    double simulated = 0;
    unsigned long seed = 1;
    for (auto _ : state) {
        state.PauseTiming();
        engine::testing::HarnessOptions options;
        options.assetsDir = MERRYDEN_SOURCE_ASSETS;
        engine::testing::Harness probe(options); // search paths for the level file
        engine::RefPtr<SysMap> record(SysMap::create(level));
        state.ResumeTiming();
        Bench bench(record.get(), seed++);
        bench.board->start();
        const double start = engine::Director::getInstance()->getTotalTime();
        for (int move = 0; move < 200 && PublicPopWin::getRequests().empty(); ++move) {
            if (!bench.settle()) break;
            if (!PublicPopWin::getRequests().empty() || !bench.board->findNextMove()) break;
            int from = 0, to = 0;
            if (!hintedSwap(bench.board.get(), from, to)) break;
            bench.board->swapItem(from, to, false);
        }
        simulated += engine::Director::getInstance()->getTotalTime() - start;
    }
    state.counters["sim_s_per_wall_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
    state.counters["sim_s_per_level"] = benchmark::Counter(simulated / double(state.iterations()));
}
BENCHMARK(BM_GreedyLevel)->Arg(5)->Arg(23)->Arg(28)->Unit(benchmark::kMillisecond)->UseRealTime();

// --count scan|search|nomove N: N runs of one operation, for instruction counts under callgrind.
// The scan and the search cycle through 16 full boards without lines (seeds 1-16).
int countMode(const char* what, long n) {
    const bool noMove = std::strcmp(what, "nomove") == 0;
    engine::RefPtr<SysMap> record(makeLevel(noMove ? noMoveBoard() : fullBoard(false)));
    Bench bench(record.get(), 1);
    std::vector<engine::RefPtr<MapBoard>> boards;
    for (unsigned long seed = 1; seed <= 16; ++seed) {
        seedGameRandom(seed);
        boards.emplace_back(MapBoard::create(record.get()));
        bench.scene->addChild(boards.back().get());
    }
    long found = 0;
    for (long i = 0; i < n; ++i) {
        MapBoard* b = boards[size_t(i % 16)].get();
        if (std::strcmp(what, "scan") == 0) {
            b->createClearData();
            found += b->getClearGroupCnt();
        } else {
            found += b->findNextMove() ? 1 : 0;
        }
    }
    std::printf("%s x %ld: %ld\n", what, n, found);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--count") == 0) return countMode(argv[2], std::atol(argv[3]));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
