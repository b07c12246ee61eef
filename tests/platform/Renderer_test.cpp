// Screenshot tests of the SDL renderer: known scenes drawn offscreen by the software renderer on
// 64 × 64 surfaces (one design point per pixel unless a case says otherwise), checked at chosen
// pixels. Points sit at least a pixel and a half from any edge, where the rasteriser is exact.
#include <cmath>
#include <vector>

#include "PlatformFixture.h"
#include "sdl/DemoScene.h"
#include "sdl/Png.h"

using namespace platform_test;

namespace {

// The blending probes expect an alpha of 255 too, because colourNear compares all four channels of
// the finished frame. Black is also what a probe expects where a scene draws nothing.
const Color4B kBlack(0, 0, 0, 255), kRed(255, 0, 0, 255), kBlue(0, 0, 255, 255), kGreen(0, 255, 0, 255),
    kWhite(255, 255, 255, 255);

// The point is in design units with y up; at() cuts its fractions off and flips the row, so (32,
// 38.5) on a 64 pixel surface reads column 32, row 64 - 1 - 38 = 25. A tolerance of 0 asks for an
// exact match.
struct Probe {
    Vec2 point; // design point = pixel
    Color4B want;
    int tolerance = 0;
};

// One picture to check: build fills an empty scene, and why names the case in a failure's trace.
// The builders capture the test's locals by reference, so the cases must run before those locals
// go.
struct SceneCase {
    const char* why;
    std::function<void(Scene*)> build;
    std::vector<Probe> probes;
};

class RendererTest : public PlatformTest {
  protected:
    // One platform for all the cases: each case replaces the scene.
    void checkCases(const std::vector<SceneCase>& cases, int size = 64) {
        // Only the first call in a test starts the platform, so a size given to a later call has
        // no effect. The null scene function makes TestApp launch with an empty scene, which the
        // first case then replaces.
        if (!platform) start(size, size, nullptr);
        for (const SceneCase& c : cases) {
            SCOPED_TRACE(c.why);
            Scene* s = Scene::create();
            c.build(s);
            Director::getInstance()->replaceScene(s);
            // Puts the new scene in place at once, so that the capture below draws this case and
            // not the one before it.
            Director::getInstance()->applyPendingScene();
            capture();
            for (const Probe& p : c.probes) {
                SCOPED_TRACE(::testing::Message() << "at (" << p.point.x << ", " << p.point.y << ")");
                EXPECT_TRUE(colourNear(at(p.point.x, p.point.y), p.want, p.tolerance));
            }
        }
    }
};

// Adds the sprite before handing it back, so whatever a case sets on the result (turn, scale,
// z-order) is applied to a node already in the scene. The position is the picture's centre.
Sprite* sprite(Scene* s, Texture2D* t, Vec2 at) {
    Sprite* sp = Sprite::createWithTexture(t);
    sp->setPosition(at);
    s->addChild(sp);
    return sp;
}

// A rotation turns (x, y) about the centre clockwise (y up).
Vec2 turned(Vec2 local, float degrees) {
    // Takes degrees, and the signs make a positive angle clockwise with y up: at 90 degrees (-1,
    // 0) becomes (0, 1), so the left side goes to the top. At 30 degrees (15, 15) becomes about
    // (20.5, 5.5).
    const float a = degrees * 3.14159265f / 180;
    return Vec2(local.x * std::cos(a) + local.y * std::sin(a),
                -local.x * std::sin(a) + local.y * std::cos(a));
}

} // namespace

