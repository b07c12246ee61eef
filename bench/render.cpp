// Frames per second of the SDL renderer: 1,000 moving, rotating, half-transparent 70 × 70
// sprites at 640 × 1136, on SDL's software renderer (offscreen, as CI and screenshots use it)
// and on the default renderer of a hidden window where there is one; and a full board (a
// background and 81 pieces, a few of them moving) on the software renderer.
#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <vector>

#include "BenchScene.h"
#include "engine/engine.h"
#include "sdl/SdlPlatform.h"
#include "sdl/SdlRenderer.h"

using namespace engine;
using bench::BenchApp;

namespace {

constexpr int kSpriteCount = 1000;
constexpr int kSpriteSize = 70;
constexpr int kBoardSide = 9;

// A round piece with a soft rim and a highlight: the alpha edges a real piece has.
Texture2D* pieceTexture() {
    const int n = kSpriteSize;
    std::vector<uint8_t> px(size_t(n) * n * 4);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float dx = float(x) - n / 2.0f + 0.5f, dy = float(y) - n / 2.0f + 0.5f;
            // d is the distance from the centre in radii. Adding 0.5 measures from pixel centres:
            // with n = 70, columns 34 and 35 get dx -0.5 and 0.5, which keeps the disc symmetric.
            const float d = std::sqrt(dx * dx + dy * dy) / (n / 2.0f);
            uint8_t* p = &px[(size_t(y) * n + size_t(x)) * 4];
            // The comparison acts as a factor of 0 or 1, so the highlight falls on the left half.
            // In a left corner 1 - d is negative and red drops to about 178, still within a byte.
            p[0] = uint8_t(200 + 55 * (1 - d) * (dx < 0));
            p[1] = uint8_t(80 + 100 * (1 - std::min(d, 1.0f)));
            p[2] = 60;
            // The rim fades over the outer tenth of the radius: d = 0.95 gives about 127. d >= 1
            // is tested first because converting a negative float to uint8_t is undefined.
            p[3] = d >= 1 ? 0 : d > 0.9f ? uint8_t((1 - d) * 10 * 255) : 255;
        }
    return Texture2D::createWithPixels(n, n, std::move(px), "bench:piece");
}

Texture2D* backgroundTexture() {
    const int w = 640, h = 1136;
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(size_t(y) * w + size_t(x)) * 4];
            // The gradients peak at 120 + 79 = 199 and 170 + 70 = 240, so neither wraps in its
            // byte.
            p[0] = uint8_t(120 + x / 8), p[1] = uint8_t(170 + y / 16), p[2] = 230, p[3] = 255;
        }
    return Texture2D::createWithPixels(w, h, std::move(px), "bench:background");
}

Scene* manySprites() {
    Scene* s = Scene::create();
    Texture2D* tex = pieceTexture();
    for (int i = 0; i < kSpriteCount; ++i) {
        Sprite* sp = Sprite::createWithTexture(tex);
        // The remainders scatter the sprites without a random generator, so each run gets the same
        // scene: i = 17 lands at (49, 919).
        sp->setPosition(float((i * 37) % 600 + 20), float((i * 53) % 1100 + 18));
        sp->setOpacity(128);
        sp->setRotation(float(i % 360));
        const float dx = float(i % 7) * 10 - 30;
        // A turn takes 1, 2 or 3 seconds. The two moves below cancel out, so the sprites do not
        // drift away however many frames are timed.
        sp->runAction(RepeatForever::create(RotateBy::create(1.0f + float(i % 3), 360)));
        sp->runAction(RepeatForever::create(
            Sequence::create({MoveBy::create(0.5f, Vec2(dx, 20)), MoveBy::create(0.5f, Vec2(-dx, -20))})));
        s->addChild(sp);
    }
    return s;
}

Scene* fullBoard() {
    Scene* s = Scene::create();
    Sprite* back = Sprite::createWithTexture(backgroundTexture());
    back->setPosition(320, 568);
    s->addChild(back);
    Texture2D* tex = pieceTexture();
    for (int i = 0; i < kBoardSide * kBoardSide; ++i) {
        Sprite* sp = Sprite::createWithTexture(tex);
        // Nine cells of 70 fill 630 of the 640 pixels, leaving 5 on each side; 35 is half a cell.
        // Centres run from x = 40 to 600 and from y = 285 to 845.
        sp->setPosition(5 + 35 + float(i % kBoardSide) * 70, 250 + 35 + float(i / kBoardSide) * 70);
        // Picks column 4, so nine pieces move one cell and back while the other 72 stand still.
        // The 9 has to match kBoardSide for them to form a column.
        if (i % 9 == 4)
            sp->runAction(RepeatForever::create(
                Sequence::create({MoveBy::create(0.3f, Vec2(0, -70)), MoveBy::create(0.3f, Vec2(0, 70))})));
        s->addChild(sp);
    }
    return s;
}

void runFrames(benchmark::State& state, bool offscreen, std::function<Scene*()> scene) {
    sdl::PlatformConfig config;
    config.offscreen = offscreen;
    config.windowWidth = 640;
    config.windowHeight = 1136;
    config.hiddenWindow = true;
    // With vsync on, the frame rate would be held to the display's refresh rate and say nothing
    // about the renderer.
    config.vsync = false;
    config.mute = true;
    sdl::Platform platform(config);
    if (!platform.init()) {
        state.SkipWithError("SDL cannot start here");
        return;
    }
    // SDL may fall back to software for a window too; timing that would report the software
    // renderer under the default renderer's name.
    if (!offscreen && platform.rendererName() == "software") {
        state.SkipWithError("no GPU renderer here (the default one is the software renderer)");
        return;
    }
    {
        BenchApp app;
        app.scene = std::move(scene);
        platform.launch(app);
        platform.advance(0.1); // textures uploaded, actions running
        int calls = 0;
        for (auto _ : state) {
            platform.stepFrame();
            calls += platform.renderer()->drawCallCount();
        }
        state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
        // The max avoids dividing by zero if no iteration ran.
        state.counters["draw_calls"] = double(calls) / double(std::max<int64_t>(1, state.iterations()));
        state.SetLabel(platform.rendererName());
        // The director is shared by the whole process, so it is reset while app and platform still
        // exist and before the next benchmark launches its own scene.
        Director::getInstance()->reset();
    }
}

void BM_SpritesSoftware(benchmark::State& state) {
    runFrames(state, true, manySprites);
}
void BM_SpritesDefaultRenderer(benchmark::State& state) {
    runFrames(state, false, manySprites);
}
void BM_FullBoardSoftware(benchmark::State& state) {
    runFrames(state, true, fullBoard);
}

} // namespace

BENCHMARK(BM_SpritesSoftware)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SpritesDefaultRenderer)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FullBoardSoftware)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
