// Broken files of the kinds the engine reads (sheets, fonts, images): each is refused with a log
// line naming the file and what is wrong, without reading outside its bytes, and nothing else is
// lost.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/testing/Harness.h"
#include "engine/ui/LayoutReader.h"

using namespace engine;
using engine::testing::Harness;

namespace {

// Feeds damaged sheets, fonts, images and layouts to the engine's readers and checks two things:
// what the call returns and what it logs. The fixture sends log lines into the shared list
// declared here, which the tests search through a small matcher. The table-driven tests reuse a
// single file name or loader for many cases, so before each load they empty the log and, where one
// is involved, the font or texture cache; otherwise an earlier result could answer for a later
// file. Most inputs are built in memory and written to the harness's data directory, while the
// last test reads stored files in place.
std::vector<std::string> g_log;

// Both pieces must occur in the same line, in either order, so a reason logged for some other file
// does not count. With the second argument left out, searching for an empty string succeeds in
// every line and only the first piece decides.
bool logHas(const std::string& a, const std::string& b = "") {
    return std::any_of(g_log.begin(), g_log.end(), [&](const std::string& l) {
        return l.find(a) != std::string::npos && l.find(b) != std::string::npos;
    });
}

// The stream is a temporary destroyed at the end of the statement, so the bytes are flushed and
// the file closed before the caller loads it. Binary mode keeps line-end bytes unchanged, and
// truncation removes the tail of a longer earlier case under the same name.
void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A file that cannot be opened gives an empty string and no error, so callers that need the
// content must check its size.
std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class BadInputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        g_log.clear();
        // The lambda captures nothing and reaches the list because that lies at namespace scope.
        // Each line is copied into a string, so the entry does not depend on the pointer after the
        // call.
        setLogSink([](const char* line) { g_log.emplace_back(line); });
        // Lets a test name a file in the data directory without its path, as the sheet test does.
        FileUtils::getInstance()->setSearchPaths({h.dataDir()});
    }
    // Default font, font cache, sprite frames and log sink are shared by the whole process and
    // would leak into the next test. The sink goes last, so lines logged while cleaning up still
    // reach the list.
    void TearDown() override {
        Label::setDefaultFont("");
        Label::clearFontCache();
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        setLogSink(nullptr);
    }
    Harness h;
};

// The four values arrive as finished XML elements, not numbers, so that a case can put a real or a
// string where an integer belongs.
std::string frame(const std::string& name, const std::string& x, const std::string& y, const std::string& w,
                  const std::string& hgt) {
    return "<key>" + name + "</key><dict><key>x</key>" + x + "<key>y</key>" + y + "<key>w</key>" + w +
           "<key>h</key>" + hgt + "</dict>";
}
// Takes a long long so that a value beyond the int range, such as 99999999999, reaches the sheet
// with all its digits.
std::string integer(long long v) {
    return "<integer>" + std::to_string(v) + "</integer>";
}

// Frames whose rectangle would wrap around the int range (or is no rectangle at all) are refused
// one by one; the good frame of the same sheet is kept.
TEST_F(BadInputTest, SheetFramesOutsideTheirTextureAreRefusedByName) {
    Texture2D* texture = Texture2D::createWithPixels(16, 16, std::vector<uint8_t>(16 * 16 * 4, 255));
    // The first three entries defeat a bounds check done in int: 2147483647 + 10 wraps to
    // -2147483639, which is less than the texture's 16 and would look as if it fitted.
    const struct {
        const char* name;
        std::string entry;
    } bad[] = {
        {"x at the int limit",
         frame("x at the int limit", integer(2147483647), integer(0), integer(10), integer(4))},
        {"y at the int limit",
         frame("y at the int limit", integer(0), integer(2147483647), integer(4), integer(10))},
        {"w at the int limit",
         frame("w at the int limit", integer(8), integer(0), integer(2147483647), integer(4))},
        {"beyond int", frame("beyond int", integer(99999999999LL), integer(0), integer(4), integer(4))},
        {"huge real", frame("huge real", "<real>1e308</real>", integer(0), integer(4), integer(4))},
        {"negative", frame("negative", integer(-4), integer(0), integer(4), integer(4))},
        {"empty", frame("empty", integer(0), integer(0), integer(0), integer(4))},
        {"text", frame("text", "<string>3</string>", integer(0), integer(4), integer(4))},
        {"not a dictionary", "<key>not a dictionary</key><integer>7</integer>"},
    };
    // This frame ends at 12 + 4 = 16, exactly on the texture's edge, so it also shows that
    // touching the edge is allowed.
    std::string frames = frame("good.png", integer(12), integer(12), integer(4), integer(4));
    for (const auto& b : bad)
        frames += b.entry;
    const std::string path = h.dataDir() + "sheet.plist";
    writeBytes(path, "<plist><dict><key>frames</key><dict>" + frames + "</dict></dict></plist>");
    // The sheet as a whole still counts as loaded although nine of its ten entries are refused.
    EXPECT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.plist", texture));
    EXPECT_NE(SpriteFrameCache::getInstance()->getSpriteFrameByName("good.png"), nullptr);
    for (const auto& b : bad) {
        SCOPED_TRACE(b.name);
        EXPECT_EQ(SpriteFrameCache::getInstance()->getSpriteFrameByName(b.name), nullptr);
        // The space after the name closes it, so a longer name with the same beginning cannot
        // match.
        EXPECT_TRUE(logHas(path, std::string("frame ") + b.name + " "))
            << "the log names the sheet and frame";
    }
}

