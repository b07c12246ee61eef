/*
 * Draws a line of text from a texture cut into equal cells, one character per cell in code order
 * from startChar_. The ink of each cell is measured once at creation, and those spans then drive
 * both the width that setString computes and the quads that draw emits, so letters sit close
 * together instead of a full cell apart. A character outside the map, or one with an empty cell,
 * takes a whole cell of blank space.
 */
#include "engine/LabelAtlas.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

namespace engine {

LabelAtlas* LabelAtlas::create(const std::string& text, const std::string& charMapFile, int itemWidth,
                               int itemHeight, int startChar) {
    Texture2D* t = TextureCache::getInstance()->addImage(charMapFile);
    // Cell sizes of zero or less are refused because measureGlyphs and draw divide by them.
    if (!t || itemWidth <= 0 || itemHeight <= 0) {
        log("LabelAtlas: [%s] cannot create the label", charMapFile.c_str());
        return nullptr;
    }
    auto* l = new LabelAtlas();
    l->texture_ = t;
    t->retain();
    l->itemWidth_ = itemWidth;
    l->itemHeight_ = itemHeight;
    l->startChar_ = startChar;
    l->anchorPoint_ = Vec2(0, 0);
    // The texture and cell sizes must be set by now, and setString must come after, since it reads
    // the spans measured here.
    l->measureGlyphs();
    l->setString(text);
    l->autorelease();
    return l;
}

LabelAtlas::~LabelAtlas() {
    if (texture_) texture_->release();
}

// Alpha at or above this counts as ink (the glyphs' soft outer edge included).
constexpr uint8_t kInkAlpha = 8;

// Scans the cell column by column and leaves each column at its first inked pixel, since one is
// enough to mark it. Ink in columns 3 to 9 gives left 3 and width 7; a blank cell gives 0 and 0
// and returns false.
bool LabelAtlas::inkSpan(const Texture2D& texture, int cellX, int cellY, int cellWidth, int cellHeight,
                         int& left, int& width) {
    int first = cellWidth, last = -1;
    for (int x = 0; x < cellWidth; ++x)
        for (int y = 0; y < cellHeight; ++y)
            if (texture.alphaAt(cellX + x, cellY + y) >= kInkAlpha) {
                first = std::min(first, x);
                last = std::max(last, x);
                break;
            }
    left = last >= first ? first : 0;
    width = last >= first ? last - first + 1 : 0;
    return width > 0;
}

void LabelAtlas::measureGlyphs() {
    const int tw = texture_->getPixelsWide(), th = texture_->getPixelsHigh();
    const int perRow = tw / itemWidth_, rows = th / itemHeight_;
    // A texture smaller than one cell leaves the table empty, and glyphFor then answers null for
    // every character.
    glyphs_.assign(size_t(std::max(0, perRow * rows)), Glyph{});
    for (int index = 0; index < perRow * rows; ++index) {
        Glyph& g = glyphs_[size_t(index)];
        inkSpan(*texture_, (index % perRow) * itemWidth_, (index / perRow) * itemHeight_, itemWidth_,
                itemHeight_, g.inkLeft, g.inkWidth);
    }
}

const LabelAtlas::Glyph* LabelAtlas::glyphFor(char c) const {
    // The cast keeps bytes above 127 positive. With startChar_ 32, 'A' (65) is index 33, which in
    // a map of 10 per row is column 3 of row 3, both counted from 0.
    const int index = int(static_cast<unsigned char>(c)) - startChar_;
    if (index < 0 || index >= int(glyphs_.size())) return nullptr;
    return &glyphs_[size_t(index)];
}

// Pen movement after a glyph: its ink and a gap, never more than a cell (a glyph that fills its
// cell advances exactly as a fixed-width map would).
float LabelAtlas::advanceOf(char c) const {
    const Glyph* g = glyphFor(c);
    if (!g || g->inkWidth == 0) return float(itemWidth_);
    return float(std::min(itemWidth_, g->inkWidth + glyphGap(itemWidth_)));
}

void LabelAtlas::setString(const std::string& text) {
    text_ = text;
    float width = 0;
    for (size_t i = 0; i + 1 < text.size(); ++i)
        width += advanceOf(text[i]);
    if (!text.empty()) {
        // The last glyph ends at its ink.
        const Glyph* g = glyphFor(text.back());
        width += (!g || g->inkWidth == 0) ? float(itemWidth_) : float(g->inkWidth);
    }
    setContentSize(Size(width, float(itemHeight_)));
}

void LabelAtlas::draw(Renderer* renderer, const DrawContext& ctx) {
    if (!renderer || text_.empty() || ctx.opacity == 0) return;
    const int tw = texture_->getPixelsWide(), th = texture_->getPixelsHigh();
    const int perRow = tw / itemWidth_;
    const int rows = th / itemHeight_;
    if (perRow <= 0 || rows <= 0) return;
    vertices_.clear();
    indices_.clear();
    Color4B c(ctx.color, ctx.opacity);
    float pen = 0;
    for (size_t i = 0; i < text_.size(); ++i) {
        const float advance = advanceOf(text_[i]);
        const Glyph* g = glyphFor(text_[i]);
        const int index = int(static_cast<unsigned char>(text_[i])) - startChar_;
        const float x0 = pen;
        pen += advance;
        if (!g || g->inkWidth == 0) continue; // characters the map lacks stay blank
        // Only the glyph's inked columns, from the pen position.
        float sx = float((index % perRow) * itemWidth_ + g->inkLeft),
              sy = float((index / perRow) * itemHeight_);
        float u0 = sx / float(tw), u1 = (sx + float(g->inkWidth)) / float(tw);
        float v0 = sy / float(th), v1 = (sy + float(itemHeight_)) / float(th);
        float x1 = x0 + float(g->inkWidth), h = float(itemHeight_);
        int base = int(vertices_.size());
        // The larger v goes with y = 0, so the first texture row of the cell ends up at y = h.
        vertices_.push_back({ctx.transform.apply({x0, 0}), c, {u0, v1}});
        vertices_.push_back({ctx.transform.apply({x1, 0}), c, {u1, v1}});
        vertices_.push_back({ctx.transform.apply({x1, h}), c, {u1, v0}});
        vertices_.push_back({ctx.transform.apply({x0, h}), c, {u0, v0}});
        for (int k : {0, 1, 2, 0, 2, 3})
            indices_.push_back(base + k);
    }
    if (!indices_.empty())
        renderer->drawTriangles(texture_, vertices_.data(), int(vertices_.size()), indices_.data(),
                                int(indices_.size()));
}

} // namespace engine