TEST_F(RendererTest, SpritesAndShapesLandOnTheRightPixels) {
    const Vec2 c(32, 32);
    const Vec2 corner = c + turned(Vec2(15, 15), 30);       // a 30 × 30 square's top-right corner
    // About (26.5, 52.5). The probes scale each corner's offset from the centre: 0.85 of the way
    // lies inside the turned square, 1.12 of the way just beyond it.
    const Vec2 otherCorner = c + turned(Vec2(-15, 15), 30); // and its top-left one
    std::vector<SceneCase> cases = {
        {"a quarter turn clockwise puts the left half on top",
         [&](Scene* s) { sprite(s, solidTexture(40, 20, kRed, kBlue), c)->setRotation(90); },
         {{c + Vec2(0, 12), kRed},
          {c + Vec2(0, -12), kBlue},
          {c + Vec2(14, 0), kBlack},
          {c + Vec2(-14, 0), kBlack}}},
        {"a 30 degree turn moves the corners clockwise",
         [&](Scene* s) { sprite(s, solidTexture(30, 30, kGreen), c)->setRotation(30); },
         {{c + (corner - c) * 0.85f, kGreen},
          {c + (corner - c) * 1.12f, kBlack},
          {c + (otherCorner - c) * 0.85f, kGreen},
          {c + Vec2(13.5f, 13.5f), kBlack}}}, // where the corner was before turning
        {"x and y scale apart",
         [&](Scene* s) { sprite(s, solidTexture(20, 20, kWhite), c)->setScale(2, 0.5f); },
         {{Vec2(13.5f, 32), kWhite},
          {Vec2(50.5f, 32), kWhite},
          {Vec2(32, 38.5f), kBlack},
          {Vec2(32, 25.5f), kBlack}}},
        {"opacity blends over what lies below",
         [&](Scene* s) { sprite(s, solidTexture(20, 20, kWhite), c)->setOpacity(128); },
         {{c, Color4B(128, 128, 128, 255), 2}}},
        {"colour tints the texture",
         [&](Scene* s) { sprite(s, solidTexture(20, 20, kWhite), c)->setColor(Color3B(255, 128, 0)); },
         {{c, Color4B(255, 128, 0, 255), 1}}},
        {"a parent's opacity cascades to its children",
         [&](Scene* s) {
             Node* parent = Node::create();
             // The parent draws nothing itself and stays at the origin, so the child's position is
             // still in scene points. White at opacity 128 over black gives 128 in each channel.
             parent->setOpacity(128);
             s->addChild(parent);
             Sprite* sp = Sprite::createWithTexture(solidTexture(20, 20, kWhite));
             sp->setPosition(c);
             parent->addChild(sp);
         },
         {{c, Color4B(128, 128, 128, 255), 2}}},
        {"a flipped frame shows its right half on the left",
         [&](Scene* s) { sprite(s, solidTexture(40, 20, kRed, kBlue), c)->setFlippedX(true); },
         {{c + Vec2(-14, 0), kBlue}, {c + Vec2(14, 0), kRed}}},
        {"z-order wins over the order of arrival",
         [&](Scene* s) {
             // Red is added first and raised afterwards, so the order has to be sorted again for a
             // node already in the scene. Red spans x 22 to 42 and blue 28 to 48: the probe at 34
             // lies in both, the one at 45 in blue alone.
             sprite(s, solidTexture(20, 20, kRed), c)->setLocalZOrder(1);
             sprite(s, solidTexture(20, 20, kBlue), c + Vec2(6, 0));
         },
         {{c + Vec2(2, 0), kRed}, {c + Vec2(13, 0), kBlue}}},
        {"colour layers and DrawNode polygons fill their shapes",
         [&](Scene* s) {
             // A colour layer is placed by its bottom-left corner: it covers 4 to 24 on both axes,
             // so 22 is green and 26 is black.
             LayerColor* l = LayerColor::create(Color4B(0, 255, 0, 255), 20, 20);
             l->setPosition(4, 4);
             s->addChild(l);
             DrawNode* d = DrawNode::create();
             // The sloping side runs along x + y = 96. (40, 40) adds up to 80 and is inside; (56,
             // 56) adds up to 112 and must stay black although it lies in the triangle's bounding
             // box.
             const Vec2 tri[3] = {{36, 36}, {60, 36}, {36, 60}};
             d->drawSolidPoly(tri, 3, Color4F(1, 0, 0, 1));
             s->addChild(d);
         },
         {{Vec2(6, 6), kGreen},
          {Vec2(22, 22), kGreen},
          {Vec2(26, 26), kBlack},
          {Vec2(40, 40), kRed},
          {Vec2(56, 56), kBlack}}},
    };
    checkCases(cases);
}

