#include "FontCheck.h"

#include <algorithm>
#include <functional>
#include <map>

namespace engine {

namespace {

constexpr int kMaxCompositeDepth = 8;
// Points of one glyph, its components' included. Real glyphs have a few hundred; the rasteriser's
// time grows faster than the count, and nested composites multiply it.
constexpr uint64_t kMaxGlyphPoints = 20000;

class FontBytes {
  public:
    explicit FontBytes(const std::vector<uint8_t>& d) : d_(d) {}
    bool fits(uint64_t at, uint64_t n) const { return at <= d_.size() && n <= d_.size() - at; }
    // Reads past the end give 0, as the padding will.
    uint32_t u8(uint64_t at) const { return at < d_.size() ? d_[size_t(at)] : 0; }
    uint32_t u16(uint64_t at) const { return (u8(at) << 8) | u8(at + 1); }
    uint32_t u32(uint64_t at) const { return (u16(at) << 16) | u16(at + 2); }
    size_t size() const { return d_.size(); }

  private:
    const std::vector<uint8_t>& d_;
};

// The decoder reads one point past its own array when its last point starts a contour off the
// curve. It finds the contours' starts as it goes: from point 0, each next one is the end point
// listed next plus one, as long as that lies further on.
bool lastPointStartsAContour(const FontBytes& f, uint64_t ends, uint64_t count) {
    uint64_t start = 0;
    for (uint64_t j = 0; start < count; ++j) {
        if (start == count - 1) return true;
        const uint64_t next = 1 + uint64_t(f.u16(ends + j * 2));
        if (next <= start) return false;
        start = next;
    }
    return false;
}

// Whether the glyph's last point (of `count`, flags after the instructions) is on the curve.
bool lastPointOnCurve(const FontBytes& f, uint64_t instructionLength, uint64_t count) {
    uint64_t p = instructionLength + 2 + f.u16(instructionLength);
    uint32_t flags = 0;
    for (uint64_t i = 0; i < count; ++i) {
        flags = f.u8(p++);
        if (flags & 8) { // repeated
            const uint64_t repeat = f.u8(p++);
            i += repeat;
        }
    }
    return flags & 1;
}

struct Table {
    uint64_t offset = 0, length = 0;
    bool found = false;
};

} // namespace

std::string checkFontFile(const std::vector<uint8_t>& data) {
    const FontBytes f(data);
    if (!f.fits(0, 12)) return "the file is too short for a font";
    uint64_t start = 0;
    if (f.u32(0) == 0x74746366) { // 'ttcf': a collection, the first font is used
        if (!f.fits(0, 16)) return "the collection header runs past the end of the file";
        start = f.u32(12);
    }
    if (!f.fits(start, 12)) return "the table directory starts past the end of the file";
    const uint32_t version = f.u32(start);
    if (version != 0x00010000 && version != 0x74727565 /* 'true' */)
        return "not a TrueType font (no TrueType outlines)";
    const uint64_t tableCount = f.u16(start + 4);
    if (!f.fits(start + 12, tableCount * 16)) return "the table directory runs past the end of the file";
    std::map<std::string, Table> tables;
    for (uint64_t i = 0; i < tableCount; ++i) {
        const uint64_t entry = start + 12 + i * 16;
        Table t{f.u32(entry + 8), f.u32(entry + 12), true};
        if (!f.fits(t.offset, t.length)) return "a table runs past the end of the file";
        // The decoder takes the first table of a name, so the check does too.
        tables.emplace(std::string(reinterpret_cast<const char*>(data.data() + entry), 4), t);
    }
    for (const char* tag : {"cmap", "head", "hhea", "hmtx", "maxp", "loca", "glyf"})
        if (!tables[tag].found) return std::string("the font has no ") + tag + " table";
    const Table head = tables["head"], maxp = tables["maxp"], hhea = tables["hhea"];
    const Table cmap = tables["cmap"], loca = tables["loca"], glyf = tables["glyf"];
    if (head.length < 54 || maxp.length < 6 || hhea.length < 36) return "a header table is too short";

    // Every subtable the character map lists lies inside it; the long formats fit their groups.
    const uint64_t maps = f.u16(cmap.offset + 2);
    if (4 + maps * 8 > cmap.length) return "the character map lists more subtables than it holds";
    for (uint64_t i = 0; i < maps; ++i) {
        const uint64_t at = f.u32(cmap.offset + 4 + i * 8 + 4);
        if (at + 4 > cmap.length) return "a character map subtable lies outside the table";
        const uint32_t format = f.u16(cmap.offset + at);
        if ((format == 12 || format == 13) &&
            16 + uint64_t(f.u32(cmap.offset + at + 12)) * 12 > cmap.length - at)
            return "a character map subtable runs past its table";
    }

    // Every glyph starts inside the glyph table.
    const uint32_t locFormat = f.u16(head.offset + 50);
    if (locFormat > 1) return "unknown glyph location format";
    const uint64_t glyphs = f.u16(maxp.offset + 4);
    const uint64_t entry = locFormat ? 4 : 2;
    if ((glyphs + 1) * entry > loca.length) return "the glyph locations are fewer than the glyphs";
    auto glyphOffset = [&](uint64_t g) {
        return locFormat ? uint64_t(f.u32(loca.offset + g * 4)) : uint64_t(f.u16(loca.offset + g * 2)) * 2;
    };
    for (uint64_t g = 0; g <= glyphs; ++g)
        if (glyphOffset(g) > glyf.length) return "a glyph lies outside the glyph table";

    // Composite glyphs: components the decoder can read, no cycles, a bounded depth; and no
    // glyph with more points than a label can draw in good time.
    std::vector<int> depth(size_t(glyphs), -1); // -1 unknown, -2 on the current path
    std::vector<uint64_t> points(size_t(glyphs), 0);
    std::string problem;
    auto refuse = [&](const char* why) {
        problem = why;
        return false;
    };
    const char* kComposite = "a composite glyph refers to itself, nests too deeply or names no glyph";
    const char* kPoints = "a glyph has too many points";
    std::function<bool(uint64_t, int)> walk = [&](uint64_t g, int level) {
        if (depth[size_t(g)] >= 0)
            return depth[size_t(g)] + level <= kMaxCompositeDepth || refuse(kComposite);
        if (depth[size_t(g)] == -2 || level > kMaxCompositeDepth) return refuse(kComposite);
        const uint64_t begin = glyphOffset(g), end = glyphOffset(g + 1);
        int deepest = 0;
        uint64_t total = 0;
        if (end > begin && end - begin >= 10) {
            const int contours = int16_t(f.u16(glyf.offset + begin));
            if (contours > 0) {
                const uint64_t ends = glyf.offset + begin + 10;
                total = 1 + uint64_t(f.u16(ends + uint64_t(contours) * 2 - 2));
                if (lastPointStartsAContour(f, ends, total) &&
                    !lastPointOnCurve(f, ends + uint64_t(contours) * 2, total))
                    return refuse("a glyph ends with a lone point off the curve");
            } else if (contours < 0) {
                depth[size_t(g)] = -2;
                uint64_t p = glyf.offset + begin + 10;
                for (uint32_t flags = 0x20; flags & 0x20;) {
                    flags = f.u16(p);
                    const uint64_t component = f.u16(p + 2);
                    // The decoder asserts without x/y offsets and reads the index as signed.
                    if (!(flags & 0x02) || component >= glyphs || component >= 0x8000)
                        return refuse(kComposite);
                    p += 4 + ((flags & 0x01) ? 4 : 2);
                    p += (flags & 0x08) ? 2 : (flags & 0x40) ? 4 : (flags & 0x80) ? 8 : 0;
                    if (p > f.size()) return refuse(kComposite);
                    if (!walk(component, level + 1)) return false;
                    deepest = std::max(deepest, depth[size_t(component)] + 1);
                    total += points[size_t(component)];
                    if (total > kMaxGlyphPoints) return refuse(kPoints);
                }
            }
        }
        if (total > kMaxGlyphPoints) return refuse(kPoints);
        depth[size_t(g)] = deepest;
        points[size_t(g)] = total;
        return true;
    };
    for (uint64_t g = 0; g < glyphs; ++g)
        if (!walk(g, 0)) return problem;
    return "";
}

} // namespace engine
