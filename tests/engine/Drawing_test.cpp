// What the drawable nodes hand to the renderer: geometry, texture coordinates, clipping calls.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/testing/Harness.h"

using namespace engine;
using engine::testing::Harness;

namespace {

// Checks what nodes send to the renderer by putting in its place one that draws nothing and writes
// down each call. The fixture runs a scene, and its draw() empties the records, installs the
// recorder for a single step and takes it out again, after which a test reads the vertices or the
// sequence of call names. Tests of text size and line breaking need no recorder and look at the
// measured sizes or lines directly.
struct RecordingRenderer : Renderer {
    // The vertices are copied, so they can be read after the step whatever the node does with its
    // own buffer. Of the indices only the count is kept.
    struct Draw {
        Texture2D* texture;
        std::vector<Vertex> vertices;
        int indexCount;
    };
    std::vector<Draw> draws;
    // Holds draws and clipping calls in one sequence, which the separate list of draws cannot
    // show.
    std::vector<std::string> calls;
    void drawTriangles(Texture2D* t, const Vertex* v, int n, const int*, int ni) override {
        draws.push_back({t, std::vector<Vertex>(v, v + n), ni});
        calls.push_back("draw");
    }
    void pushInvertedClip() override { calls.push_back("pushInverted"); }
    // The number of corners becomes part of the name, so a square is recorded as "hole4" and a
    // test can check the shape's size by comparing strings.
    void punchHole(const Vec2*, int n) override { calls.push_back("hole" + std::to_string(n)); }
    void popInvertedClip() override { calls.push_back("popInverted"); }
    // The rectangle itself is dropped here; a test that needs it overrides this method and
    // forwards to it.
    void pushClipRect(const Rect&) override { calls.push_back("pushRect"); }
    void popClipRect() override { calls.push_back("popRect"); }
};

struct DrawingFixture : ::testing::Test {
    Harness h;
    RecordingRenderer renderer;
    Scene* scene = nullptr;
    Texture2D* strip = nullptr; // 120 × 15: ten digit cells of 12 × 15
    void SetUp() override {
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        strip = Texture2D::createWithPixels(120, 15, std::vector<uint8_t>(120 * 15 * 4, 255), "strip");
        // Keeps the texture alive through the steps even when no sprite uses it; TearDown gives
        // this reference back.
        strip->retain();
    }
    void TearDown() override {
        // The director outlives the fixture and must not be left with a pointer to its recorder.
        Director::getInstance()->setRenderer(nullptr);
        strip->release();
    }
    // Each call leaves the record of exactly one step, replacing the one before. References into
    // the old draws are invalid afterwards, so a test must finish with them before drawing again.
    void draw() {
        renderer.draws.clear();
        renderer.calls.clear();
        Director::getInstance()->setRenderer(&renderer);
        h.step();
        Director::getInstance()->setRenderer(nullptr);
    }
    // Starts above any coordinate used here, so the first vertex replaces it; a draw without
    // vertices would return 1e9.
    static float minX(const RecordingRenderer::Draw& d) {
        float m = 1e9f;
        for (auto& v : d.vertices)
            m = std::min(m, v.position.x);
        return m;
    }
    // The mirror image of minX, starting from -1e9.
    static float maxX(const RecordingRenderer::Draw& d) {
        float m = -1e9f;
        for (auto& v : d.vertices)
            m = std::max(m, v.position.x);
        return m;
    }
};

} // namespace