TEST_F(RendererTest, InvertedClippingShowsOnlyWhatLiesOutsideTheStencil) {
    // Blue background; the clipping node holds an overlay with holes punched by its stencil.
    auto clipped = [](Scene* s, Color4B overlay, std::vector<std::vector<Vec2>> holes,
                      Vec2 stencilAt = Vec2()) {
        // The blue goes in first, beneath the clip, so a hole shows as blue and cannot be mistaken
        // for a place where nothing was drawn.
        s->addChild(LayerColor::create(Color4B(0, 0, 255, 255)));
        DrawNode* stencil = DrawNode::create();
        for (auto& h : holes)
            stencil->drawSolidPoly(h.data(), int(h.size()), Color4F(1, 1, 1, 1));
        // The stencil's position is relative to the clipping node, and moves the holes without
        // moving the overlay.
        stencil->setPosition(stencilAt);
        ClippingNode* clip = ClippingNode::create(stencil);
        clip->setInverted(true);
        clip->addChild(LayerColor::create(overlay));
        s->addChild(clip);
        // Handed back so that a case can go on to change the clip: nest another in it, empty it,
        // or turn the inversion off.
        return clip;
    };
    const std::vector<Vec2> square = {{16, 16}, {48, 16}, {48, 48}, {16, 48}};
    std::vector<SceneCase> cases = {
        {"an opaque overlay with a square hole",
         [&](Scene* s) { clipped(s, Color4B(255, 0, 0, 255), {square}); },
         {{Vec2(32, 32), kBlue},
          {Vec2(18, 18), kBlue},
          {Vec2(8, 8), kRed},
          {Vec2(56, 56), kRed},
          {Vec2(32, 50), kRed}}},
        {"a half-transparent overlay blends once, not twice",
         [&](Scene* s) { clipped(s, Color4B(255, 0, 0, 128), {square}); },
         {{Vec2(32, 32), kBlue}, {Vec2(8, 8), Color4B(128, 0, 127, 255), 3}}},
        {"the stencil's own position moves the hole",
         [&](Scene* s) {
             // The hole is 16 wide around the stencil's origin, so moved to (48, 16) it spans x 40
             // to 56 and y 8 to 24. The probe at (16, 48) would turn blue if the axes were swapped
             // or y were upside down.
             clipped(s, Color4B(255, 0, 0, 255), {{{-8, -8}, {8, -8}, {8, 8}, {-8, 8}}}, Vec2(48, 16));
         },
         {{Vec2(48, 16), kBlue}, {Vec2(16, 48), kRed}, {Vec2(32, 32), kRed}}},
        {"every polygon of the stencil is a hole",
         [&](Scene* s) {
             // The probe at (32, 32) lies between the two holes but inside the rectangle around
             // both, so it fails if the polygons are merged into one bounding hole.
             clipped(s, Color4B(255, 0, 0, 255),
                     {{{4, 4}, {20, 4}, {20, 20}, {4, 20}}, {{40, 40}, {60, 40}, {50, 60}}});
         },
         {{Vec2(12, 12), kBlue}, {Vec2(50, 46), kBlue}, {Vec2(32, 32), kRed}}},
        {"a faded glow inside the overlay keeps its own opacity (the game's halo)",
         [&](Scene* s) {
             // A black layer over the helper-free scene makes the glow easy to read: white at
             // opacity 152 over black gives 152 in each channel.
             s->addChild(LayerColor::create(Color4B(0, 0, 0, 255)));
             DrawNode* stencil = DrawNode::create();
             // The hole is the lower half. The glow spans 12 to 52 on both axes, so it would reach
             // both probes, but only the one at y 44 lies outside the hole and shows it.
             const Vec2 lower[4] = {{0, 0}, {64, 0}, {64, 32}, {0, 32}};
             stencil->drawSolidPoly(lower, 4, Color4F(1, 1, 1, 1));
             ClippingNode* clip = ClippingNode::create(stencil);
             clip->setInverted(true);
             Sprite* glow = Sprite::createWithTexture(solidTexture(40, 40, kWhite));
             glow->setPosition(32, 32);
             glow->setOpacity(152);
             clip->addChild(glow);
             s->addChild(clip);
         },
         {{Vec2(32, 44), Color4B(152, 152, 152, 255), 3}, {Vec2(32, 20), kBlack}}},
        {"nested inverted clips punch their own holes",
         [&](Scene* s) {
             // Three layers tell the clips apart: blue shows through the outer hole, the outer's
             // red through the inner hole, and green where the inner clip draws.
             ClippingNode* outer =
                 clipped(s, Color4B(255, 0, 0, 255), {{{4, 4}, {20, 4}, {20, 20}, {4, 20}}});
             DrawNode* innerStencil = DrawNode::create();
             const Vec2 hole[4] = {{40, 40}, {56, 40}, {56, 56}, {40, 56}};
             innerStencil->drawSolidPoly(hole, 4, Color4F(1, 1, 1, 1));
             ClippingNode* inner = ClippingNode::create(innerStencil);
             inner->setInverted(true);
             inner->addChild(LayerColor::create(Color4B(0, 255, 0, 255), 64, 32)); // the top half
             inner->setPosition(0, 32);
             // Cancels the inner clip's own offset of 32, so the hole's points stay in scene
             // coordinates: it spans 40 to 56 on both axes. Without this the hole would lie 32
             // points higher, off the surface.
             innerStencil->setPosition(0, -32);
             outer->addChild(inner);
         },
         {{Vec2(12, 12), kBlue}, {Vec2(48, 48), kRed}, {Vec2(30, 48), kGreen}, {Vec2(30, 12), kRed}}},
        // The level's end banner starts at opacity 0: its glow's clip has nothing drawn in it.
        {"an inverted clip that nothing drew in leaves the picture below as it was",
         [&](Scene* s) {
             ClippingNode* clip = clipped(s, Color4B(255, 0, 0, 255), {square});
             // Takes the overlay out but keeps the stencil, so probes inside and outside the
             // square must both find the blue background.
             clip->removeAllChildren();
         },
         {{Vec2(32, 32), kBlue}, {Vec2(8, 8), kBlue}, {Vec2(63, 63), kBlue}}},
        {"a plain clipping node keeps its children inside the stencil's bounds",
         [&](Scene* s) {
             ClippingNode* clip = clipped(s, Color4B(255, 0, 0, 255), {square});
             // With the same square and overlay the colours swap: red inside, blue outside. The
             // stencil is a rectangle along the axes, so its bounds and its shape are the same
             // here.
             clip->setInverted(false);
         },
         {{Vec2(32, 32), kRed}, {Vec2(18, 46), kRed}, {Vec2(8, 8), kBlue}, {Vec2(56, 32), kBlue}}},
    };
    checkCases(cases);
}

