// TTF text rendered with stb_truetype into a texture of its own. Without a font file the
// default font (assets/fonts/, see Label::setDefaultFont) is used.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Node.h"

namespace engine {

class Texture2D;

enum class TextHAlignment { LEFT, CENTER, RIGHT };

class Label : public Node {
  public:
    /// Null when no font can be loaded.
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                const Size& dimensions = Size::ZERO,
                                TextHAlignment align = TextHAlignment::LEFT);
    /// The named system font is not available everywhere; the default font stands in.
    static Label* createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                       const Size& dimensions = Size::ZERO,
                                       TextHAlignment align = TextHAlignment::LEFT);
    /// The font used when none is given or found (a path the file search resolves).
    static void setDefaultFont(const std::string& fontFile);
    static const std::string& getDefaultFont();
    /// Forgets every font read so far, broken and missing ones included (tests and tools that
    /// rewrite a font file).
    static void clearFontCache();
    ~Label() override;

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    /// Text colour; also tints through setColor.
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return textColor_; }
    /// Width 0: one line per '\n'; otherwise words wrap at the width.
    void setDimensions(float width, float height);
    void setAlignment(TextHAlignment align);
    float getFontSize() const { return fontSize_; }
    void setFontSize(float size);
    /// Splits text into lines at '\n' and, with maxWidth > 0, at the last space that keeps a line
    /// within it (a space at a break is dropped; a word wider than a line gets a line of its own
    /// and is cut where it overflows). `advance` gives a character's width.
    static std::vector<std::vector<uint32_t>> wrapLines(const std::vector<uint32_t>& text, float maxWidth,
                                                        const std::function<float(uint32_t)>& advance);
    /// The rendered text image, null for empty text.
    Texture2D* getTexture() const { return texture_; }
    void draw(Renderer* renderer, const DrawContext& ctx) override;
    /// Not summed up: a cache never holds it.
    void summarizeDraw(DrawSummary& summary, const DrawContext&) override { summary.cacheable = false; }

  private:
    void rebuild();
    std::string text_;
    std::string fontFile_;
    float fontSize_ = 24;
    Size dimensions_;
    TextHAlignment align_ = TextHAlignment::LEFT;
    Color4B textColor_ = Color4B::WHITE;
    Texture2D* texture_ = nullptr;
};

} // namespace engine
