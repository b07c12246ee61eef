// A blended picture copied texel for pixel with a large opaque middle (a box of the HUD) is drawn
// as that middle, unblended, and the strips round it: the frame is the same, pixel for pixel,
// whether it is split or not, and pictures that are tinted, faded, turned or scaled are not split.
#include <functional>
#include <vector>

#include "PlatformFixture.h"

using namespace platform_test;

namespace {

constexpr int kSide = 160;

// A box of w × h with a soft edge `edge` texels wide and a colour pattern inside, at `left` in an
// atlas `atlasW` wide (the rest of the atlas is clear).
Texture2D* boxAtlas(int w, int h, int edge, int atlasW = 0, int left = 0) {
    atlasW = std::max(atlasW, w + left);
    std::vector<uint8_t> px(size_t(atlasW) * size_t(h) * 4, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int d = std::min(std::min(x, y), std::min(w - 1 - x, h - 1 - y));
            uint8_t* p = &px[(size_t(y) * size_t(atlasW) + size_t(x + left)) * 4];
            p[0] = uint8_t(x * 3), p[1] = uint8_t(y * 5), p[2] = uint8_t((x ^ y) * 7);
            p[3] = d >= edge ? 255 : uint8_t(40 + d * 30);
        }
    return Texture2D::createWithPixels(atlasW, h, std::move(px));
}

// A background that differs everywhere, so a blend shows.
Texture2D* background() {
    std::vector<uint8_t> px(size_t(kSide) * kSide * 4);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            uint8_t* p = &px[(size_t(y) * kSide + size_t(x)) * 4];
            p[0] = uint8_t(x + y), p[1] = uint8_t(200 - x), p[2] = uint8_t(y * 2), p[3] = 255;
        }
    return Texture2D::createWithPixels(kSide, kSide, std::move(px));
}

Sprite* boxSprite(Node* parent, Texture2D* t, Vec2 at, const Rect& part = Rect()) {
    Sprite* s = part.size.width > 0 ? Sprite::createWithTexture(t, part) : Sprite::createWithTexture(t);
    s->setPosition(at);
    parent->addChild(s);
    return s;
}

class OpaqueCoreTest : public PlatformTest {};

} // namespace

TEST_F(OpaqueCoreTest, ABoxDrawnAsItsOpaqueMiddleAndItsEdgesLooksAsTheBoxBlended) {
    struct Case {
        const char* why;
        std::function<void(Node*)> build;
        bool split;
    };
    const std::vector<Case> cases = {
        {"a box with a soft edge", [](Node* n) { boxSprite(n, boxAtlas(100, 80, 6), Vec2(70, 80)); }, true},
        {"a part of an atlas",
         [](Node* n) { boxSprite(n, boxAtlas(100, 80, 6, 230, 117), Vec2(64, 75), Rect(117, 0, 100, 80)); },
         true},
        // Texels SDL's float sums put one early (116 / 230 * 230 < 116, 123 likewise): a part
        // that starts at one is not copied texel for texel, so it is left whole; a middle that
        // starts at one is split where SDL reads it.
        {"a part starting at an awkward texel",
         [](Node* n) { boxSprite(n, boxAtlas(90, 80, 7, 230, 116), Vec2(64, 75), Rect(116, 0, 90, 80)); },
         false},
        {"a part whose middle starts at an awkward texel",
         [](Node* n) { boxSprite(n, boxAtlas(100, 80, 6, 261, 58), Vec2(70, 72), Rect(58, 0, 100, 80)); },
         true},
        {"an atlas of an odd size",
         [](Node* n) { boxSprite(n, boxAtlas(97, 79, 5, 233, 29), Vec2(66.5f, 71.5f), Rect(29, 0, 97, 79)); },
         true},
        {"at parts of a point", [](Node* n) { boxSprite(n, boxAtlas(90, 84, 5), Vec2(70.3f, 80.7f)); }, true},
        {"a box over another of the same picture",
         [](Node* n) {
             Texture2D* t = boxAtlas(100, 80, 6);
             boxSprite(n, t, Vec2(60, 70));
             boxSprite(n, t, Vec2(95, 95))->setOpacity(255);
         },
         true},
        {"inside an inverted clip",
         [](Node* n) {
             DrawNode* stencil = DrawNode::create();
             const Vec2 hole[4] = {{60, 60}, {90, 60}, {90, 90}, {60, 90}};
             stencil->drawSolidPoly(hole, 4, Color4F(1, 1, 1, 1));
             ClippingNode* clip = ClippingNode::create(stencil);
             clip->setInverted(true);
             boxSprite(clip, boxAtlas(100, 80, 6), Vec2(75, 75));
             n->addChild(clip);
         },
         true},
        {"tinted",
         [](Node* n) { boxSprite(n, boxAtlas(100, 80, 6), Vec2(70, 80))->setColor(Color3B(255, 200, 90)); },
         false},
        {"faded", [](Node* n) { boxSprite(n, boxAtlas(100, 80, 6), Vec2(70, 80))->setOpacity(180); }, false},
        {"mirrored", [](Node* n) { boxSprite(n, boxAtlas(100, 80, 6), Vec2(70, 80))->setFlippedX(true); },
         false},
        {"scaled", [](Node* n) { boxSprite(n, boxAtlas(100, 80, 6), Vec2(70, 80))->setScale(1.3f); }, false},
        {"a small box", [](Node* n) { boxSprite(n, boxAtlas(40, 40, 3), Vec2(70, 80)); }, false},
    };
    start(kSide, kSide, nullptr);
    sdl::SdlRenderer* r = platform->renderer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Scene* scene = Scene::create();
        Sprite* bg = Sprite::createWithTexture(background());
        bg->setAnchorPoint(Vec2(0, 0));
        scene->addChild(bg);
        c.build(scene);
        Director::getInstance()->replaceScene(scene);
        Director::getInstance()->applyPendingScene();
        r->setOpaqueCores(false);
        r->invalidateFrame();
        capture();
        const std::vector<uint8_t> blended = frame;
        r->setOpaqueCores(true);
        r->invalidateFrame();
        const int splits = r->coreSplitCount();
        capture();
        EXPECT_EQ(r->coreSplitCount() > splits, c.split);
        int differ = 0;
        for (size_t i = 0; i < frame.size(); ++i)
            differ += frame[i] != blended[i];
        EXPECT_EQ(differ, 0);
        // Kept and drawn again in parts, it stays the same.
        std::vector<uint8_t> kept, whole;
        int w = 0, h = 0;
        ASSERT_TRUE(r->readFrame(kept, w, h, false));
        ASSERT_TRUE(r->readFrame(whole, w, h, true));
        EXPECT_EQ(kept, whole);
    }
}
