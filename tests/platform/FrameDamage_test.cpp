// A frame draws only where it differs from the last one: after each kind of change the kept
// picture equals the same frame drawn whole, pixel for pixel, and the area drawn again stays near
// what changed. Small scenes of solid sprites on a 128 × 128 surface, one design point a pixel.
#include <vector>

#include "PlatformFixture.h"

using namespace platform_test;

namespace {

const Color4B kRed(255, 0, 0, 255), kBlue(0, 0, 255, 255), kGreen(0, 255, 0, 255), kWhite(255, 255, 255, 255);
constexpr int kSide = 128;

// The sprites a case starts from and changes.
struct Stage {
    Sprite* a = nullptr; // red, 20 × 20 at (40, 40)
    Sprite* b = nullptr; // blue, 20 × 20 at (50, 50), over a
    Sprite* c = nullptr; // green, 16 × 16 at (100, 100), alone, over the others
    Sprite* d = nullptr; // checkered, scaled by an awkward 1.37, at (90, 40)
    Sprite* e = nullptr; // checkered, turned 17 degrees, at (40, 100)
    Node* layer = nullptr;
};

class FrameDamageTest : public PlatformTest {
  protected:
    /// The kept frame against the same frame drawn whole; the number of pixels that differ.
    int keptAgainstWhole() {
        std::vector<uint8_t> kept, whole;
        int w = 0, h = 0;
        EXPECT_TRUE(platform->renderer()->readFrame(kept, w, h, false));
        EXPECT_TRUE(platform->renderer()->readFrame(whole, w, h, true));
        int n = 0;
        for (size_t i = 0; i + 3 < kept.size() && kept.size() == whole.size(); i += 4)
            n += kept[i] != whole[i] || kept[i + 1] != whole[i + 1] || kept[i + 2] != whole[i + 2];
        return kept.size() == whole.size() ? n : -1;
    }
};

// Texels of four colours in turn, so a texture sampled a texel off shows it.
Texture2D* checkered(int side) {
    const Color4B colours[4] = {kRed, kWhite, kBlue, kGreen};
    std::vector<uint8_t> px(size_t(side) * size_t(side) * 4);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const Color4B c = colours[(x + 2 * y) % 4];
            uint8_t* p = &px[(size_t(y) * size_t(side) + size_t(x)) * 4];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    return Texture2D::createWithPixels(side, side, std::move(px));
}

Sprite* sprite(Node* parent, int side, Color4B colour, Vec2 at) {
    Sprite* sp = Sprite::createWithTexture(solidTexture(side, side, colour));
    sp->setPosition(at);
    parent->addChild(sp);
    return sp;
}

} // namespace

TEST_F(FrameDamageTest, TheKeptFrameEqualsTheFrameDrawnWholeAfterEachKindOfChange) {
    struct Case {
        const char* why;
        std::function<void(Stage&)> change;
        long maxDamage; // pixels drawn again, at most
    };
    const long all = long(kSide) * kSide;
    const std::vector<Case> cases = {
        {"nothing changes: nothing is drawn", [](Stage&) {}, 0},
        {"a sprite moves: its old and its new place", [](Stage& s) { s.c->setPosition(90, 96); },
         2 * 18 * 18 + 200},
        {"a sprite under another one is tinted", [](Stage& s) { s.a->setColor(Color3B(255, 255, 0)); },
         22 * 22},
        {"two overlapping sprites change places in the drawing order",
         [](Stage& s) { s.a->setLocalZOrder(5); }, 2 * 22 * 22},
        {"a sprite is removed", [](Stage& s) { s.b->removeFromParent(); }, 22 * 22},
        {"a sprite is added over the others", [](Stage& s) { sprite(s.layer, 10, kWhite, Vec2(45, 45)); },
         12 * 12},
        // SDL steps through a scaled or turned texture from the clipped edge: cut, its other pixels
        // could shift.
        {"a scaled sprite partly under a moved one is drawn again whole",
         [](Stage& s) { s.c->setPosition(100, 50); }, all / 4},
        {"a sprite fades", [](Stage& s) { s.c->setOpacity(100); }, 18 * 18},
        {"a sprite turns", [](Stage& s) { s.c->setRotation(30); }, 28 * 28},
        {"a turned sprite partly under a moved one is drawn again whole",
         [](Stage& s) { s.c->setPosition(48, 110); }, all / 4},
        {"an inverted clip's overlay changes colour",
         [](Stage& s) {
             DrawNode* stencil = DrawNode::create();
             const Vec2 hole[4] = {{20, 20}, {40, 20}, {40, 40}, {20, 40}};
             stencil->drawSolidPoly(hole, 4, Color4F(1, 1, 1, 1));
             ClippingNode* clip = ClippingNode::create(stencil);
             clip->setInverted(true);
             LayerColor* overlay = LayerColor::create(Color4B(0, 0, 0, 128), 64, 64);
             clip->addChild(overlay);
             s.layer->addChild(clip);
         },
         66 * 66},
    };
    start(kSide, kSide, nullptr);
    sdl::SdlRenderer* r = platform->renderer();
    ASSERT_TRUE(r->isDamageTracking()) << "frames draw only what changed unless told otherwise";
    // Without pictures made at their drawn size, a scaled sprite cut by the damage is drawn again
    // whole; with them it is a copy like any other.
    for (bool sized : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.why);
            SCOPED_TRACE(sized ? "scaled pictures made at their drawn size" : "scaled pictures drawn scaled");
            r->setSizedCopies(sized);
            Scene* scene = Scene::create();
            Stage s;
            s.layer = Node::create();
            scene->addChild(LayerColor::create(Color4B(30, 30, 30, 255)));
            scene->addChild(s.layer);
            s.a = sprite(s.layer, 20, kRed, Vec2(40, 40));
            s.b = sprite(s.layer, 20, kBlue, Vec2(50, 50));
            s.d = Sprite::createWithTexture(checkered(20));
            s.d->setPosition(90.3f, 40.6f);
            s.d->setScale(1.37f);
            s.layer->addChild(s.d);
            s.e = Sprite::createWithTexture(checkered(24));
            s.e->setPosition(40, 100);
            s.e->setRotation(17);
            s.layer->addChild(s.e);
            s.c = sprite(s.layer, 16, kGreen, Vec2(100, 100));
            Director::getInstance()->replaceScene(scene);
            Director::getInstance()->applyPendingScene();
            capture(); // the scene's first frame is drawn whole
            capture(); // the scaled sprite is now drawn from a picture made at its size
            capture();
            EXPECT_EQ(r->damagedPixels(), 0) << "nothing changed";
            c.change(s);
            capture();
            EXPECT_LE(r->damagedPixels(), c.maxDamage);
            EXPECT_EQ(keptAgainstWhole(), 0);
            capture(); // and back at rest
            EXPECT_EQ(r->damagedPixels(), 0);
            EXPECT_EQ(keptAgainstWhole(), 0);
        }
    }
}

