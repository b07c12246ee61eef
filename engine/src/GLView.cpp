/*
 * Maps between window pixels and design coordinates under a resolution policy. Changes to the
 * frame or design size go through updateScale, which derives the game area and the scales that the
 * visible area and both coordinate conversions then use. Creation goes to an installed factory if
 * there is one, and otherwise gives a view that only holds sizes.
 */
#include "engine/GLView.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
class HeadlessView : public GLView {
  public:
    HeadlessView(const std::string& title, const Rect& frame, float zoom) {
        title_ = title;
        frameSize_ = Size(frame.size.width * zoom, frame.size.height * zoom);
        // Design and frame start equal, so the scale is 1 until a design resolution is set.
        designSize_ = frameSize_;
        updateScale();
    }
};

GLView::Factory& factory() {
    static GLView::Factory f;
    return f;
}
} // namespace

GLView* GLView::createWithRect(const std::string& title, const Rect& frame, float zoom) {
    if (factory()) return factory()(title, frame, zoom);
    auto* v = new HeadlessView(title, frame, zoom);
    v->autorelease();
    return v;
}

void GLView::setFactory(Factory f) {
    factory() = std::move(f);
}

void GLView::setFrameSize(float width, float height) {
    frameSize_ = Size(width, height);
    updateScale();
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    // A non-positive size is ignored and the earlier one kept; updateScale divides by these
    // values.
    if (width <= 0 || height <= 0) return;
    designSize_ = Size(width, height);
    policy_ = policy;
    updateScale();
}

void GLView::updateScale() {
    gameArea_ = Rect(0, 0, frameSize_.width, frameSize_.height);
    if (designSize_.width <= 0 || designSize_.height <= 0) return;
    if (policy_ == ResolutionPolicy::CROP_TO_FILL && frameSize_.height > 0) {
        // Wider than a 3:4 screen, cropping to fill would cut away most of a portrait game:
        // show a 3:4 area in whole pixels, centred, and leave the rest as bands.
        const float widest = std::max(kWidestGameAspect, designSize_.width / designSize_.height);
        const float width = std::round(frameSize_.height * widest);
        if (width < frameSize_.width)
            gameArea_ = Rect(std::floor((frameSize_.width - width) / 2), 0, width, frameSize_.height);
    }
    float sx = gameArea_.size.width / designSize_.width;
    float sy = gameArea_.size.height / designSize_.height;
    switch (policy_) {
    case ResolutionPolicy::EXACT_FIT:
        scaleX_ = sx;
        scaleY_ = sy;
        break;
    case ResolutionPolicy::CROP_TO_FILL:
        // The larger scale covers the area and cuts the other axis. A 640x960 design in a 750x1000
        // area has ratios 1.17 and 1.04, so 1.17 is used and about 853 of the 960 design units of
        // height stay visible.
        scaleX_ = scaleY_ = std::max(sx, sy);
        break;
    case ResolutionPolicy::SHOW_ALL:
        scaleX_ = scaleY_ = std::min(sx, sy);
        break;
    }
}

Size GLView::getVisibleSize() const {
    if (policy_ != ResolutionPolicy::CROP_TO_FILL) return designSize_;
    // The minimum keeps the uncropped axis at the design size despite rounding.
    return Size(std::min(designSize_.width, gameArea_.size.width / scaleX_),
                std::min(designSize_.height, gameArea_.size.height / scaleY_));
}

bool GLView::isInGameArea(const Vec2& pixel) const {
    // The far edges are excluded, so a pixel on the border belongs to the band.
    return pixel.x >= gameArea_.getMinX() && pixel.x < gameArea_.getMaxX() &&
           pixel.y >= gameArea_.getMinY() && pixel.y < gameArea_.getMaxY();
}

bool GLView::hasBands() const {
    return gameArea_.size.width < frameSize_.width || gameArea_.size.height < frameSize_.height;
}

Vec2 GLView::getVisibleOrigin() const {
    Size v = getVisibleSize();
    // Cropping takes equal parts from both sides: with 853 of 960 visible, the origin is about 53
    // up.
    return Vec2((designSize_.width - v.width) / 2, (designSize_.height - v.height) / 2);
}

Vec2 GLView::frameToDesign(const Vec2& pixel) const {
    // The design area is centred in the game area.
    float offX = gameArea_.origin.x + (gameArea_.size.width - designSize_.width * scaleX_) / 2;
    float offY = gameArea_.origin.y + (gameArea_.size.height - designSize_.height * scaleY_) / 2;
    float x = (pixel.x - offX) / scaleX_;
    float yDown = (pixel.y - offY) / scaleY_;
    // Pixels count down from the top while design coordinates count up from the bottom.
    return Vec2(x, designSize_.height - yDown);
}

Vec2 GLView::designToFrame(const Vec2& p) const {
    // Must use the same offsets as frameToDesign, or the two would stop being inverses.
    float offX = gameArea_.origin.x + (gameArea_.size.width - designSize_.width * scaleX_) / 2;
    float offY = gameArea_.origin.y + (gameArea_.size.height - designSize_.height * scaleY_) / 2;
    return Vec2(p.x * scaleX_ + offX, (designSize_.height - p.y) * scaleY_ + offY);
}

} // namespace engine
