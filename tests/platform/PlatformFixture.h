// Shared by the platform tests: an offscreen SDL platform (dummy video driver, software
// renderer on a small surface, virtual time) running a scene the test builds, pixel reads of
// the rendered frame, and the engine's log captured.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "sdl/SdlPlatform.h"
#include "sdl/SdlRenderer.h"

namespace engine {
inline void PrintTo(const Color4B& c, std::ostream* os) {
    *os << "rgba(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}
} // namespace engine

namespace platform_test {

using namespace engine;

/// Runs the scene the test gives; counts the lifecycle hooks the platform calls.
struct TestApp : Application {
    std::function<Scene*()> makeScene;
    Size design;
    int backgroundCnt = 0, foregroundCnt = 0;
    bool applicationDidFinishLaunching() override {
        Director* d = Director::getInstance();
        if (!d->getOpenGLView())
            d->setOpenGLView(GLView::createWithRect("MerryDen", Rect(0, 0, 540, 960), 1.0f));
        d->getOpenGLView()->setDesignResolutionSize(design.width, design.height,
                                                    ResolutionPolicy::CROP_TO_FILL);
        d->runWithScene(makeScene ? makeScene() : Scene::create());
        return true;
    }
    void applicationDidEnterBackground() override {
        ++backgroundCnt;
        Director::getInstance()->stopAnimation();
    }
    void applicationWillEnterForeground() override {
        ++foregroundCnt;
        Director::getInstance()->startAnimation();
    }
};

inline std::vector<std::string>& logLines() {
    static std::vector<std::string> lines;
    return lines;
}

inline bool logHas(const std::string& part) {
    for (const auto& l : logLines())
        if (l.find(part) != std::string::npos) return true;
    return false;
}

inline int logCount(const std::string& part) {
    int n = 0;
    for (const auto& l : logLines())
        n += l.find(part) != std::string::npos;
    return n;
}

/// Channels within `tolerance` of each other.
inline ::testing::AssertionResult colourNear(const Color4B& got, const Color4B& want, int tolerance) {
    auto off = [&](uint8_t a, uint8_t b) { return std::abs(int(a) - int(b)) > tolerance; };
    if (off(got.r, want.r) || off(got.g, want.g) || off(got.b, want.b) || off(got.a, want.a)) {
        std::ostringstream os;
        PrintTo(got, &os);
        os << " is not within " << tolerance << " of ";
        PrintTo(want, &os);
        return ::testing::AssertionFailure() << os.str();
    }
    return ::testing::AssertionSuccess();
}

/// A texture of one colour, or of two halves (left, right).
inline Texture2D* solidTexture(int w, int h, Color4B left, Color4B right) {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Color4B c = x < w / 2 ? left : right;
            uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    return Texture2D::createWithPixels(w, h, std::move(px));
}
inline Texture2D* solidTexture(int w, int h, Color4B c) {
    return solidTexture(w, h, c, c);
}

class PlatformTest : public ::testing::Test {
  protected:
    void SetUp() override {
        logLines().clear();
        setLogSink([](const char* line) { logLines().push_back(line); });
        std::string pattern = (std::filesystem::temp_directory_path() / "merryden-platform-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        tmp = pattern + "/";
        FileUtils::getInstance()->setWritablePath(tmp + "data/");
        FileUtils::getInstance()->setSearchPaths({std::string(MERRYDEN_SOURCE_ASSETS) + "/"});
    }
    void TearDown() override {
        Director::getInstance()->reset();
        platform.reset();
        app.reset();
        setLogSink(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(tmp, ec);
    }

    /// An offscreen platform of w × h pixels showing `scene` at a design resolution of `design`
    /// (crop-to-fill); by default one design point per pixel.
    void start(int w, int h, std::function<Scene*()> scene, Size design = Size::ZERO) {
        sdl::PlatformConfig c;
        c.offscreen = true;
        c.surfaceWidth = w;
        c.surfaceHeight = h;
        startWith(c, std::move(scene), design == Size::ZERO ? Size(float(w), float(h)) : design);
    }
    void startWith(const sdl::PlatformConfig& config, std::function<Scene*()> scene, Size design) {
        platform = std::make_unique<sdl::Platform>(config);
        ASSERT_TRUE(platform->init());
        app = std::make_unique<TestApp>();
        app->makeScene = std::move(scene);
        app->design = design;
        ASSERT_TRUE(platform->launch(*app));
    }

    /// A hidden window without vsync on SDL's dummy video driver: no display is needed, and no
    /// real one is touched when there is one.
    static sdl::PlatformConfig dummyWindow() {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        sdl::PlatformConfig c;
        c.hiddenWindow = true;
        c.vsync = false;
        return c;
    }

    /// Draws the scene as it is now and keeps the frame for pixel().
    void capture() { ASSERT_TRUE(platform->capture(frame, frameW, frameH)); }
    /// A pixel of the last capture, x right and y down from the top-left.
    Color4B pixel(int x, int y) const {
        if (x < 0 || y < 0 || x >= frameW || y >= frameH) return Color4B(0, 0, 0, 0);
        const uint8_t* p = &frame[(size_t(y) * size_t(frameW) + size_t(x)) * 4];
        return Color4B(p[0], p[1], p[2], p[3]);
    }
    /// The pixel under a design point when one design point is one pixel.
    Color4B at(float x, float y) const { return pixel(int(x), frameH - 1 - int(y)); }

    std::unique_ptr<sdl::Platform> platform;
    std::unique_ptr<TestApp> app;
    std::vector<uint8_t> frame;
    int frameW = 0, frameH = 0;
    std::string tmp;
};

} // namespace platform_test