TEST_F(DrawingFixture, SpriteQuadFollowsAnchorRotationAndOpacity) {
    // The second of the ten cells, so that the texture coordinates below differ from those of the
    // strip's own corner.
    Sprite* s = Sprite::createWithTexture(strip, Rect(12, 0, 12, 15));
    s->setPosition(100, 100);
    s->setRotation(90);
    s->setOpacity(128);
    scene->addChild(s);
    scene->setOpacity(128);
    draw();
    ASSERT_EQ(renderer.draws.size(), 1u);
    const auto& d = renderer.draws[0];
    EXPECT_EQ(d.texture, strip);
    // Bottom-left of the frame after a quarter turn clockwise about the centre.
    EXPECT_NEAR(d.vertices[0].position.x, 100 - 7.5f, 1e-3);
    // The corner lies at (-6, -7.5) from the centre of the 12 x 15 frame. A clockwise quarter turn
    // takes (x, y) to (y, -x), which gives (-7.5, 6) and so the point (92.5, 106).
    EXPECT_NEAR(d.vertices[0].position.y, 100 + 6, 1e-3);
    // The frame begins at 12 of 120 pixels, hence 0.1. The vertical coordinate runs down the
    // image, so the bottom corner has 15 / 15 = 1.
    EXPECT_NEAR(d.vertices[0].texCoord.x, 0.1f, 1e-6);
    EXPECT_NEAR(d.vertices[0].texCoord.y, 1.0f, 1e-6);
    // 128 * 128 / 255 is about 64.3, stored as 64.
    EXPECT_EQ(d.vertices[0].color.a, 64); // opacity cascades from the scene
}

// Expected order is b, a, c: b has the lowest z, while a and c share z 1 and keep the order in
// which they were added. The hidden sprite must produce no draw at all, which the count of three
// checks.
TEST_F(DrawingFixture, ZOrderAndArrivalDecideDrawingOrder) {
    Sprite* a = Sprite::createWithTexture(strip);
    Sprite* b = Sprite::createWithTexture(strip);
    Sprite* c = Sprite::createWithTexture(strip);
    a->setPositionX(1);
    b->setPositionX(2);
    c->setPositionX(3);
    scene->addChild(a, 1);
    scene->addChild(b, 0);
    scene->addChild(c, 1);
    Sprite* hidden = Sprite::createWithTexture(strip);
    hidden->setVisible(false);
    scene->addChild(hidden);
    draw();
    ASSERT_EQ(renderer.draws.size(), 3u);
    // The strip is 120 wide and anchored at its centre, so its left edge plus 60 is the node's x,
    // which serves as its identity here.
    EXPECT_NEAR(minX(renderer.draws[0]) + 60, 2, 1e-3);
    EXPECT_NEAR(minX(renderer.draws[1]) + 60, 1, 1e-3);
    EXPECT_NEAR(minX(renderer.draws[2]) + 60, 3, 1e-3);
}

TEST_F(DrawingFixture, ProgressBarShowsItsPercentFromTheLeft) {
    ProgressTimer* bar = ProgressTimer::create(Sprite::createWithTexture(strip));
    bar->setType(ProgressTimer::Type::BAR);
    // A midpoint with x 0 fixes the left edge, and a change rate of (1, 0) lets only the width
    // follow the percentage.
    bar->setMidpoint(Vec2(0, 1));
    bar->setBarChangeRate(Vec2(1, 0));
    bar->setPercentage(50);
    // Centred on 60, the full bar covers x from 0 to 120, so half of it must end at 60.
    bar->setPosition(60, 10);
    scene->addChild(bar);
    draw();
    ASSERT_EQ(renderer.draws.size(), 1u);
    EXPECT_NEAR(minX(renderer.draws[0]), 0, 1e-3);
    EXPECT_NEAR(maxX(renderer.draws[0]), 60, 1e-3);
    bar->setPercentage(0);
    draw();
    // At zero percent no draw is sent, not even an empty one.
    EXPECT_TRUE(renderer.draws.empty());
    // Values above the range are clamped when set, without needing a frame.
    bar->setPercentage(250);
    EXPECT_FLOAT_EQ(bar->getPercentage(), 100);
}

// The result is null, not an empty node, so callers have to check it; the width helper in the next
// test does.
TEST_F(DrawingFixture, LabelAtlasWithoutItsImageIsNull) {
    EXPECT_EQ(LabelAtlas::create("12", "missing.png", 12, 15, '0'), nullptr);
}

