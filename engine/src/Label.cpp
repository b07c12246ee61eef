/*
 * Lays out text with a TrueType font and rasterises it into one texture, which draw shows as a
 * textured quad. Fonts are checked, padded and cached once per path, and labels fetch them by name
 * whenever they rebuild. A setter that changes text, colour, size or layout runs rebuild, which
 * decodes the UTF-8, wraps lines, measures them, merges glyph coverage and replaces the texture.
 * The label holds one reference to its current texture.
 */
#include "engine/Label.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>

#include "FontCheck.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Texture2D.h"

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb_truetype.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace engine {

namespace {

// info points into data, so data must not be resized once the font is initialised, and both have
// to live equally long.
struct Font {
    std::vector<uint8_t> data;
    stbtt_fontinfo info{};
};

std::map<std::string, std::unique_ptr<Font>>& fontCache() {
    // Allocated and not deleted, so the cache is still usable while other static objects are
    // destroyed at exit.
    static auto* cache = new std::map<std::string, std::unique_ptr<Font>>();
    return *cache;
}

std::string& defaultFontSetting() {
    static std::string font;
    return font;
}

// Fonts by full path (or by the name asked for when no file has it); null for one that cannot
// be used, which is logged once.
Font* loadFont(const std::string& file) {
    auto& cache = fontCache();
    std::string full = FileUtils::getInstance()->fullPathForFilename(file);
    const std::string key = full.empty() ? file : full;
    auto it = cache.find(key);
    if (it != cache.end()) return it->second.get();
    // The null entry is stored before anything can fail. Each early return then leaves the failure
    // recorded, and the next request ends at the lookup above without another log line.
    cache[key] = nullptr;
    if (full.empty()) {
        log("Label: [%s] no such font file", file.c_str());
        return nullptr;
    }
    auto font = std::make_unique<Font>();
    if (!FileUtils::getInstance()->getDataFromFile(full, font->data)) {
        log("Label: [%s] cannot read the font file", full.c_str());
        return nullptr;
    }
    const size_t fileBytes = font->data.size();
    // Runs on the bytes as read; with the padding already added, offsets past the real end of the
    // file would pass.
    std::string problem = checkFontFile(font->data);
    // Zeros after the file: what a 16-bit offset or count in it can reach stays in the buffer.
    font->data.resize(fileBytes + kFontPadding, 0);
    // Comes after the resize, which may move the buffer that info will point into. A font refused
    // by the check does not reach the decoder.
    int offset = problem.empty() ? stbtt_GetFontOffsetForIndex(font->data.data(), 0) : -1;
    if (problem.empty() && (offset < 0 || !stbtt_InitFont(&font->info, font->data.data(), offset)))
        problem = "not a TrueType font";
    if (!problem.empty()) {
        log("Label: [%s] cannot use the font (%zu bytes): %s", full.c_str(), font->data.size(),
            problem.c_str());
        return nullptr;
    }
    // Taken before the move empties font. The object itself stays where it is, so the pointer
    // holds until the cache is cleared.
    Font* f = font.get();
    cache[key] = std::move(font);
    return f;
}

std::string findDefaultFont() {
    if (!defaultFontSetting().empty()) return defaultFontSetting();
    // The first .ttf shipped in a fonts/ folder of the search paths, else a common system font.
    for (const auto& dir : FileUtils::getInstance()->getSearchPaths()) {
        // With an error code, a search path that has no fonts folder just gives an empty loop.
        std::error_code ec;
        std::vector<std::string> found;
        for (auto& e : std::filesystem::directory_iterator(dir + "fonts", ec))
            if (e.path().extension() == ".ttf") found.push_back(e.path().string());
        // Directory order is unspecified; sorting makes the choice the same on each run.
        std::sort(found.begin(), found.end());
        if (!found.empty()) return found.front();
    }
    return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

// Turns bytes into code points. For C3 A9 the lead byte leaves 3 and announces one more byte, and
// (3 << 6) | 0x29 gives 0xE9.
std::vector<uint32_t> decodeUtf8(const std::string& s) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        uint32_t cp;
        int extra;
        if (c < 0x80) {
            cp = c;
            extra = 0;
        } else if ((c >> 5) == 6) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c >> 4) == 14) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c >> 3) == 30) {
            cp = c & 0x07;
            extra = 3;
        } else {
            // A byte that cannot start a sequence becomes one replacement character.
            ++i;
            out.push_back(0xFFFD);
            continue;
        }
        bool bad = false;
        for (int k = 1; k <= extra; ++k) {
            // The text ends in the middle of a sequence.
            if (i + size_t(k) >= s.size()) {
                bad = true;
                break;
            }
            unsigned char cc = static_cast<unsigned char>(s[i + size_t(k)]);
            if ((cc >> 6) != 2) {
                bad = true;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (bad) {
            out.push_back(0xFFFD);
            // Skips only the lead byte, so what follows is decoded afresh: C3 41 gives a
            // replacement character and then "A", not one lost letter.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += size_t(extra) + 1;
    }
    return out;
}

} // namespace

