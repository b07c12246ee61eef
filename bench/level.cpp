// One frame of the level scene in play on SDL's software renderer at 640 × 1136, with the frame's
// logic: with a combo banner and a few score flights always up, with swaps played one after
// another (clears, falls, refills), and with the pieces at rest; next to one full-screen texture
// copy (a 640 × 1136 opaque picture, copied unblended as the game copies its opaque pictures,
// drawn whole every frame) measured the same way in the same run. The level frame should cost at
// most 2.5 copies. Frames draw only what changed since the last; the counters say what the timed
// frames added: textures uploaded (should be 0), cached pictures drawn anew (0 while no cover
// changes), draw calls and the part of the screen drawn again per frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "BenchScene.h"
#include "app/Global.h"
#include "board/MapBoard.h"
#include "board/Random.h"
#include "engine/engine.h"
#include "level/BoardView.h"
#include "player/UserData.h"
#include "sdl/SdlPlatform.h"
#include "sdl/SdlRenderer.h"

using namespace engine;
using bench::BenchApp;

namespace {

// One timed frame, apart so that callgrind can collect only these
// (--toggle-collect='(anonymous namespace)::timedFrame(engine::sdl::Platform&)').
[[gnu::noinline]] void timedFrame(sdl::Platform& platform) {
    platform.stepFrame();
}

// Runs `scene` offscreen on a width × height surface for `settle` seconds, then measures; `eachFrame` (if
// any) runs before every measured frame. `blended` blends even opaque pictures, as every picture was drawn
// before; `whole` draws every frame whole (the yardsticks: a copy that changes nothing would otherwise cost
// nothing).
void runFrames(benchmark::State& state, const std::function<Scene*()>& scene,
               const std::function<void(int)>& eachFrame, bool blended = false, bool whole = false,
               double settle = 2.0, int width = 640, int height = 1136) {
    // The shipped art, and a player's folder of its own (never the real save).
    const std::filesystem::path data = std::filesystem::temp_directory_path() / "merryden-bench-level";
    std::filesystem::create_directories(data);
    FileUtils::getInstance()->setSearchPaths({std::string(MERRYDEN_SOURCE_ASSETS) + "/"});
    FileUtils::getInstance()->setWritablePath(data.string() + "/");
    sdl::PlatformConfig config;
    config.offscreen = true;
    config.surfaceWidth = width;
    config.surfaceHeight = height;
    config.mute = true;
    sdl::Platform platform(config);
    if (!platform.init()) {
        state.SkipWithError("SDL cannot start here");
        return;
    }
    {
        BenchApp app;
        app.scene = scene;
        platform.launch(app);
        sdl::SdlRenderer* r = platform.renderer();
        r->setOpaqueUnblended(!blended);
        r->setDamageTracking(!whole);
        platform.advance(settle); // the board is filled and at rest, textures uploaded
        const int uploads = r->textureUploadCount(), redraws = r->cacheRedrawCount();
        int frame = 0;
        long calls = 0;
        double damaged = 0;
        for (auto _ : state) {
            if (eachFrame) eachFrame(frame++);
            timedFrame(platform);
            calls += r->drawCallCount();
            damaged += double(r->damagedPixels());
        }
        int w = 0, h = 0;
        r->outputSize(w, h);
        state.counters["damaged"] =
            damaged / double(std::max<int64_t>(1, state.iterations())) / std::max(1.0, double(w) * h);
        state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
        state.counters["textures_uploaded"] = double(r->textureUploadCount() - uploads);
        state.counters["cache_redraws"] = double(r->cacheRedrawCount() - redraws);
        state.counters["sized_made"] = double(r->sizedCopyCount());
        state.counters["draw_calls"] = double(calls) / double(std::max<int64_t>(1, state.iterations()));
        state.SetLabel(platform.rendererName());
        Global::boardView = nullptr;
        Director::getInstance()->reset();
        UserData::destroyInstance();
    }
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
}

void BM_FullScreenTextureCopy(benchmark::State& state) {
    runFrames(state, bench::fullScreenCopyScene, nullptr, false, true);
}

// The same copy blended, the yardstick of the figures measured before opaque pictures were
// copied unblended.
void BM_FullScreenTextureCopyBlended(benchmark::State& state) {
    runFrames(state, bench::fullScreenCopyScene, nullptr, true, true);
}

// A combo banner always up (each lasts 1.15 s) and a few score tokens always flying.
void bannerAndFlights(int frame) {
    BoardView* view = Global::boardView;
    if (!view) return;
    if (frame % 60 == 0) view->playComboAction(5);
    if (frame % 10 == 0)
        view->updateScore(Vec2(float(100 + frame % 400), 400), int(view->getBoard()->getScore()) + 10);
}

Scene* levelEight() {
    seedGameRandom(3);
    MapBoard::setDrawingEnabled(true);
    for (int id = 1; id <= 8; ++id) // level 8 passed: no guide over the board
        UserData::getInstance()->setMapStar(id, 1);
    Global::setCurrMapId(8);
    return BoardView::scene(8);
}

// A player taps a piece, then a neighbour, every 45 frames, going round the board: swaps that
// match clear, fall and refill (and score); the others swap back.
void playSwaps(int frame) {
    BoardView* view = Global::boardView;
    if (!view) return;
    const int step = frame % 45, swap = frame / 45;
    const int cell = (swap * 7) % 72; // the rows but the last, and a different one each time
    const int other = swap % 2 == 0 && cell % 9 != 8 ? cell + 1 : cell + 9;
    if (step == 0) view->getBoard()->tapCell(cell);
    if (step == 2) view->getBoard()->tapCell(other);
}

void BM_LevelSceneSwaps(benchmark::State& state) {
    runFrames(state, levelEight, playSwaps, false, false, 5.0); // once the target window has gone
}

void BM_LevelSceneAtRest(benchmark::State& state) {
    runFrames(state, levelEight, nullptr);
}

// Every frame drawn whole, as before frames drew only what changed.
void BM_LevelSceneFrameWhole(benchmark::State& state) {
    runFrames(state, levelEight, bannerAndFlights, false, true);
}

void BM_LevelSceneFrame(benchmark::State& state) {
    runFrames(state, levelEight, bannerAndFlights);
}

// The same in the default window's 540 × 960, where nearly every picture is drawn scaled (and so
// from pictures made at their drawn size), beside a copy of that size.
void BM_FullScreenTextureCopy540(benchmark::State& state) {
    runFrames(state, bench::fullScreenCopyScene, nullptr, false, true, 2.0, 540, 960);
}

void BM_LevelSceneSwaps540(benchmark::State& state) {
    runFrames(state, levelEight, playSwaps, false, false, 5.0, 540, 960);
}

void BM_LevelSceneAtRest540(benchmark::State& state) {
    runFrames(state, levelEight, nullptr, false, false, 2.0, 540, 960);
}

} // namespace

BENCHMARK(BM_FullScreenTextureCopy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FullScreenTextureCopyBlended)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LevelSceneFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LevelSceneFrameWhole)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LevelSceneSwaps)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LevelSceneAtRest)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FullScreenTextureCopy540)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LevelSceneSwaps540)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LevelSceneAtRest540)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
