// LoadingBar: shows the filled part of an image only, by cutting the sprite's texture rectangle
// to the percent (from the left or from the right).
#include <algorithm>

#include "UiInternal.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/ui/Widgets.h"

namespace engine::ui {

LoadingBar* LoadingBar::create() {
    return createAutoreleased<LoadingBar>();
}

LoadingBar* LoadingBar::create(const std::string& file, float percent) {
    LoadingBar* b = create();
    if (!b) return nullptr;
    b->loadTexture(file);
    b->setPercent(percent);
    return b;
}

bool LoadingBar::init() {
    return Widget::init();
}

bool LoadingBar::loadTexture(const std::string& file, TextureResType type) {
    Texture2D* t = nullptr;
    Rect r;
    // A failed lookup leaves before anything is changed, so the image shown until now and its size
    // stay.
    if (!detail::findImage(file, type, "LoadingBar", t, r)) return false;
    if (!sprite_) {
        sprite_ = Sprite::createWithTexture(t, r);
        sprite_->setAnchorPoint(Vec2(0, 0));
        addRenderer(sprite_);
    } else {
        // Only the texture is swapped here; the matching rectangle follows from updateBar, which
        // reads fullRect_, so fullRect_ has to be stored before that call.
        sprite_->setTexture(t);
    }
    fullRect_ = r;
    setContentSize(r.size);
    updateBar();
    return true;
}

void LoadingBar::setPercent(float percent) {
    percent_ = percent >= 0 ? std::min(percent, 100.0f) : 0.0f; // NaN reads as 0
    updateBar();
}

void LoadingBar::setDirection(Direction d) {
    direction_ = d;
    updateBar();
}

void LoadingBar::updateBar() {
    // Percent and direction may be set before an image is loaded; they are kept, and loadTexture
    // applies them through this method.
    if (!sprite_) return;
    // With a 200 wide image at 25 percent, w is 50 and cut is 150. LEFT shows the first 50 units
    // at x 0; the other direction shows the last 50, and the sprite moves to x 150 so that they
    // stay where they lie in the full image.
    const float w = fullRect_.size.width * percent_ / 100.0f;
    const float cut = fullRect_.size.width - w;
    if (direction_ == Direction::LEFT) {
        sprite_->setTextureRect(Rect(fullRect_.origin.x, fullRect_.origin.y, w, fullRect_.size.height));
        sprite_->setPosition(0, 0);
    } else {
        sprite_->setTextureRect(Rect(fullRect_.origin.x + cut, fullRect_.origin.y, w, fullRect_.size.height));
        sprite_->setPosition(cut, 0);
    }
    sprite_->setVisible(w > 0);
}

} // namespace engine::ui