TEST_F(RendererTest, BarProgressShowsItsPercentageFromTheMidpoint) {
    // The midpoint's x chooses the end the bar grows from: 0 the left, 1 the right. At 25 percent
    // from the left the fill ends at 12 + 40 * 0.25 = 22, between the probes at 20 and 24.
    struct Case {
        float percent;
        Vec2 midpoint;
        std::vector<Probe> probes;
    } cases[] = {
        // A 40 × 10 bar centred at (32, 32): x from 12 to 52.
        {50, {0, 0.5f}, {{{14, 32}, kWhite}, {{30, 32}, kWhite}, {{34, 32}, kBlack}, {{50, 32}, kBlack}}},
        {25, {0, 0.5f}, {{{14, 32}, kWhite}, {{20, 32}, kWhite}, {{24, 32}, kBlack}}},
        {50, {1, 0.5f}, {{{14, 32}, kBlack}, {{30, 32}, kBlack}, {{34, 32}, kWhite}, {{50, 32}, kWhite}}},
        {0, {0, 0.5f}, {{{14, 32}, kBlack}, {{50, 32}, kBlack}}},
        {100, {0, 0.5f}, {{{14, 32}, kWhite}, {{50, 32}, kWhite}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.percent << " % from " << c.midpoint.x);
        std::vector<SceneCase> one = {{"bar",
                                       [&](Scene* s) {
                                           ProgressTimer* bar = ProgressTimer::create(
                                               Sprite::createWithTexture(solidTexture(40, 10, kWhite)));
                                           bar->setType(ProgressTimer::Type::BAR);
                                           bar->setMidpoint(c.midpoint);
                                           // Only the width follows the percentage; the height
                                           // stays full.
                                           bar->setBarChangeRate(Vec2(1, 0));
                                           bar->setPercentage(c.percent);
                                           bar->setPosition(32, 32);
                                           s->addChild(bar);
                                       },
                                       c.probes}};
        // Run inside the loop because the builder refers to this round's c. The platform started
        // in the first round serves the others too.
        checkCases(one);
    }
}

TEST_F(RendererTest, LabelAtlasDrawsEachDigitFromItsCell) {
    // The demo's digit atlas, written to a file as a game's would be; "40" at the origin must show
    // exactly the lit dots of the 4 and of the 0, pixel for pixel.
    const int cw = sdl::DemoScene::DIGIT_WIDTH, ch = sdl::DemoScene::DIGIT_HEIGHT;
    // Starts see-through everywhere, so only the dots set below are lit. The ten cells stand side
    // by side in one row, making each line of pixels cw * 10 wide.
    std::vector<uint8_t> px(size_t(cw) * 10 * size_t(ch) * 4, 0);
    for (int d = 0; d < 10; ++d)
        for (int y = 0; y < ch; ++y)
            for (int x = 0; x < cw; ++x)
                if (sdl::DemoScene::digitPixel(d, x, y)) {
                    // Digit d's cell begins at column d * cw, the order in which the label, told
                    // that '0' comes first, looks its digits up.
                    uint8_t* p = &px[(size_t(y) * size_t(cw) * 10 + size_t(d * cw + x)) * 4];
                    p[0] = 255, p[1] = 210, p[2] = 60, p[3] = 255;
                }
    const std::string file = tmp + "digits.png";
    // Must be written before start(), since the scene is built during launch and the label reads
    // the file there.
    ASSERT_TRUE(sdl::writePng(file, cw * 10, ch, px));
    start(64, 64, [&] {
        Scene* s = Scene::create();
        LabelAtlas* l = LabelAtlas::create("40", file, cw, ch, '0');
        if (l) s->addChild(l);
        return s;
    });
    capture();
    // Each glyph is drawn from its first inked column, the next one a gap after its last.
    auto ink = [&](int digit, int& left, int& width) {
        // Begins with an empty range that the first inked dot replaces. The digit must have ink: a
        // blank cell would leave a width of -cw.
        left = cw, width = 0;
        int right = -1;
        for (int x = 0; x < cw; ++x)
            for (int y = 0; y < ch; ++y)
                if (sdl::DemoScene::digitPixel(digit, x, y))
                    left = std::min(left, x), right = std::max(right, x);
        width = right - left + 1;
    };
    int left4, width4, left0, width0;
    ink(4, left4, width4);
    ink(0, left0, width0);
    // The 0 starts a gap after the ink of the 4, but never further along than one full cell.
    const int second = std::min(cw, width4 + LabelAtlas::glyphGap(cw));
    int lit = 0, wrong = 0;
    // Also covers the gap between the digits and four columns after the 0, where a stray dot from
    // a neighbouring cell would count as wrong.
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < second + width0 + 4; ++x) {
            bool want = false;
            if (x < width4) want = sdl::DemoScene::digitPixel(4, x + left4, y);
            if (x >= second && x < second + width0)
                want = sdl::DemoScene::digitPixel(0, x - second + left0, y);
            // The label stands on the bottom edge, while y counts down from a glyph's top, so its
            // first row is frameH - ch.
            const Color4B got = pixel(x, frameH - ch + y);
            lit += want;
            if (!colourNear(got, want ? Color4B(255, 210, 60, 255) : kBlack, 1)) ++wrong;
        }
    // Counts the dots expected, not those drawn: it makes sure the comparison was not between two
    // blank areas.
    EXPECT_GT(lit, 100);
    EXPECT_EQ(wrong, 0);
}

