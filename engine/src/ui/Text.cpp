// Text: a TTF label. Without a usable font the text and the widget's size are kept, nothing draws.
#include "engine/ui/Widgets.h"

namespace engine::ui {

Text* Text::create() {
    return createAutoreleased<Text>();
}

Text* Text::create(const std::string& text, const std::string& font, float size) {
    Text* t = create();
    if (!t) return nullptr;
    // The fields are set directly and not through the setters, so the single relayout below builds
    // the label once with all of them.
    t->font_ = font;
    t->fontSize_ = size;
    t->text_ = text;
    t->relayout();
    return t;
}

bool Text::init() {
    return Widget::init();
}

void Text::setString(const std::string& text) {
    // Unchanged text is skipped only after a label has been tried; before that, the call still has
    // to go on to relayout, which makes the label.
    if (text == text_ && (label_ || fontFailed_)) return;
    text_ = text;
    if (label_) label_->setString(text);
    relayout();
}

const std::string& Text::getString() const {
    return text_;
}

void Text::setFontSize(float size) {
    fontSize_ = size;
    if (label_) label_->setFontSize(size);
    relayout();
}

float Text::getFontSize() const {
    return fontSize_;
}

void Text::setFontName(const std::string& font) {
    if (font == font_ && (label_ || fontFailed_)) return;
    font_ = font;
    // Only a new font name clears the failure, so relayout tries again; changing the text or the
    // size doesn't.
    fontFailed_ = false;
    if (label_) {
        removeRenderer(label_);
        label_ = nullptr;
    }
    relayout();
}

void Text::setTextColor(const Color4B& color) {
    color_ = color;
    if (label_) label_->setTextColor(color);
}

void Text::setTextAreaSize(const Size& size) {
    area_ = size;
    if (label_) label_->setDimensions(size.width, size.height);
    relayout();
}

void Text::setTextHorizontalAlignment(TextHAlignment align) {
    align_ = align;
    if (label_) label_->setAlignment(align);
}

void Text::relayout() {
    // The label is made on first need, with the values collected so far. A failure is remembered
    // so that not every later change tries the same font again.
    if (!label_ && !fontFailed_) {
        label_ = Label::createWithTTF(text_, font_, fontSize_, area_, align_);
        if (label_) {
            label_->setTextColor(color_);
            addRenderer(label_);
        } else {
            fontFailed_ = true;
        }
    }
    Size s = area_;
    // Unless both sides of the area are positive, the label's own size is used for both: an area
    // of 200 by 0 doesn't keep its 200.
    if (label_ && (s.width <= 0 || s.height <= 0)) s = label_->getContentSize();
    setContentSize(s);
    if (label_) label_->setPosition(s.width / 2, s.height / 2);
}

} // namespace engine::ui