// Invalidates the pointers loadFont has handed out. Existing labels keep their textures and load
// their font again at the next rebuild.
void Label::clearFontCache() {
    fontCache().clear();
}

void Label::setDefaultFont(const std::string& fontFile) {
    defaultFontSetting() = fontFile;
}
const std::string& Label::getDefaultFont() {
    // Static because a reference is returned; each call looks the font up again and overwrites the
    // same string.
    static std::string resolved;
    resolved = findDefaultFont();
    return resolved;
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment align) {
    std::string font = fontFile;
    // A font that cannot be loaded is replaced by the default instead of failing the label. Asking
    // loadFont twice is cheap, as the result is cached.
    if (font.empty() || !loadFont(font)) font = findDefaultFont();
    if (!loadFont(font)) {
        log("Label: no font could be loaded (%s)", fontFile.c_str());
        return nullptr;
    }
    auto* l = new Label();
    l->init();
    l->anchorPoint_ = Vec2(0.5f, 0.5f);
    // Fields are set directly, not through the setters, so the text is rasterised once, by the
    // rebuild below.
    l->fontFile_ = font;
    l->fontSize_ = fontSize;
    l->dimensions_ = dimensions;
    l->align_ = align;
    l->text_ = text;
    l->rebuild();
    l->autorelease();
    return l;
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                   const Size& dimensions, TextHAlignment align) {
    (void)fontName;
    // The requested name is not used; the empty file name selects the default font.
    return createWithTTF(text, "", fontSize, dimensions, align);
}

Label::~Label() {
    if (texture_) texture_->release();
}

void Label::setString(const std::string& text) {
    // Rebuilding rasterises the whole text, so an unchanged string returns early.
    if (text == text_) return;
    text_ = text;
    rebuild();
}

void Label::setTextColor(const Color4B& color) {
    if (color == textColor_) return;
    textColor_ = color;
    rebuild();
}

void Label::setDimensions(float width, float height) {
    dimensions_ = Size(width, height);
    rebuild();
}

void Label::setAlignment(TextHAlignment align) {
    align_ = align;
    rebuild();
}

void Label::setFontSize(float size) {
    if (size == fontSize_) return;
    fontSize_ = size;
    rebuild();
}