TEST_F(RendererTest, TtfLabelPutsTextInsideItsBox) {
    if (Label::getDefaultFont().empty() || !FileUtils::getInstance()->isFileExist(Label::getDefaultFont()))
        GTEST_SKIP() << "no font in assets/fonts/ nor the system's DejaVu Sans";
    Rect box;
    start(96, 48, [&] {
        Scene* s = Scene::create();
        Label* l = Label::createWithTTF("Hi 42", "", 24);
        if (l) {
            l->setPosition(48, 24);
            s->addChild(l);
            // Taken after the position is set, so the box is where the text is drawn. The label
            // hangs directly from the scene, which makes these design coordinates. If no label is
            // made the box stays empty and the assertion after start() ends the test.
            box = l->getBoundingBox();
        }
        return s;
    });
    ASSERT_GT(box.size.width, 10);
    capture();
    int bright = 0, outside = 0;
    for (int y = 0; y < frameH; ++y)
        for (int x = 0; x < frameW; ++x) {
            const Color4B p = pixel(x, y);
            const bool on = p.r > 128 && p.g > 128 && p.b > 128;
            // The pixel's centre in design points, turned from y down to y up: row 0 of 48 is at
            // 47.5.
            const Vec2 design(float(x) + 0.5f, float(frameH - y) - 0.5f);
            if (box.containsPoint(design))
                bright += on;
            else
                outside += p.r + p.g + p.b > 0;
        }
    EXPECT_GT(bright, 40); // strokes of five glyphs
    EXPECT_EQ(outside, 0);
}

