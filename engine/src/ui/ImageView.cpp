// ImageView: one image from a file or a sprite frame; the widget takes the image's size.
#include "UiInternal.h"
#include "engine/Sprite.h"
#include "engine/ui/Widgets.h"

namespace engine::ui {

ImageView* ImageView::create() {
    return createAutoreleased<ImageView>();
}

ImageView* ImageView::create(const std::string& file, TextureResType type) {
    ImageView* v = create();
    if (v) v->loadTexture(file, type);
    return v;
}

bool ImageView::init() {
    return Widget::init();
}

bool ImageView::loadTexture(const std::string& file, TextureResType type) {
    if (sprite_) {
        if (!detail::setSpriteImage(sprite_, file, type, "ImageView")) return false;
    } else {
        sprite_ = detail::makeImageSprite(file, type, "ImageView");
        if (!sprite_) return false;
        addRenderer(sprite_);
    }
    setContentSize(sprite_->getContentSize());
    return true;
}

} // namespace engine::ui
