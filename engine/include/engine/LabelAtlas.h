// Text drawn from a character-map image: cells of itemWidth × itemHeight, left to right and then
// row by row, the first cell showing `startChar`. Each glyph advances by its own inked width (the
// columns of its cell with any alpha) plus a small gap, at most a cell, so a narrow "1" leaves no
// hole; a cell without ink, or a character the map lacks, advances a whole cell.
#pragma once

#include <string>

#include "engine/Node.h"
#include "engine/Renderer.h"

namespace engine {

class Texture2D;

class LabelAtlas : public Node {
  public:
    /// Null (and a log line) when the image cannot be loaded.
    static LabelAtlas* create(const std::string& text, const std::string& charMapFile, int itemWidth,
                              int itemHeight, int startChar);
    ~LabelAtlas() override;
    /// Sets the text; the content size follows the glyphs' advances.
    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    /// Points between two glyphs' ink.
    static int glyphGap(int itemWidth) { return itemWidth >= 20 ? 2 : 1; }
    /// The inked columns of a cell of `texture` (pixels): the first one, from the cell's left,
    /// and how many; false (and both 0) when the cell has no ink.
    static bool inkSpan(const Texture2D& texture, int cellX, int cellY, int cellWidth, int cellHeight,
                        int& left, int& width);
    void draw(Renderer* renderer, const DrawContext& ctx) override;
    /// Not summed up: a cache never holds it.
    void summarizeDraw(DrawSummary& summary, const DrawContext&) override { summary.cacheable = false; }

  private:
    struct Glyph {
        int inkLeft = 0, inkWidth = 0; ///< inked columns of the cell; width 0: no ink
    };
    /// The glyph of a character, null for one the map lacks.
    const Glyph* glyphFor(char c) const;
    float advanceOf(char c) const;
    void measureGlyphs();

    Texture2D* texture_ = nullptr;
    std::vector<Glyph> glyphs_; // one per cell of the map
    std::string text_;
    int itemWidth_ = 0, itemHeight_ = 0, startChar_ = '0';
    std::vector<Vertex> vertices_;
    std::vector<int> indices_;
};

} // namespace engine
