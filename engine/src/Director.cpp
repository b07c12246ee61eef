/*
 * Runs the frame loop and owns the change from one scene to the next. The first scene starts at
 * once, while later ones wait in next_ until the following mainLoop(), so a scene is not torn down
 * from inside its own callbacks. Each frame then reports shape changes, runs queued work, actions
 * and timers, draws, and empties the autorelease pool. reset() returns to the starting state but
 * keeps the view and the renderer.
 */
#include "engine/Director.h"

#include "engine/ActionManager.h"
#include "engine/Animation.h"
#include "engine/EventDispatcher.h"
#include "engine/Events.h"
#include "engine/GLView.h"
#include "engine/Node.h"
#include "engine/Ref.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/SpriteFrame.h"
#include "engine/TextureCache.h"

namespace engine {

Director::Director()
    : scheduler_(new Scheduler()), actionManager_(new ActionManager()),
      eventDispatcher_(new EventDispatcher()) {}

Director* Director::getInstance() {
    static Director* instance = new Director(); // lives for the process
    return instance;
}

void Director::setOpenGLView(GLView* view) {
    if (view == view_) return;
    if (view) view->retain();
    if (view_) view_->release();
    view_ = view;
}

Size Director::getWinSize() const {
    return view_ ? view_->getDesignResolutionSize() : Size(640, 1136);
}
Size Director::getVisibleSize() const {
    return view_ ? view_->getVisibleSize() : getWinSize();
}
Vec2 Director::getVisibleOrigin() const {
    return view_ ? view_->getVisibleOrigin() : Vec2();
}

void Director::runWithScene(Scene* scene) {
    if (!scene) return;
    if (running_) {
        replaceScene(scene);
        return;
    }
    scene->retain();
    running_ = scene;
    scene->onEnter();
    scene->onEnterTransitionDidFinish();
}

void Director::replaceScene(Scene* scene) {
    if (!scene) return;
    if (!running_) {
        runWithScene(scene);
        return;
    }
    scene->retain();
    // Only the last request before the next frame counts. The retain above comes first so that
    // asking again for the pending scene does not free it.
    if (next_) next_->release();
    next_ = scene;
}

void Director::applyPendingScene() {
    if (!next_) return;
    Scene* old = running_;
    running_ = next_;
    // Cleared before any callback runs, so a replaceScene() made from onExit() or onEnter() stays
    // queued for the next frame.
    next_ = nullptr;
    if (old) {
        old->onExit();
        old->cleanup();
    }
    running_->onEnter();
    running_->onEnterTransitionDidFinish();
    // The old scene is held until the new one has entered.
    if (old) old->release();
}

void Director::mainLoop(float dt) {
    if (!animating_) return;
    applyPendingScene();
    noticeScreenShape();
    TextureCache::getInstance()->deliverCompletions();
    scheduler_->runQueuedFunctions();
    actionManager_->update(dt);
    scheduler_->update(dt);
    totalTime_ += dt;
    ++totalFrames_;
    if (renderer_) drawScene();
    // Emptied last, so that autoreleased objects made in this frame can still be drawn.
    AutoreleasePool::getInstance().clear();
}

void Director::noticeScreenShape() {
    if (!view_) return;
    const Rect visible(getVisibleOrigin(), getVisibleSize());
    const Size frame = view_->getFrameSize();
    const bool same = visible == lastVisible_ && frame == lastFrame_;
    const bool first = !shapeSeen_;
    shapeSeen_ = true;
    lastVisible_ = visible;
    lastFrame_ = frame;
    // The first look only learns the shape: what is on screen was laid out for it.
    if (same || first) return;
    // The shape lives on the stack and dispatch is synchronous, so listeners must copy what they
    // want to keep.
    ScreenShape shape{visible.origin, visible.size, frame};
    eventDispatcher_->dispatchCustomEvent(kScreenShapeEvent, &shape);
}

void Director::drawScene() {
    if (!running_ || !renderer_) return;
    DrawContext root;
    running_->visit(renderer_, root);
}

void Director::reset() {
    if (next_) {
        next_->release();
        next_ = nullptr;
    }
    if (running_) {
        Scene* s = running_;
        // Cleared first, so code called from onExit() no longer finds a running scene.
        running_ = nullptr;
        s->onExit();
        s->cleanup();
        s->release();
    }
    AutoreleasePool::getInstance().clear();
    actionManager_->removeAllActions();
    scheduler_->unscheduleAll();
    eventDispatcher_->removeAllEventListeners();
    AnimationCache::getInstance()->removeAll();
    SpriteFrameCache::getInstance()->removeSpriteFrames();
    TextureCache::getInstance()->removeAllTextures();
    // A second pass, for objects autoreleased during the removals above.
    AutoreleasePool::getInstance().clear();
    animating_ = true;
    endRequested_ = false;
    totalTime_ = 0;
    totalFrames_ = 0;
    // The next frame learns the shape afresh and sends no event for it.
    shapeSeen_ = false;
}

} // namespace engine
