// Button: three looks (normal, pressed, disabled) from image files or sprite frames, and a title.
#include "UiInternal.h"
#include "engine/Sprite.h"
#include "engine/ui/Widgets.h"

namespace engine::ui {

Button* Button::create() {
    return createAutoreleased<Button>();
}

// A look that fails to load does not stop the creation; the button comes back without it.
Button* Button::create(const std::string& normal, const std::string& pressed, const std::string& disabled,
                       TextureResType type) {
    Button* b = create();
    if (b) b->loadTextures(normal, pressed, disabled, type);
    return b;
}

bool Button::init() {
    if (!Widget::init()) return false;
    setTouchEnabled(true);
    return true;
}

// The normal look goes first because it sets the content size in which the other two are centred.
void Button::loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                          TextureResType type) {
    loadTextureNormal(normal, type);
    loadTexturePressed(pressed, type);
    loadTextureDisabled(disabled, type);
}

bool Button::loadTextureNormal(const std::string& file, TextureResType type) {
    return loadLook(0, file, type);
}
bool Button::loadTexturePressed(const std::string& file, TextureResType type) {
    return loadLook(1, file, type);
}
bool Button::loadTextureDisabled(const std::string& file, TextureResType type) {
    return loadLook(2, file, type);
}

// Sets, replaces or, for an empty name, removes one look; which is 0 for normal, 1 for pressed and
// 2 for disabled. A failed load returns false before the size or the visible look is touched.
bool Button::loadLook(int which, const std::string& file, TextureResType type) {
    if (file.empty()) {
        if (looks_[which]) {
            removeRenderer(looks_[which]);
            // Cleared before updateLook runs, which goes through every pointer that is not null.
            looks_[which] = nullptr;
        }
        updateLook();
        return true;
    }
    if (looks_[which]) {
        // The sprite already there takes the new image, so no renderer is added and the title
        // needs no reordering.
        if (!detail::setSpriteImage(looks_[which], file, type, "Button")) return false;
    } else {
        Sprite* s = detail::makeImageSprite(file, type, "Button");
        if (!s) return false;
        s->setAnchorPoint(Vec2(0.5f, 0.5f));
        // Centred like the others, whichever look comes first.
        s->setPosition(getContentSize().width / 2, getContentSize().height / 2);
        looks_[which] = s;
        addRenderer(s);
        if (title_) { // keep the title above the looks
            // Held across the move, as removeRenderer may drop the last reference to the label.
            title_->retain();
            removeRenderer(title_);
            addRenderer(title_);
            title_->release();
        }
    }
    if (which == 0)
        setContentSize(looks_[0]->getContentSize());
    else // the other looks sit where the normal one does
        looks_[which]->setPosition(getContentSize().width / 2, getContentSize().height / 2);
    // Hides a look that does not belong to the present state; without this a newly added pressed
    // image could show at once.
    updateLook();
    return true;
}

// Looks and title are centred by position, so each change of size has to move them: 100 x 40 puts
// them at (50, 20). Loading a normal image passes through here as well and recentres the others.
void Button::setContentSize(const Size& s) {
    Widget::setContentSize(s);
    for (Sprite* look : looks_)
        if (look) look->setPosition(s.width / 2, s.height / 2);
    relayoutTitle();
}

void Button::setBright(bool bright) {
    Widget::setBright(bright);
}

void Button::onPressStateChanged() {
    updateLook();
}

void Button::updateLook() {
    // Disabled wins over pressed, so a button that is not bright shows no press.
    shown_ = !bright_ ? 2 : highlighted_ ? 1 : 0;
    // A missing pressed or disabled image falls back to the normal one. If that is missing too,
    // show is null and no look is visible.
    Sprite* show = looks_[shown_] ? looks_[shown_] : looks_[0];
    for (Sprite* look : looks_) {
        if (!look) continue;
        look->setVisible(look == show);
        // Undoes the growth of an earlier press before it may be applied again below.
        look->setScale(1);
    }
    // No pressed image: the normal one grows a little while held.
    if (shown_ == 1 && !looks_[1] && looks_[0]) looks_[0]->setScale(1 + zoomScale_);
}

void Button::setTitleText(const std::string& text) {
    // Kept apart from the label, so that the text survives when setTitleFontName discards the
    // label.
    titleText_ = text;
    if (title_) {
        title_->setString(text);
    } else if (!text.empty()) {
        // The label is made only for the first text that is not empty, from the font, size and
        // colour stored by then. Once it exists, an empty text just blanks it.
        title_ = Label::createWithTTF(text, titleFont_, titleFontSize_);
        if (title_) {
            title_->setTextColor(Color4B(titleColor_, 255));
            addRenderer(title_);
        }
    }
    relayoutTitle();
}

const std::string& Button::getTitleText() const {
    return titleText_;
}

void Button::setTitleFontSize(float size) {
    titleFontSize_ = size;
    if (title_) title_->setFontSize(size);
    relayoutTitle();
}

void Button::setTitleFontName(const std::string& font) {
    titleFont_ = font;
    if (title_) { // rebuilt with the new font
        removeRenderer(title_);
        // With title_ null, setTitleText takes its creating branch and builds a label with the new
        // font and the stored size and colour.
        title_ = nullptr;
        setTitleText(titleText_);
    }
}

void Button::setTitleColor(const Color3B& color) {
    titleColor_ = color;
    if (title_) title_->setTextColor(Color4B(color, 255));
}

// Called after each change of size, text or font size; does nothing until there is a label.
void Button::relayoutTitle() {
    if (title_) title_->setPosition(contentSize_.width / 2, contentSize_.height / 2);
}

} // namespace engine::ui