TEST_F(RendererTest, CropToFillMapsTheVisibleDesignAreaOntoTheSurface) {
    // A 32 × 64 surface showing a 64 × 64 design: the middle half is visible, from x = 16.
    start(
        32, 64,
        [] {
            Scene* s = Scene::create();
            // Covers design x 16 to 32, which lands on surface columns 0 to 15. Were the visible
            // area to start at 0 instead, column 1 would be black and column 17 red.
            LayerColor* l = LayerColor::create(Color4B(255, 0, 0, 255), 16, 64);
            l->setPosition(16, 0);
            s->addChild(l);
            return s;
        },
        Size(64, 64));
    EXPECT_EQ(Director::getInstance()->getVisibleOrigin(), Vec2(16, 0));
    capture();
    EXPECT_TRUE(colourNear(pixel(1, 32), kRed, 0));
    EXPECT_TRUE(colourNear(pixel(14, 32), kRed, 0));
    EXPECT_TRUE(colourNear(pixel(17, 32), kBlack, 0));
}

TEST_F(RendererTest, TexturesOutliveTheRendererThatUploadedThem) {
    // A texture kept by the game across two platforms (tests, a restarted renderer) is uploaded
    // again by the second one; freeing it after both are gone is safe.
    RefPtr<Texture2D> tex = solidTexture(20, 20, kGreen);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        start(64, 64, [&] {
            Scene* s = Scene::create();
            sprite(s, tex.get(), Vec2(32, 32));
            return s;
        });
        capture();
        EXPECT_TRUE(colourNear(at(32, 32), kGreen, 0));
        // The director lets go of its scene while the renderer still exists, then the platform
        // goes, then the app it was launched with. TearDown keeps the same order and finds these
        // pointers already empty.
        Director::getInstance()->reset();
        platform.reset();
        app.reset();
    }
    EXPECT_NE(tex->getPlatformHandle(), nullptr);
    tex.reset();
}

TEST_F(RendererTest, AdditiveSpritesAddTheirColour) {
    // Additive gives 100 + 60 = 160; the plain sprite simply replaces the grey with 60.
    const Color4B grey(100, 100, 100, 255), dim(60, 60, 60, 255);
    checkCases({{"additive over grey brightens, plain covers",
                 [&](Scene* s) {
                     s->addChild(LayerColor::create(grey, 64, 64));
                     sprite(s, solidTexture(10, 10, dim), Vec2(16, 32))->setAdditive(true);
                     sprite(s, solidTexture(10, 10, dim), Vec2(48, 32));
                 },
                 {{{16, 32}, Color4B(160, 160, 160, 255), 2}, {{48, 32}, dim, 2}, {{32, 32}, grey, 0}}}});
}