// Digits advance by their own inked width: a "1" is narrow and leaves no hole before the next
// digit. One row per digit strip the game draws numbers with (eggs, top bar, windows).
TEST_F(DrawingFixture, LabelAtlasGlyphsAdvanceByTheirOwnWidth) {
    struct Strip {
        const char* file;
        int w, h;
    };
    const Strip strips[] = {{"UItex/common/digits_hud.png", 24, 34},
                            {"num/mubiaofenshu.png", 19, 33},
                            {"merrydenUI/newNum/jixu.png", 24, 34}};
    for (const Strip& st : strips) {
        SCOPED_TRACE(st.file);
        // Returns -1 for a missing image, so the assertion on "1" stops the test with a clear
        // failure and no null pointer is followed.
        auto width = [&](const std::string& text) {
            LabelAtlas* l = LabelAtlas::create(text, st.file, st.w, st.h, '0');
            return l ? l->getContentSize().width : -1.0f;
        };
        const float gap = float(LabelAtlas::glyphGap(st.w));
        ASSERT_GT(width("1"), 0);
        EXPECT_LT(width("1"), 0.75f * float(st.w)) << "a one is narrower than its cell";
        // The gap stands only between digits, not after the last one, so two digits contain it
        // once.
        EXPECT_FLOAT_EQ(width("12"), width("1") + gap + width("2"));
        EXPECT_FLOAT_EQ(width("11"), 2 * width("1") + gap);

        // Drawn: the "2" starts one gap after the end of the "1".
        LabelAtlas* label = LabelAtlas::create("12", st.file, st.w, st.h, '0');
        scene->addChild(label);
        draw();
        ASSERT_EQ(renderer.draws.size(), 1u);
        // Both digits arrive in one draw with four vertices each: 0 and 1 are the left and right
        // ends of the "1", 4 and 5 those of the "2".
        const auto& v = renderer.draws[0].vertices;
        ASSERT_EQ(v.size(), 8u);
        EXPECT_NEAR(v[0].position.x, 0, 1e-3);
        EXPECT_NEAR(v[4].position.x - v[1].position.x, gap, 1e-3);
        EXPECT_NEAR(v[5].position.x, label->getContentSize().width, 1e-3);
        // Without this the next strip's frame would contain two draws and fail the count.
        label->removeFromParent();
    }
}

