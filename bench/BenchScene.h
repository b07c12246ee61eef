// Shared by the scene benchmarks: the application that runs one scene on a 640 x 1136 design
// screen, and the reference frame every scene is compared with (one full-screen texture copy).
#pragma once

#include <functional>

#include "engine/engine.h"

namespace bench {

struct BenchApp : engine::Application {
    std::function<engine::Scene*()> scene;
    bool applicationDidFinishLaunching() override {
        using namespace engine;
        Director* d = Director::getInstance();
        d->setOpenGLView(GLView::createWithRect("MerryDen", Rect(0, 0, 640, 1136), 1.0f));
        d->getOpenGLView()->setDesignResolutionSize(640, 1136, ResolutionPolicy::CROP_TO_FILL);
        d->runWithScene(scene());
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

/// A scene that is one full-screen picture (the level background): one texture copy a frame.
inline engine::Scene* fullScreenCopyScene() {
    engine::Scene* s = engine::Scene::create();
    if (engine::Sprite* back = engine::Sprite::create("UItex/board/BeiJing.jpg")) {
        back->setPosition(320, 568);
        s->addChild(back);
    }
    return s;
}

} // namespace bench