TEST_F(RendererTest, TurnedAndMirroredTexturesKeepTheirOrientation) {
    // A 2 x 2 texture, red on the left and blue on the right, scaled to 40 x 40 at the centre.
    // SDL's software renderer copies two-triangle rectangles upright, which once lost the turn.
    const Color4B red(255, 0, 0, 255), blue(0, 0, 255, 255);
    auto show = [&](float rotation, bool flipX) {
        // Captures by value, because the builder runs after show() has returned and its parameters
        // are gone.
        return [=](Scene* s) {
            Sprite* sp = Sprite::createWithTexture(solidTexture(2, 2, red, blue));
            // Each texel grows to 20 points, so the square spans 12 to 52. The probes at 22 and 42
            // are the centres of the two halves, and the tolerance of 40 leaves room for the
            // colours mixing between them. The outline is the same at every quarter turn, so only
            // the colours show the orientation.
            sp->setScale(20);
            sp->setRotation(rotation);
            sp->setFlippedX(flipX);
            sp->setPosition(32, 32);
            s->addChild(sp);
        };
    };
    checkCases({
        {"upright", show(0, false), {{{22, 32}, red, 40}, {{42, 32}, blue, 40}}},
        {"a quarter turn clockwise puts the left side on top",
         show(90, false),
         {{{32, 42}, red, 40}, {{32, 22}, blue, 40}}},
        {"half a turn", show(180, false), {{{22, 32}, blue, 40}, {{42, 32}, red, 40}}},
        {"three quarters", show(270, false), {{{32, 42}, blue, 40}, {{32, 22}, red, 40}}},
        {"mirrored", show(0, true), {{{22, 32}, blue, 40}, {{42, 32}, red, 40}}},
    });
}

TEST_F(RendererTest, ALargeImageGivesUpItsPixelsOnceUploadedAndReadsThemAgain) {
    // 512 × 256: red left half, see-through right half; a 16 × 16 image keeps its pixels.
    std::vector<uint8_t> big(512 * 256 * 4, 0), small(16 * 16 * 4, 255);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            uint8_t* p = &big[(size_t(y) * 512 + size_t(x)) * 4];
            p[0] = 255, p[3] = 255;
        }
    ASSERT_TRUE(sdl::writePng(tmp + "big.png", 512, 256, big));
    ASSERT_TRUE(sdl::writePng(tmp + "small.png", 16, 16, small));
    RefPtr<Texture2D> bigTex = TextureCache::getInstance()->addImage(tmp + "big.png");
    RefPtr<Texture2D> smallTex = TextureCache::getInstance()->addImage(tmp + "small.png");
    ASSERT_TRUE(bigTex && smallTex);
    // The large image is centred on the surface and spans x 44 to 556, so its halves meet at 300,
    // between the two probes.
    start(600, 300, [&] {
        Scene* s = Scene::create();
        sprite(s, bigTex.get(), Vec2(300, 150));
        sprite(s, smallTex.get(), Vec2(20, 20));
        return s;
    });
    capture();
    EXPECT_TRUE(colourNear(at(100, 150), kRed, 0));
    EXPECT_TRUE(colourNear(at(500, 150), kBlack, 0)) << "the see-through half shows what lies below";
    EXPECT_FALSE(bigTex->releasePixels()) << "already given up at its upload";
    EXPECT_FALSE(smallTex->releasePixels()) << "a small image keeps its pixels";
    // Asked for later (an alpha test, another renderer), they are read again from the file.
    EXPECT_EQ(bigTex->alphaAt(10, 10), 255);
    EXPECT_EQ(bigTex->alphaAt(400, 10), 0);
    // Every byte must come back, those of the see-through half included.
    EXPECT_EQ(bigTex->getPixels(), big);
    // A file that has gone says so and reads as see-through, without a crash.
    ASSERT_TRUE(bigTex->releasePixels());
    // Removed only after the pixels were given up: while they are in memory the alpha would be
    // answered from them, and the failing read would not be reached.
    std::filesystem::remove(tmp + "big.png");
    EXPECT_EQ(bigTex->alphaAt(10, 10), 0);
    EXPECT_TRUE(logHas("cannot read the image again"));
    // A texture made from pixels (a label) never gives them up.
    RefPtr<Texture2D> made = solidTexture(512, 256, kGreen);
    // The same size as the large image, so size is not what makes the answer differ: there is no
    // file to read these pixels from again.
    EXPECT_FALSE(made->releasePixels());
    EXPECT_EQ(made->getPixels().size(), size_t(512 * 256 * 4));
    TextureCache::getInstance()->removeTextureForKey(tmp + "big.png");
    TextureCache::getInstance()->removeTextureForKey(tmp + "small.png");
}
