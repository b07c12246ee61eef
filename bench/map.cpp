// A world-map frame while the map scrolls (tiles, level nodes, animals, marker and HUD) on SDL's
// software renderer at 640 x 1136, and the map at rest, beside one full-screen texture copy
// (drawn whole every frame) measured the same way in the same run; frames draw only what changed. After one
// pass over the whole map no image may be loaded or uploaded while scrolling: the counters textures_loaded
// and textures_uploaded report what the timed frames added (both should be 0); pages_drawn, the map's pages
// drawn again into their kept pictures a frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "BenchScene.h"
#include "app/Global.h"
#include "engine/engine.h"
#include "engine/ui/Widgets.h"
#include "map/MainView.h"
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

// Runs `scene` offscreen; `frame(i)` is called before each step (i counts from 0).
// `whole` draws every frame whole (the yardstick: a copy that changes nothing would otherwise
// cost nothing).
void run(benchmark::State& state, std::function<Scene*()> scene, std::function<void(int)> warmUp,
         std::function<void(int)> frame, bool whole = false) {
    std::string dir = (std::filesystem::temp_directory_path() / "merryden-bench-XXXXXX").string();
    if (!mkdtemp(dir.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    FileUtils::getInstance()->setWritablePath(dir + "/");
    FileUtils::getInstance()->setSearchPaths({std::string(MERRYDEN_SOURCE_ASSETS) + "/"});
    setLogSink([](const char*) {});
    sdl::PlatformConfig config;
    config.offscreen = true;
    config.surfaceWidth = 640;
    config.surfaceHeight = 1136;
    config.mute = true;
    sdl::Platform platform(config);
    if (!platform.init()) {
        state.SkipWithError("SDL cannot start here");
        return;
    }
    {
        BenchApp app;
        app.scene = std::move(scene);
        platform.launch(app);
        platform.advance(0.5);
        if (warmUp) warmUp(0);
        auto* r = platform.renderer();
        r->setDamageTracking(!whole);
        for (int i = 0; warmUp && i < 600; ++i) { // the first pass over the map
            warmUp(i);
            platform.stepFrame();
        }
        const size_t loaded = TextureCache::getInstance()->getTextureCount();
        const int uploaded = r->textureUploadCount();
        const int pagesBefore = r->pageRedrawCount();
        int i = 0;
        double damaged = 0;
        for (auto _ : state) {
            if (frame) frame(i++);
            timedFrame(platform);
            damaged += double(r->damagedPixels());
        }
        state.counters["damaged"] =
            damaged / double(std::max<int64_t>(1, state.iterations())) / (640.0 * 1136);
        state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
        state.counters["textures_loaded"] = double(TextureCache::getInstance()->getTextureCount() - loaded);
        state.counters["textures_uploaded"] = double(r->textureUploadCount() - uploaded);
        state.counters["pages_drawn"] =
            double(r->pageRedrawCount() - pagesBefore) / double(std::max<int64_t>(1, state.iterations()));
        Director::getInstance()->reset();
    }
    UserData::destroyInstance();
    Global::mainView = nullptr;
    setLogSink(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

// A record half way through the map: 45 levels passed, so 45 animals stand beside the path.
Scene* halfWayMap() {
    UserData::destroyInstance();
    UserData* user = UserData::getInstance();
    for (int id = 1; id <= 45; ++id)
        user->setMapStar(id, 3 - id % 3);
    user->setUnlockMapId(46);
    user->setOldMapStar();
    Global::currMapId = 45;
    return MainView::scene();
}

// The map scrolls up and down at about two screens a second, one 1/60 s step per frame.
void scrollFrame(int i) {
    if (!Global::mainView) return;
    ui::ScrollView* scroll = Global::mainView->getMapScroll();
    const float range = scroll->getInnerContainerSize().height - 1136;
    const float travel = float(i) * 38;
    const float y = std::fmod(travel, 2 * range);
    scroll->jumpToPercentVertical(100 * (y < range ? y : 2 * range - y) / range);
}

void BM_MapScrollFrameSoftware(benchmark::State& state) {
    run(
        state, halfWayMap, [](int i) { scrollFrame(i * 11); }, scrollFrame);
}

void BM_MapAtRestSoftware(benchmark::State& state) {
    run(
        state, halfWayMap, [](int i) { scrollFrame(i * 11); }, nullptr);
}

void BM_FullScreenCopySoftware(benchmark::State& state) {
    run(state, bench::fullScreenCopyScene, nullptr, nullptr, true);
}

} // namespace

BENCHMARK(BM_FullScreenCopySoftware)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MapScrollFrameSoftware)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MapAtRestSoftware)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