// A font file cut short or pointing past its end is refused before the decoder sees it: no text
// in that font, a log line naming the file, no read outside its bytes.
TEST_F(BadInputTest, BrokenFontsAreRefusedWithTheirName) {
    const std::string font = readBytes(std::string(MERRYDEN_SOURCE_ASSETS) + "/fonts/Quicksand-Bold.ttf");
    // The edits below index fixed positions up to byte 20; an unreadable font would arrive here as
    // an empty string.
    ASSERT_GT(font.size(), 1000u);
    std::string manyTables = font.substr(0, 64);
    // Bytes 4 and 5 hold the table count, high byte first, so this byte alone contributes 0x7f00.
    manyTables[4] = '\x7f'; // 32512 tables listed in a 64-byte file
    std::string farTable = font;
    // The table directory starts after the 12-byte header, and in each record the offset follows a
    // 4-byte tag and a 4-byte checksum. Setting its high byte puts the table at 0x7f000000 or
    // beyond.
    farTable[12 + 8] = '\x7f'; // the first table's offset, far past the end
    // The explicit length of 16 is needed because the literal contains zero bytes and would
    // otherwise end after "ttcf". It announces one font, at offset 0x7f000000.
    std::string collection = std::string("ttcf\0\1\0\0\0\0\0\1\x7f\0\0\0", 16) + font.substr(0, 64);
    const struct {
        const char* why;
        std::string bytes;
    } cases[] = {
        {"cut to 40 bytes", font.substr(0, 40)},
        {"cut to half", font.substr(0, font.size() / 2)},
        {"shorter than the header", font.substr(0, 8)},
        {"an empty file", ""},
        {"more tables than bytes", manyTables},
        {"a table past the end", farTable},
        {"a collection pointing past the end", collection},
        {"not a font at all", std::string(4096, 'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        g_log.clear();
        Label::clearFontCache();
        const std::string path = h.dataDir() + "broken.ttf";
        writeBytes(path, c.bytes);
        Label::setDefaultFont(path); // no fallback to another font: the broken one is all there is
        Label* label = Label::createWithTTF("Hello", path, 24);
        // Either outcome is accepted, no label or a label without width; the test does not fix
        // which one a given kind of damage produces.
        EXPECT_TRUE(label == nullptr || label->getContentSize().width == 0) << "no text";
        EXPECT_TRUE(logHas(path, "font")) << "the log names the file";
    }
    // The whole file is a good font.
    Label::clearFontCache();
    // The control case: the same bytes undamaged, under a new name, must give visible text, so the
    // refusals above come from the damage and not from the setup.
    writeBytes(h.dataDir() + "good.ttf", font);
    Label::setDefaultFont(h.dataDir() + "good.ttf");
    Label* label = Label::createWithTTF("Hello", h.dataDir() + "good.ttf", 24);
    ASSERT_NE(label, nullptr);
    EXPECT_GT(label->getContentSize().width, 20);
}

// The second label has another text but the same path, and the cache is not cleared in between.
// The count must be exactly one: neither silence nor a line per label.
TEST_F(BadInputTest, AMissingFontIsLoggedOnce) {
    Label::createWithTTF("a", "fonts/none.ttf", 20);
    Label::createWithTTF("b", "fonts/none.ttf", 20);
    EXPECT_EQ(std::count_if(g_log.begin(), g_log.end(),
                            [](const std::string& l) {
                                return l.find("[fonts/none.ttf] no such font file") != std::string::npos;
                            }),
              1);
}

// PNG signature and IHDR chunk of an image of the given size (enough for the size to be read).
std::string pngHeader(uint32_t w, uint32_t h) {
    // The length is given because of the zero bytes: 8 for the signature, 4 for the chunk length
    // 13, 4 for the chunk type. The loop then writes each side high byte first, so 100000 becomes
    // 00 01 86 a0.
    std::string s("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (uint32_t v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8)
            s += char((v >> shift) & 0xff);
    // Bit depth 8, colour type 6 (RGBA), then compression, filter and interlace methods 0. With
    // the 8 bytes of the size this makes up the 13 announced above.
    s += std::string("\x08\x06\0\0\0", 5);
    s += std::string("\0\0\0\0", 4); // CRC, not checked for the size
    return s;
}

TEST_F(BadInputTest, ImagesSayWhyTheyCannotBeLoaded) {
    // The oversized images are extreme in one side only; 10 x 9000 is just 90000 pixels. They
    // carry no pixel data, so the size must be judged before any decoding to give these reasons.
    const struct {
        const char* why;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"too wide", pngHeader(100000, 10), "100000 x 10 pixels, too large"},
        {"too tall", pngHeader(10, 9000), "10 x 9000 pixels, too large"},
        {"empty", "", "empty file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        g_log.clear();
        const std::string path = h.dataDir() + "image.png";
        writeBytes(path, c.bytes);
        TextureCache::getInstance()->removeAllTextures();
        EXPECT_EQ(TextureCache::getInstance()->addImage(path), nullptr);
        // The last log line is printed on failure; the check for an empty list is needed because
        // back() on an empty vector is undefined.
        EXPECT_TRUE(logHas(path, c.reason)) << (g_log.empty() ? "" : g_log.back());
    }
}

// Inputs the fuzz targets found (kept in tests/engine/fuzz-finds/): each is refused or read with
// no undefined behaviour and no outsized allocation, and the program goes on.
TEST_F(BadInputTest, FuzzerFindsAreHandled) {
    const std::string dir = std::string(MERRYDEN_SOURCE_ASSETS) + "/../tests/engine/fuzz-finds/";
    const struct {
        const char* file;
        const char* why;
        const char* logged; // "" = reads
    } cases[] = {
        {"font-glyph-too-many-points.ttf",
         "nested composite glyphs multiply into a glyph the rasteriser takes minutes over",
         "too many points"},
        {"font-two-glyph-tables.ttf",
         "two glyph tables: the check read the last, the decoder the first, and read outside its arrays",
         "a glyph lies outside the glyph table"},
        {"png-empty-image-chunk.png", "an empty image chunk first made the decoder copy from a null buffer",
         ""},
        {"png-empty-image-chunk-at-the-end.png",
         "the same, with the empty chunk cut off by the end of the file before its checksum", ""},
        {"png-inflates-to-gigabytes.png", "131 bytes of a 200 x 20 image inflated until 2 GB were asked for",
         "cannot decode"},
        {"jpeg-huffman-table-too-long.jpg",
         "a Huffman table declaring more than 256 codes made the decoder write past its table",
         "at most 256"},
        {"jpeg-huffman-table-past-the-end.jpg", "the same, with the table cut off by the end of the file",
         "at most 256"},
        {"jpeg-fill-bytes-before-the-start.jpg", "the same, behind fill bytes before the start marker",
         "at most 256"},
        {"layout-huge-text.ExportJson",
         "a text of font size 1000 in a small area drew every glyph, none of them visible, for seconds", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ": " + c.why);
        g_log.clear();
        const std::string path = dir + c.file;
        const std::string name = c.file;
        // The file extension picks the reader; whatever is neither font nor image is read as a
        // layout.
        if (name.find(".ttf") != std::string::npos) {
            Label::clearFontCache();
            Label::setDefaultFont(path);
            Label* label = Label::createWithTTF("Merry Den 1234", path, 18);
            EXPECT_TRUE(label == nullptr || label->getContentSize().width == 0);
        } else if (name.find(".png") != std::string::npos || name.find(".jpg") != std::string::npos) {
            TextureCache::getInstance()->removeAllTextures();
            // The result is left unchecked on purpose of the table: a case with an empty reason
            // only has to return, and the others are judged by their log line below.
            TextureCache::getInstance()->addImage(path);
        } else {
            // The font cases earlier in the table leave a broken file as the default font, so a
            // working one is set before the layout is read.
            Label::setDefaultFont(std::string(MERRYDEN_SOURCE_ASSETS) + "/fonts/Quicksand-Bold.ttf");
            EXPECT_NE(ui::LayoutReader::widgetFromJsonFile(path), nullptr);
        }
        if (*c.logged) {
            EXPECT_TRUE(logHas(path, c.logged)) << (g_log.empty() ? "" : g_log.back());
        }
    }
}

} // namespace
