/*
 * Sets up the process-wide director, file utilities, texture cache and audio engine for a run
 * without a window, then drives them by hand. Construction resets the director before giving it a
 * view, settles where files are read and written, and installs the recording audio; destruction
 * undoes this in an order that matters. Touches and keys go straight to the event dispatcher,
 * while time passes only through step(), which advance() and drag() call. Since the state is
 * global, a second harness alive at the same time would take over the first one's.
 */
#include "engine/testing/Harness.h"

#include <cmath>
#include <filesystem>
#include <random>

#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/FileUtils.h"
#include "engine/GLView.h"
#include "engine/Scene.h"
#include "engine/TextureCache.h"

namespace engine::testing {

namespace fs = std::filesystem;

// Tries random names until create_directory reports a new folder. It returns false for a name that
// already exists, so a folder left by another run is not picked up by these attempts. The result
// ends with '/', so file names can be appended directly.
static std::string makeTempDir() {
    std::random_device rd;
    std::mt19937_64 gen(rd());
    fs::path base = fs::temp_directory_path();
    for (int i = 0; i < 100; ++i) {
        fs::path p = base / ("merryden-test-" + std::to_string(gen()));
        std::error_code ec;
        if (fs::create_directory(p, ec)) return p.string() + "/";
    }
    return (base / "merryden-test").string() + "/";
}

Harness::Harness() : Harness(HarnessOptions{}) {}

Harness::Harness(const HarnessOptions& options) {
    Director* d = Director::getInstance();
    d->reset();
    GLView* view =
        GLView::createWithRect("MerryDen", Rect(0, 0, options.frameSize.width, options.frameSize.height), 1);
    d->setOpenGLView(view);
    view->setDesignResolutionSize(640, 1136, ResolutionPolicy::CROP_TO_FILL);
    d->setAnimationInterval(FRAME);
    std::string assets = options.assetsDir;
#ifdef MERRYDEN_SOURCE_ASSETS
    // An explicit assetsDir wins over the built-in path; with neither, the search paths stay as
    // they were.
    if (assets.empty()) assets = MERRYDEN_SOURCE_ASSETS;
#endif
    if (!assets.empty()) FileUtils::getInstance()->setSearchPaths({assets});
    if (options.dataInMemory) {
        // A name that is never looked up on disk.
        dataDir_ = "/merryden-in-memory/";
        FileUtils::getInstance()->setWritablePathInMemory(dataDir_);
    } else if (options.dataDir.empty()) {
        dataDir_ = makeTempDir();
        ownsDataDir_ = true;
    } else {
        dataDir_ = options.dataDir;
    }
    if (!options.dataInMemory) FileUtils::getInstance()->setWritablePath(dataDir_);
    TextureCache::getInstance()->setDeterministic(true);
    // The engine now points at a member of this object, so the destructor has to take it back.
    AudioEngine::setInstance(&audio_);
}

Harness::~Harness() {
    // The reset comes first, while the recording audio and the data folder still exist for
    // anything that is torn down.
    Director::getInstance()->reset();
    AudioEngine::setInstance(nullptr);
    // Only a folder made by makeTempDir() is deleted, never one the caller named. The error_code
    // form keeps a failed removal from throwing out of the destructor.
    if (ownsDataDir_) {
        std::error_code ec;
        fs::remove_all(dataDir_, ec);
    }
}

void Harness::advance(double seconds) {
    // Rounds to the nearest frame: 0.1 s gives 6 frames, 0.005 s gives 0.3 and so none.
    long frames = std::lround(seconds / FRAME);
    for (long i = 0; i < frames; ++i)
        step();
}

void Harness::step(double dt) {
    Director::getInstance()->mainLoop(float(dt));
}

void Harness::touchDown(const Vec2& p, int id) {
    Director::getInstance()->getEventDispatcher()->touchBegan(id, p);
}
void Harness::touchMove(const Vec2& p, int id) {
    Director::getInstance()->getEventDispatcher()->touchMoved(id, p);
}
void Harness::touchUp(const Vec2& p, int id) {
    Director::getInstance()->getEventDispatcher()->touchEnded(id, p);
}

void Harness::tap(const Vec2& p) {
    touchDown(p);
    touchUp(p);
}

void Harness::drag(const Vec2& from, const Vec2& to, double seconds, int steps) {
    touchDown(from);
    // At least one step, as both divisions below use it.
    steps = std::max(1, steps);
    // Rounded per step, so the total can differ from `seconds`: 0.1 s in 6 steps is 1 frame each,
    // in 10 steps 0.6 rounds up to 10 frames in all, and in 20 steps 0.3 rounds down to no time at
    // all.
    long framesPerStep = std::max(0L, std::lround(seconds / FRAME / steps));
    for (int i = 1; i <= steps; ++i) {
        for (long f = 0; f < framesPerStep; ++f)
            step();
        float t = float(i) / float(steps);
        touchMove(from + (to - from) * t);
    }
    touchUp(to);
}

Vec2 Harness::worldCentre(Node* node) {
    // Takes the middle in the node's own space and converts it, so the transforms of the node and
    // its parents are included.
    const Size& s = node->getContentSize();
    return node->convertToWorldSpace(Vec2(s.width / 2, s.height / 2));
}

bool Harness::tapNode(Node* node) {
    if (!node || !node->isRunning()) return false;
    tap(worldCentre(node));
    return true;
}

void Harness::pressBack() {
    auto* d = Director::getInstance()->getEventDispatcher();
    d->keyPressed(KeyCode::KEY_BACK);
    d->keyReleased(KeyCode::KEY_BACK);
}

void Harness::pressMenu() {
    auto* d = Director::getInstance()->getEventDispatcher();
    d->keyPressed(KeyCode::KEY_MENU);
    d->keyReleased(KeyCode::KEY_MENU);
}

// Parent before children, first match wins. Hidden nodes count here, unlike in the widget lookup.
static Node* findNamed(Node* node, const std::string& name) {
    if (node->getName() == name) return node;
    for (Node* c : node->getChildren())
        if (Node* n = findNamed(c, name)) return n;
    return nullptr;
}

Node* Harness::findNode(const std::string& name) const {
    Scene* s = Director::getInstance()->getRunningScene();
    return s ? findNamed(s, name) : nullptr;
}

} // namespace engine::testing