// Breaks greedily at the last space that fits, or inside a word if there is none. With a width of
// 5 and advances of 1, "ab cdef" overflows at "e"; the line is cut to "ab", "cd" moves down, and
// "ef" joins it. A width of zero or less wraps only at newlines.
std::vector<std::vector<uint32_t>> Label::wrapLines(const std::vector<uint32_t>& text, float maxWidth,
                                                    const std::function<float(uint32_t)>& advance) {
    std::vector<std::vector<uint32_t>> lines(1);
    float lineW = 0;
    size_t lastSpace = SIZE_MAX;
    for (uint32_t cp : text) {
        if (cp == '\n') {
            lines.emplace_back();
            lineW = 0;
            lastSpace = SIZE_MAX;
            continue;
        }
        auto& line = lines.back();
        const float adv = advance(cp);
        // The check for an empty line lets a character wider than the whole width stand alone
        // instead of producing blank lines.
        if (maxWidth > 0 && lineW + adv > maxWidth && !line.empty()) {
            if (cp == ' ') {
                // The line up to here fits: the space itself is the break.
                lines.emplace_back();
                lastSpace = SIZE_MAX;
                lineW = 0;
                continue;
            }
            if (lastSpace != SIZE_MAX) {
                // Copied out before the line is cut and before lines grows, which may invalidate
                // the reference. The + 1 drops the space at the break.
                std::vector<uint32_t> rest(line.begin() + long(lastSpace) + 1, line.end());
                line.resize(lastSpace);
                lines.push_back(rest);
            } else {
                lines.emplace_back();
            }
            lastSpace = SIZE_MAX;
            lineW = 0;
            // Measures the part carried over; after a break inside a word the new line is empty
            // and this adds nothing.
            for (uint32_t c : lines.back())
                lineW += advance(c);
        }
        // Stores the index the space is about to take, so it has to precede the push.
        if (cp == ' ') lastSpace = lines.back().size();
        // Uses lines.back() because line may refer to the previous line, or to moved storage,
        // after a break.
        lines.back().push_back(cp);
        lineW += adv;
    }
    return lines;
}

