// TextAtlas: text drawn from a character-map image through a LabelAtlas. Without the image the
// text and the widget's size (cell size times length) are kept, nothing draws.
#include "engine/LabelAtlas.h"
#include "engine/ui/Widgets.h"

namespace engine::ui {

TextAtlas* TextAtlas::create() {
    return createAutoreleased<TextAtlas>();
}

TextAtlas* TextAtlas::create(const std::string& text, const std::string& charMapFile, int itemWidth,
                             int itemHeight, const std::string& startChar) {
    TextAtlas* t = create();
    if (t) t->setProperty(text, charMapFile, itemWidth, itemHeight, startChar);
    return t;
}

bool TextAtlas::init() {
    return Widget::init();
}

void TextAtlas::setProperty(const std::string& text, const std::string& charMapFile, int itemWidth,
                            int itemHeight, const std::string& startChar) {
    // The old label goes first, so if no new one can be made the widget draws nothing instead of
    // the former text.
    if (atlas_) {
        removeRenderer(atlas_);
        atlas_ = nullptr;
    }
    text_ = text;
    // Negative cell sizes count as 0, which keeps the size computed without an image from going
    // negative.
    itemWidth_ = itemWidth > 0 ? itemWidth : 0;
    itemHeight_ = itemHeight > 0 ? itemHeight : 0;
    // The cast keeps a first byte above 127 positive on platforms where char is signed. Without a
    // start character the map begins at '0'.
    int first = startChar.empty() ? '0' : static_cast<unsigned char>(startChar[0]);
    if (!charMapFile.empty() && itemWidth > 0 && itemHeight > 0)
        atlas_ = LabelAtlas::create(text, charMapFile, itemWidth, itemHeight, first);
    if (atlas_) {
        atlas_->setAnchorPoint(Vec2(0, 0));
        atlas_->setPosition(0, 0);
        addRenderer(atlas_);
    }
    relayout();
}

void TextAtlas::setString(const std::string& text) {
    // The text is stored even without an image, because getString and the fallback size both read
    // it.
    text_ = text;
    if (atlas_) atlas_->setString(text);
    relayout();
}

const std::string& TextAtlas::getString() const {
    return text_;
}

void TextAtlas::relayout() {
    if (atlas_) {
        setContentSize(atlas_->getContentSize()); // the glyphs' own widths
        return;
    }
    // Cells of 12 by 16 and the text "2024" give a size of 48 by 16.
    setContentSize(Size(float(itemWidth_) * float(text_.size()), float(itemHeight_)));
}

} // namespace engine::ui
