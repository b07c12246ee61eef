// One frame of the level scene in play on SDL's software renderer at 640 × 1136: the board, the
// HUD, a combo banner and a few score flights, with the frame's logic; next to one full-screen
// texture copy (a 640 × 1136 opaque picture, copied unblended as the game copies its opaque
// pictures) measured the same way in the same run. The level frame should cost at most 2.5
// copies. The counters say what the timed frames added: textures uploaded (should be 0), cached
// pictures drawn anew (0 while no cover changes) and draw calls per frame.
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

// Runs `scene` offscreen; `eachFrame` (if any) runs before every measured frame. `blended`
// blends even opaque pictures, as every picture was drawn before.
void runFrames(benchmark::State& state, const std::function<Scene*()>& scene,
               const std::function<void(int)>& eachFrame, bool blended = false) {
    // The shipped art, and a player's folder of its own (never the real save).
    const std::filesystem::path data = std::filesystem::temp_directory_path() / "merryden-bench-level";
    std::filesystem::create_directories(data);
    FileUtils::getInstance()->setSearchPaths({std::string(MERRYDEN_SOURCE_ASSETS) + "/"});
    FileUtils::getInstance()->setWritablePath(data.string() + "/");
    sdl::PlatformConfig config;
    config.offscreen = true;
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
        platform.advance(2.0); // the board is filled and at rest, textures uploaded
        const int uploads = r->textureUploadCount(), redraws = r->cacheRedrawCount();
        int frame = 0;
        long calls = 0;
        for (auto _ : state) {
            if (eachFrame) eachFrame(frame++);
            platform.stepFrame();
            calls += r->drawCallCount();
        }
        state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
        state.counters["textures_uploaded"] = double(r->textureUploadCount() - uploads);
        state.counters["cache_redraws"] = double(r->cacheRedrawCount() - redraws);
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
    runFrames(state, bench::fullScreenCopyScene, nullptr);
}

// The same copy blended, the yardstick of the figures measured before opaque pictures were
// copied unblended.
void BM_FullScreenTextureCopyBlended(benchmark::State& state) {
    runFrames(state, bench::fullScreenCopyScene, nullptr, true);
}

void BM_LevelSceneFrame(benchmark::State& state) {
    runFrames(
        state,
        [] {
            seedGameRandom(3);
            MapBoard::setDrawingEnabled(true);
            for (int id = 1; id <= 8; ++id) // level 8 passed: no guide over the board
                UserData::getInstance()->setMapStar(id, 1);
            Global::setCurrMapId(8);
            return BoardView::scene(8);
        },
        [](int frame) {
            BoardView* view = Global::boardView;
            if (!view) return;
            // A combo banner always up (each lasts 1.15 s) and a few score tokens always flying.
            if (frame % 60 == 0) view->playComboAction(5);
            if (frame % 10 == 0)
                view->updateScore(Vec2(float(100 + frame % 400), 400),
                                  int(view->getBoard()->getScore()) + 10);
        });
}

} // namespace

BENCHMARK(BM_FullScreenTextureCopy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FullScreenTextureCopyBlended)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LevelSceneFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
