// The director owns the running scene, the scheduler, the action manager and the event
// dispatcher, and runs one frame per mainLoop(dt): scene replacement, queued main-thread
// functions (async completions), actions, scheduled callbacks, drawing, autorelease drain.
#pragma once

#include "engine/Types.h"

namespace engine {

class ActionManager;
class EventDispatcher;
class GLView;
class Renderer;
class Scene;
class Scheduler;

class Director {
  public:
    static Director* getInstance();

    GLView* getOpenGLView() const { return view_; }
    /// Retains the view. Its frame size and design resolution drive the visible area.
    void setOpenGLView(GLView* view);
    /// The design resolution (what the view was given), or the frame size without a view.
    Size getWinSize() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;

    /// The first scene. Later scenes replace it.
    void runWithScene(Scene* scene);
    /// The old scene leaves and is destroyed at the start of the next frame, never stacked.
    void replaceScene(Scene* scene);
    /// The scene being shown (the old one until a replacement has taken place).
    Scene* getRunningScene() const { return running_; }
    /// Replaces a pending scene at once (tests and tools use it between frames).
    void applyPendingScene();

    void setAnimationInterval(double seconds) { animationInterval_ = seconds; }
    double getAnimationInterval() const { return animationInterval_; }
    void setDisplayStats(bool on) { displayStats_ = on; }
    bool isDisplayStats() const { return displayStats_; }
    /// Stopped, mainLoop does nothing (the app is in the background).
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }

    /// One frame of dt seconds.
    void mainLoop(float dt);
    /// Sends kScreenShapeEvent when the visible area or the frame differs from the one last
    /// seen; mainLoop does it once a frame, after a pending scene has come in.
    void noticeScreenShape();
    /// Draws the running scene (mainLoop does it when a renderer is attached).
    void drawScene();
    /// Seconds fed to mainLoop since start.
    double getTotalTime() const { return totalTime_; }
    unsigned long getTotalFrames() const { return totalFrames_; }

    Scheduler* getScheduler() const { return scheduler_; }
    ActionManager* getActionManager() const { return actionManager_; }
    EventDispatcher* getEventDispatcher() const { return eventDispatcher_; }
    Renderer* getRenderer() const { return renderer_; }
    /// Not owned. Null turns drawing off.
    void setRenderer(Renderer* renderer) { renderer_ = renderer; }

    /// Asks the platform loop to end after this frame.
    void end() { endRequested_ = true; }
    bool isEndRequested() const { return endRequested_; }
    /// Drops the scene, every action, timer and listener, the caches' contents; for tests.
    void reset();

  private:
    Director();
    GLView* view_ = nullptr;
    Scene* running_ = nullptr;
    Scene* next_ = nullptr;
    double animationInterval_ = 1.0 / 60;
    bool displayStats_ = false;
    bool animating_ = true;
    bool endRequested_ = false;
    double totalTime_ = 0;
    unsigned long totalFrames_ = 0;
    Rect lastVisible_; // the visible area the last notice (or the first look) saw
    Size lastFrame_;
    bool shapeSeen_ = false;
    Scheduler* scheduler_;
    ActionManager* actionManager_;
    EventDispatcher* eventDispatcher_;
    Renderer* renderer_ = nullptr;
};

} // namespace engine
