// A paged layer (a scrolled map's tiles with what stands on them) that moves is drawn as copies of
// its pages' kept pictures: the frames look as the layer drawn directly, a page is drawn into its
// picture again only when what it shows changes, and a page no opaque picture covers falls back
// to drawing directly. A scroll view 96 points high over a container of four 96 × 96 tiles, with
// half-transparent discs across the tiles' borders and a marker above the pages.
#include <cmath>
#include <vector>

#include "PlatformFixture.h"
#include "engine/ui/Widgets.h"

using namespace platform_test;

namespace {

constexpr int kSide = 96, kTiles = 4;

// A tile: a gradient, different in each, so a page copied a pixel off shows.
Texture2D* tileTexture(int n) {
    std::vector<uint8_t> px(size_t(kSide) * kSide * 4);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            uint8_t* p = &px[(size_t(y) * kSide + size_t(x)) * 4];
            p[0] = uint8_t(x * 2 + n * 40), p[1] = uint8_t(y * 2), p[2] = uint8_t((x + y + n * 60) % 256),
            p[3] = 255;
        }
    return Texture2D::createWithPixels(kSide, kSide, std::move(px));
}

// A disc with a soft edge and a half-transparent middle.
Texture2D* discTexture(int side) {
    std::vector<uint8_t> px(size_t(side) * side * 4);
    const float r = float(side) / 2;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const float d = std::hypot(float(x) + 0.5f - r, float(y) + 0.5f - r) / r;
            uint8_t* p = &px[(size_t(y) * size_t(side) + size_t(x)) * 4];
            p[0] = 250, p[1] = uint8_t(40 + x * 5), p[2] = 90;
            p[3] = d >= 1 ? 0 : uint8_t(d < 0.5f ? 160 : 255 * (1 - d) * 2);
        }
    return Texture2D::createWithPixels(side, side, std::move(px));
}

struct Map {
    ui::ScrollView* view = nullptr;
    ui::Layout* container = nullptr;
    std::vector<Sprite*> tiles, discs;
    Sprite* marker = nullptr;
};

Map buildMap(Scene* scene, bool opaqueTiles = true) {
    Map m;
    m.view = ui::ScrollView::create();
    m.view->setContentSize(Size(kSide, kSide));
    m.view->setInnerContainerSize(Size(kSide, kSide * kTiles));
    scene->addChild(m.view);
    m.container = ui::Layout::create();
    m.container->setContentSize(Size(kSide, kSide * kTiles));
    m.view->addChild(m.container);
    for (int i = 0; i < kTiles; ++i) {
        Sprite* tile = Sprite::createWithTexture(opaqueTiles || i != 1 ? tileTexture(i) : discTexture(kSide));
        tile->setAnchorPoint(Vec2(0, 0));
        tile->setPosition(0, float(i * kSide));
        m.container->addChild(tile, -1);
        m.tiles.push_back(tile);
    }
    for (int i = 0; i < 2 * kTiles; ++i) { // every other one across a border
        Sprite* disc = Sprite::createWithTexture(discTexture(30));
        disc->setPosition(float(20 + (i * 23) % 60), float(i * kSide / 2 + (i % 2 ? 0 : 7)));
        m.container->addChild(disc, i % 2);
        m.discs.push_back(disc);
    }
    // Parts of one atlas, scaled, at parts of points (the map's animals).
    Texture2D* atlas = discTexture(64);
    for (int i = 0; i < kTiles; ++i) {
        Sprite* part = Sprite::createWithTexture(atlas, Rect(float(i % 2) * 31, float(i / 2) * 29, 31, 29));
        part->setScale(0.83f);
        part->setPosition(float(30 + i * 13) + 0.761f, float(i * kSide + 60) + 0.577f);
        m.container->addChild(part, 1);
    }
    m.marker = Sprite::createWithTexture(discTexture(20));
    m.marker->setPosition(50, 150);
    m.container->addChild(m.marker, 5);
    m.container->setPages(Size(kSide, kSide), 1);
    return m;
}