// What moves every pixel (a new screen shape, a scene of its own, tracking turned off and on)
// draws the frame whole, and turning tracking off draws straight onto the output as before.
TEST_F(FrameDamageTest, AFrameIsDrawnWholeWhenTheScreenOrTheModeChanges) {
    start(kSide, kSide, [] {
        Scene* s = Scene::create();
        s->addChild(LayerColor::create(Color4B(0, 0, 255, 255)));
        return s;
    });
    sdl::SdlRenderer* r = platform->renderer();
    const long all = long(kSide) * kSide;
    capture();
    capture();
    EXPECT_EQ(r->damagedPixels(), 0);
    r->setDamageTracking(false);
    capture();
    EXPECT_EQ(r->damagedPixels(), all);
    EXPECT_TRUE(colourNear(at(64, 64), kBlue, 0));
    r->setDamageTracking(true);
    capture();
    EXPECT_EQ(r->damagedPixels(), all) << "the kept frame was not kept meanwhile";
    r->invalidateFrame();
    capture();
    EXPECT_EQ(r->damagedPixels(), all);
    r->dropCaches();
    capture();
    EXPECT_EQ(r->damagedPixels(), all) << "the renderer's pictures were lost";
    EXPECT_TRUE(colourNear(at(64, 64), kBlue, 0));
}

// A picture drawn scaled at the same size in two frames running is copied from a picture made at
// that size: its pixels are those of the scaled draw, tinted, faded, opaque or a part of an atlas.
TEST_F(FrameDamageTest, APictureMadeAtItsDrawnSizeLooksAsTheScaledDraw) {
    struct Case {
        const char* why;
        std::function<void(Scene*)> build;
    };
    auto scaled = [](Scene* s, Texture2D* t, float scale, Vec2 at) {
        Sprite* sp = Sprite::createWithTexture(t);
        sp->setScale(scale);
        sp->setPosition(at);
        s->addChild(sp);
        return sp;
    };
    const std::vector<Case> cases = {
        {"enlarged by an awkward step",
         [&](Scene* s) { scaled(s, checkered(20), 1.37f, Vec2(50.3f, 60.6f)); }},
        {"halved", [&](Scene* s) { scaled(s, checkered(40), 0.5f, Vec2(64, 64)); }},
        {"tinted and faded",
         [&](Scene* s) {
             Sprite* sp = scaled(s, checkered(24), 1.6f, Vec2(60, 60));
             sp->setColor(Color3B(255, 128, 40));
             sp->setOpacity(150);
         }},
        {"half transparent texels",
         [&](Scene* s) {
             scaled(s, solidTexture(16, 16, Color4B(255, 255, 255, 90), kRed), 2.3f, Vec2(64, 64));
         }},
        {"a part of an atlas",
         [&](Scene* s) {
             Sprite* sp = Sprite::createWithTexture(checkered(32), Rect(8, 4, 12, 16));
             sp->setScale(2.2f, 1.7f);
             sp->setPosition(64, 64);
             s->addChild(sp);
         }},
    };
    start(kSide, kSide, nullptr);
    sdl::SdlRenderer* r = platform->renderer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Scene* scene = Scene::create();
        scene->addChild(LayerColor::create(Color4B(20, 90, 40, 255)));
        c.build(scene);
        Director::getInstance()->replaceScene(scene);
        Director::getInstance()->applyPendingScene();
        r->setSizedCopies(false);
        capture();
        const std::vector<uint8_t> direct = frame;
        r->setSizedCopies(true);
        const int made = r->sizedCopyCount();
        capture();
        capture(); // drawn so in two frames running: made now
        EXPECT_EQ(r->sizedCopyCount(), made + 1);
        r->invalidateFrame();
        capture();
        EXPECT_EQ(r->sizedCopyCount(), made + 1) << "made once";
        int differ = 0;
        for (size_t i = 0; i < frame.size(); ++i)
            differ += frame[i] != direct[i];
        EXPECT_EQ(differ, 0);
    }
}
