// Input scripts: played against an offscreen platform (SDL's dummy video driver, a small
// surface) showing a scene with a button. Waits and drags are held to a second so each input
// stays quick; inputs naming paths are skipped, so that `shot` only ever writes into the
// target's own temporary folder.
#include <cstring>
#include <sstream>

#include "../FuzzSupport.h"
#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/ui/Widgets.h"
#include "sdl/ScriptPlayer.h"
#include "sdl/SdlPlatform.h"

namespace {

struct ButtonApp : engine::Application {
    bool applicationDidFinishLaunching() override {
        auto* d = engine::Director::getInstance();
        d->setOpenGLView(engine::GLView::createWithRect("MerryDen", engine::Rect(0, 0, 64, 114), 1.0f));
        d->getOpenGLView()->setDesignResolutionSize(640, 1136, engine::ResolutionPolicy::CROP_TO_FILL);
        engine::Scene* scene = engine::Scene::create();
        auto* button = engine::ui::Button::create();
        button->setName("btGo");
        button->setContentSize(engine::Size(200, 100));
        button->setPosition(engine::Vec2(320, 568));
        scene->addChild(button);
        d->runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

engine::sdl::Platform* platform() {
    static engine::sdl::Platform* p = [] {
        if (chdir(fuzz::tempDir().c_str()) != 0) std::abort();
        engine::sdl::PlatformConfig config;
        config.offscreen = true;
        config.surfaceWidth = 64;
        config.surfaceHeight = 114;
        config.mute = true;
        auto* made = new engine::sdl::Platform(config);
        static ButtonApp app;
        if (!made->init() || !made->launch(app)) std::abort();
        return made;
    }();
    return p;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    if (std::memchr(data, '/', size) || std::memchr(data, '\\', size)) return 0;
    engine::sdl::Platform* p = platform();
    std::istringstream script(std::string(reinterpret_cast<const char*>(data), size));
    engine::sdl::ScriptPlayer player(*p);
    player.setMaxSeconds(1);
    player.run(script, "fuzz");
    engine::AutoreleasePool::getInstance().clear(); // as the end of a frame does
    return 0;
}
