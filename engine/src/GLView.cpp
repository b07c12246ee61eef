#include "engine/GLView.h"

#include <algorithm>

namespace engine {

namespace {
class HeadlessView : public GLView {
  public:
    HeadlessView(const std::string& title, const Rect& frame, float zoom) {
        title_ = title;
        frameSize_ = Size(frame.size.width * zoom, frame.size.height * zoom);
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
    if (width <= 0 || height <= 0) return;
    designSize_ = Size(width, height);
    policy_ = policy;
    updateScale();
}

void GLView::updateScale() {
    if (designSize_.width <= 0 || designSize_.height <= 0) return;
    float sx = frameSize_.width / designSize_.width;
    float sy = frameSize_.height / designSize_.height;
    switch (policy_) {
    case ResolutionPolicy::EXACT_FIT:
        scaleX_ = sx;
        scaleY_ = sy;
        break;
    case ResolutionPolicy::CROP_TO_FILL:
        scaleX_ = scaleY_ = std::max(sx, sy);
        break;
    case ResolutionPolicy::SHOW_ALL:
        scaleX_ = scaleY_ = std::min(sx, sy);
        break;
    }
}

Size GLView::getVisibleSize() const {
    if (policy_ != ResolutionPolicy::CROP_TO_FILL) return designSize_;
    return Size(std::min(designSize_.width, frameSize_.width / scaleX_),
                std::min(designSize_.height, frameSize_.height / scaleY_));
}

Vec2 GLView::getVisibleOrigin() const {
    Size v = getVisibleSize();
    return Vec2((designSize_.width - v.width) / 2, (designSize_.height - v.height) / 2);
}

Vec2 GLView::frameToDesign(const Vec2& pixel) const {
    // The design area is centred in the frame.
    float offX = (frameSize_.width - designSize_.width * scaleX_) / 2;
    float offY = (frameSize_.height - designSize_.height * scaleY_) / 2;
    float x = (pixel.x - offX) / scaleX_;
    float yDown = (pixel.y - offY) / scaleY_;
    return Vec2(x, designSize_.height - yDown);
}

Vec2 GLView::designToFrame(const Vec2& p) const {
    float offX = (frameSize_.width - designSize_.width * scaleX_) / 2;
    float offY = (frameSize_.height - designSize_.height * scaleY_) / 2;
    return Vec2(p.x * scaleX_ + offX, (designSize_.height - p.y) * scaleY_ + offY);
}

} // namespace engine