class PagedLayerTest : public PlatformTest {
  protected:
    Map map;
    void startMap(int pixels, bool opaqueTiles = true) {
        start(pixels, pixels, nullptr, Size(kSide, kSide));
        Scene* scene = Scene::create();
        map = buildMap(scene, opaqueTiles);
        Director::getInstance()->replaceScene(scene);
        Director::getInstance()->applyPendingScene();
    }
    void scrollTo(float y) { map.view->getInnerContainer()->setPosition(0, -y); }
    int keptAgainstWhole() {
        std::vector<uint8_t> kept, whole;
        int w = 0, h = 0;
        EXPECT_TRUE(platform->renderer()->readFrame(kept, w, h, false));
        EXPECT_TRUE(platform->renderer()->readFrame(whole, w, h, true));
        return differing(kept, whole);
    }
    static int differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        if (a.size() != b.size()) return -1;
        int n = 0;
        for (size_t i = 0; i + 3 < a.size(); i += 4)
            n += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
        return n;
    }
};

} // namespace

// Scrolling by whole pixels: the moving frame (pages copied) equals the same place drawn directly
// once the layer rests there, on a screen of one pixel a point and on one that scales.
TEST_F(PagedLayerTest, AMovingLayerLooksAsTheLayerDrawnDirectly) {
    for (int pixels : {96, 72}) {
        SCOPED_TRACE(pixels == 96 ? "a pixel a point" : "scaled by three quarters");
        startMap(pixels);
        sdl::SdlRenderer* r = platform->renderer();
        const float pixel = float(kSide) / float(pixels); // points a pixel
        scrollTo(0);
        capture();
        capture();
        const int drawnBefore = r->pageRedrawCount();
        for (int step = 1; step <= 12; ++step) {
            SCOPED_TRACE("step " + std::to_string(step));
            scrollTo(float(step * 17) * pixel);
            capture();
            EXPECT_EQ(keptAgainstWhole(), 0);
            const std::vector<uint8_t> moving = frame;
            capture(); // at rest there: drawn directly
            EXPECT_EQ(differing(moving, frame), 0);
            EXPECT_EQ(keptAgainstWhole(), 0);
        }
        EXPECT_GT(r->pageRedrawCount(), drawnBefore) << "the moving frames were drawn from pages";
        Director::getInstance()->reset();
        platform.reset();
        app.reset();
    }
}

// While it only moves, no page is drawn again, by whole or by parts of pixels; a change on one
// page draws that page again and no other; the marker above the pages moves on its own.
TEST_F(PagedLayerTest, APageIsDrawnAgainOnlyWhenWhatItShowsChanges) {
    startMap(96);
    sdl::SdlRenderer* r = platform->renderer();
    scrollTo(10);
    capture();
    scrollTo(12); // every page that shows is drawn into its picture
    capture();
    int drawn = r->pageRedrawCount();
    for (float y : {14.0f, 15.5f, 19.25f, 30.0f, 45.7f, 60.0f}) {
        SCOPED_TRACE(y);
        scrollTo(y);
        capture();
        EXPECT_EQ(r->pageRedrawCount(), drawn) << "the pages only moved";
        EXPECT_EQ(keptAgainstWhole(), 0);
    }
    map.marker->setPosition(map.marker->getPosition() + Vec2(3, 2));
    scrollTo(62);
    capture();
    EXPECT_EQ(r->pageRedrawCount(), drawn) << "the marker is not on a page";
    map.discs[3]->setColor(Color3B(0, 255, 0)); // at y 144, on the second page alone
    scrollTo(64);
    capture();
    EXPECT_EQ(r->pageRedrawCount(), drawn + 1);
    EXPECT_EQ(keptAgainstWhole(), 0);
    drawn = r->pageRedrawCount();
    scrollTo(66);
    capture();
    EXPECT_EQ(r->pageRedrawCount(), drawn);
}

// A page without an opaque picture over all of it would hide what lies under the layer: such a
// layer is drawn directly, and still looks as at rest.
TEST_F(PagedLayerTest, ALayerWhosePageIsNotCoveredIsDrawnDirectly) {
    startMap(96, false);
    sdl::SdlRenderer* r = platform->renderer();
    scrollTo(40);
    capture();
    const int drawn = r->pageRedrawCount();
    for (int step = 1; step <= 6; ++step) {
        scrollTo(40 + float(step * 9));
        capture();
        EXPECT_EQ(keptAgainstWhole(), 0);
        const std::vector<uint8_t> moving = frame;
        capture();
        EXPECT_EQ(differing(moving, frame), 0);
    }
    EXPECT_EQ(r->pageRedrawCount(), drawn) << "the half-transparent tile shows on every frame";
}