void Label::rebuild() {
    if (texture_) {
        texture_->release();
        texture_ = nullptr;
    }
    Font* font = loadFont(fontFile_);
    if (!font || fontSize_ <= 0) {
        // With no texture and a zero size the label draws nothing, but it can recover at a later
        // rebuild.
        setContentSize(Size::ZERO);
        return;
    }
    const stbtt_fontinfo* info = &font->info;
    float scale = stbtt_ScaleForPixelHeight(info, fontSize_);
    int ascent, descent, lineGap;
    stbtt_GetFontVMetrics(info, &ascent, &descent, &lineGap);
    // descent is negative below the baseline, so subtracting it adds to the height.
    float lineHeight = float(ascent - descent + lineGap) * scale;
    std::vector<uint32_t> cps = decodeUtf8(text_);

    // Advance in pixels, with kerning towards the following character; next is 0 at the end of a
    // line.
    auto advanceOf = [&](uint32_t cp, uint32_t next) {
        int adv, lsb;
        stbtt_GetCodepointHMetrics(info, int(cp), &adv, &lsb);
        float a = float(adv) * scale;
        if (next) a += float(stbtt_GetCodepointKernAdvance(info, int(cp), int(next))) * scale;
        return a;
    };
    std::vector<std::vector<uint32_t>> lines =
        wrapLines(cps, dimensions_.width, [&](uint32_t cp) { return advanceOf(cp, 0); });
    float maxWidth = dimensions_.width;
    std::vector<float> widths;
    float textW = 0;
    for (auto& line : lines) {
        float w = 0;
        for (size_t i = 0; i < line.size(); ++i)
            w += advanceOf(line[i], i + 1 < line.size() ? line[i + 1] : 0);
        widths.push_back(w);
        textW = std::max(textW, w);
    }
    // The 2 leaves one spare pixel at each side, matching the 1 at which x and the baseline start.
    // A given dimension takes precedence over the measured text.
    int width = int(std::ceil(maxWidth > 0 ? maxWidth : textW)) + 2;
    int height =
        int(std::ceil(dimensions_.height > 0 ? dimensions_.height : lineHeight * float(lines.size()))) + 2;
    // Bounds the size of the bitmap; text beyond it is clipped by the pixel tests below.
    width = std::clamp(width, 1, 4096);
    height = std::clamp(height, 1, 4096);
    std::vector<uint8_t> alpha(size_t(width) * size_t(height), 0);
    for (size_t li = 0; li < lines.size(); ++li) {
        // Left edge of the line. In a bitmap 102 wide, a centred line of 60 starts at 1 + (100 -
        // 60) / 2 = 21.
        float x = 1;
        if (align_ == TextHAlignment::CENTER)
            x = 1 + (float(width - 2) - widths[li]) / 2;
        else if (align_ == TextHAlignment::RIGHT)
            x = 1 + float(width - 2) - widths[li];
        // Rows count downwards, so the first baseline lies one ascent below the top border.
        float baseline = 1 + float(li) * lineHeight + float(ascent) * scale;
        const auto& line = lines[li];
        for (size_t i = 0; i < line.size(); ++i) {
            int x0, y0, x1, y1;
            // The box is relative to the pen position, with y0 negative for the part above the
            // baseline.
            stbtt_GetCodepointBitmapBox(info, int(line[i]), scale, scale, &x0, &y0, &x1, &y1);
            int gw = x1 - x0, gh = y1 - y0;
            const int left = int(std::lround(x)) + x0, top = int(std::lround(baseline)) + y0;
            const bool visible = left < width && top < height && left + gw > 0 && top + gh > 0;
            // Spaces have an empty box and are skipped as well. The upper limits bound the
            // temporary glyph buffer; the pen still advances for a glyph that is not drawn.
            if (visible && gw > 0 && gh > 0 && gw < 1024 && gh < 1024) { // glyphs outside cost nothing
                std::vector<uint8_t> glyph(size_t(gw) * size_t(gh));
                stbtt_MakeCodepointBitmap(info, glyph.data(), gw, gh, gw, scale, scale, int(line[i]));
                int ox = int(std::lround(x)) + x0, oy = int(std::lround(baseline)) + y0;
                for (int gy = 0; gy < gh; ++gy) {
                    int py = oy + gy;
                    if (py < 0 || py >= height) continue;
                    for (int gx = 0; gx < gw; ++gx) {
                        int px = ox + gx;
                        if (px < 0 || px >= width) continue;
                        uint8_t& dst = alpha[size_t(py) * size_t(width) + size_t(px)];
                        // Neighbouring boxes can overlap; the maximum keeps the empty corner of
                        // one glyph from erasing the edge of another.
                        dst = std::max(dst, glyph[size_t(gy) * size_t(gw) + size_t(gx)]);
                    }
                }
            }
            x += advanceOf(line[i], i + 1 < line.size() ? line[i + 1] : 0);
        }
    }
    std::vector<uint8_t> rgba(alpha.size() * 4);
    for (size_t i = 0; i < alpha.size(); ++i) {
        // The colour is written even where coverage is zero, so filtering at glyph edges does not
        // mix in black. Coverage goes into alpha, scaled by the text colour's own: full coverage
        // with an alpha of 128 gives 128.
        rgba[i * 4 + 0] = textColor_.r;
        rgba[i * 4 + 1] = textColor_.g;
        rgba[i * 4 + 2] = textColor_.b;
        rgba[i * 4 + 3] = uint8_t(unsigned(alpha[i]) * textColor_.a / 255);
    }
    texture_ = Texture2D::createWithPixels(width, height, std::move(rgba), "label:" + text_);
    // This reference is given back by the next rebuild or by the destructor.
    if (texture_) texture_->retain();
    setContentSize(Size(float(width), float(height)));
}

void Label::draw(Renderer* renderer, const DrawContext& ctx) {
    if (!renderer || !texture_ || ctx.opacity == 0) return;
    const float w = contentSize_.width, h = contentSize_.height;
    Color4B c(ctx.color, ctx.opacity);
    // Corners run counter-clockwise from the bottom left. The bitmap's first row is the top of the
    // text, so the bottom corners take a texture v of 1.
    Vertex v[4] = {{ctx.transform.apply({0, 0}), c, {0, 1}},
                   {ctx.transform.apply({w, 0}), c, {1, 1}},
                   {ctx.transform.apply({w, h}), c, {1, 0}},
                   {ctx.transform.apply({0, h}), c, {0, 0}}};
    // Two triangles that share the diagonal from corner 0 to corner 2.
    static const int idx[6] = {0, 1, 2, 0, 2, 3};
    renderer->drawTriangles(texture_, v, 4, idx, 6);
}

} // namespace engine
