// The rendering view: the window's frame size in pixels and the design resolution with its
// policy. CROP_TO_FILL scales uniformly until the game area is filled and crops the overflow, so
// the visible origin may be positive. The game area is the whole frame for shapes up to 3:4
// (phones, tablets); a wider frame (a desktop window, a 16:9 monitor, a landscape browser tab)
// shows what a 3:4 screen shows, centred and scaled to the frame's height, and leaves bands
// beside it for the platform's backdrop. The platform installs a factory for real windows; by
// default views are headless.
#pragma once

#include <functional>
#include <string>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace engine {

enum class ResolutionPolicy { EXACT_FIT, CROP_TO_FILL, SHOW_ALL };

class GLView : public Ref {
  public:
    using Factory = std::function<GLView*(const std::string& title, const Rect& frame, float zoom)>;
    /// Creates a view through the installed factory (headless when none is installed).
    static GLView* createWithRect(const std::string& title, const Rect& frame, float zoom = 1.0f);
    static void setFactory(Factory factory);

    const std::string& getViewName() const { return title_; }
    /// Pixels.
    const Size& getFrameSize() const { return frameSize_; }
    virtual void setFrameSize(float width, float height);
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    const Size& getDesignResolutionSize() const { return designSize_; }
    ResolutionPolicy getResolutionPolicy() const { return policy_; }
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    /// The widest game area of CROP_TO_FILL, width over height: a 3:4 screen. A design that is
    /// itself wider keeps its own shape as the limit.
    static constexpr float kWidestGameAspect = 3.0f / 4.0f;
    /// The part of the frame the game draws in, in whole pixels (y down, from the top-left): the
    /// whole frame, or a centred band-free area when the frame is wider than the game shows.
    const Rect& getGameArea() const { return gameArea_; }
    /// Whether the frame pixel (y down) lies in the game area rather than in a band beside it.
    bool isInGameArea(const Vec2& pixel) const;
    /// Whether the frame has bands beside the game area.
    bool hasBands() const;
    /// Pixels per design point.
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    /// Frame pixel (y down, from the top-left) to design point (y up).
    Vec2 frameToDesign(const Vec2& pixel) const;
    /// Design point to frame pixel (y down).
    Vec2 designToFrame(const Vec2& point) const;
    virtual void end() {}
    virtual bool isOpenGLReady() const { return true; }

  protected:
    GLView() = default;
    void updateScale();
    std::string title_;
    Size frameSize_{640, 1136};
    Size designSize_{640, 1136};
    ResolutionPolicy policy_ = ResolutionPolicy::EXACT_FIT;
    float scaleX_ = 1, scaleY_ = 1;
    Rect gameArea_{0, 0, 640, 1136};
};

} // namespace engine