TEST_F(DrawingFixture, InvertedClippingPunchesTheStencilAfterTheChildren) {
    DrawNode* stencil = DrawNode::create();
    Vec2 square[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    stencil->drawSolidPoly(square, 4, Color4F(1, 1, 1, 1));
    ClippingNode* clip = ClippingNode::create(stencil);
    clip->setInverted(true);
    LayerColor* dim = LayerColor::create(Color4B(0, 0, 0, 160), 640, 1136);
    clip->addChild(dim);
    scene->addChild(clip);
    draw();
    // The stencil causes no draw of its own; its four corners reach the renderer only as the hole,
    // after the layer is drawn and before the clip ends.
    std::vector<std::string> expected = {"pushInverted", "draw", "hole4", "popInverted"};
    EXPECT_EQ(renderer.calls, expected);
}

// Clipping per polygon draws the children once inside each polygon's rectangle (an L-shaped
// area as two rectangles); otherwise once inside the rectangle around them all.
TEST_F(DrawingFixture, ClippingPerPolygonDrawsTheChildrenInEachRectangle) {
    // Forwards to the base after storing the rectangle, so the call still shows up in the
    // sequence.
    struct Rec : RecordingRenderer {
        std::vector<Rect> rects;
        void pushClipRect(const Rect& r) override {
            rects.push_back(r);
            RecordingRenderer::pushClipRect(r);
        }
    } rec;
    DrawNode* stencil = DrawNode::create();
    stencil->drawSolidRect(Vec2(0, 0), Vec2(70, 140), Color4F(1, 1, 1, 1));
    stencil->drawSolidRect(Vec2(70, 0), Vec2(140, 70), Color4F(1, 1, 1, 1));
    ClippingNode* clip = ClippingNode::create(stencil);
    clip->addChild(LayerColor::create(Color4B(255, 0, 0, 255), 640, 1136));
    scene->addChild(clip);
    for (bool perPolygon : {false, true}) {
        SCOPED_TRACE(perPolygon);
        clip->setClipPerPolygon(perPolygon);
        // Cleared by hand because draw() would install the fixture's recorder, not this one.
        rec.calls.clear();
        rec.rects.clear();
        Director::getInstance()->setRenderer(&rec);
        h.step();
        Director::getInstance()->setRenderer(nullptr);
        if (!perPolygon) {
            EXPECT_EQ(rec.calls, (std::vector<std::string>{"pushRect", "draw", "popRect"}));
            ASSERT_EQ(rec.rects.size(), 1u);
            // The rectangle around both parts also takes in the upper right quarter, which lies
            // outside the L.
            EXPECT_EQ(rec.rects[0], Rect(0, 0, 140, 140));
        } else {
            EXPECT_EQ(rec.calls, (std::vector<std::string>{"pushRect", "draw", "popRect", "pushRect", "draw",
                                                           "popRect"}));
            ASSERT_EQ(rec.rects.size(), 2u);
            EXPECT_EQ(rec.rects[0], Rect(0, 0, 70, 140));
            // The corners (70, 0) and (140, 70) become an origin and a size of 70 x 70. The two
            // parts meet at x = 70 without overlapping, so no area is painted twice.
            EXPECT_EQ(rec.rects[1], Rect(70, 0, 70, 70));
        }
    }
}

TEST_F(DrawingFixture, LabelMeasuresItsText) {
    Label* l = Label::createWithTTF("MerryDen", "", 32);
    ASSERT_NE(l, nullptr) << "no font: assets/fonts or DejaVu must exist";
    // A copy, because the label's own size changes with the next text.
    Size one = l->getContentSize();
    l->setString("MerryDen MerryDen");
    EXPECT_GT(l->getContentSize().width, one.width * 1.8f);
    EXPECT_NEAR(l->getContentSize().height, one.height, 1);
    // Four units more than one word is too narrow for two, so the line must break; the height of 0
    // leaves the label free to grow.
    l->setDimensions(one.width + 4, 0);
    EXPECT_GT(l->getContentSize().height, one.height * 1.8f); // wrapped onto two lines
    // A width of 0 turns wrapping off again before the empty text is measured.
    l->setDimensions(0, 0);
    l->setString("");
    EXPECT_LE(l->getContentSize().width, 4);
}

// Line breaking with every character one unit wide: the words on each line, and no word ever
// joined to the next or cut when a space would do.
TEST(LabelWrap, BreaksAtSpacesAndKeepsEveryWord) {
    struct Case {
        const char* why;
        const char* text;
        float width;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"no width: one line per newline", "ab cd\nef", 0, {"ab cd", "ef"}},
        {"the space after a full line is the break", "ab cd ef", 5, {"ab cd", "ef"}},
        {"a word that overflows moves down whole", "ab cde f", 5, {"ab", "cde f"}},
        {"a space that overflows is dropped, the next word keeps its own space",
         "abcde fg hi",
         5,
         {"abcde", "fg hi"}},
        {"a word wider than a line is cut", "abcdefg", 5, {"abcde", "fg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::vector<uint32_t> text;
        // One char becomes one code point, which is right only while the texts stay plain ASCII.
        for (const char* p = c.text; *p; ++p)
            text.push_back(uint32_t(*p));
        std::vector<std::string> got;
        for (const auto& line : Label::wrapLines(text, c.width, [](uint32_t) { return 1.0f; }))
            got.emplace_back(line.begin(), line.end());
        EXPECT_EQ(got, c.lines);
    }
}
