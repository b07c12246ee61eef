// The world map drawn by the SDL software renderer with the real art: at the start of the game,
// in the middle and at the end of the map, and the whole map page by page. Each frame is also
// written to the build folder (map-start.png, map-mid.png, map-end.png and map-whole.png, the
// whole map at half size, which scripts/map-picture.sh copies to docs/map.png).
#include "PlatformFixture.h"
#include "app/Global.h"
#include "app/WallClock.h"
#include "map/CheckPoint.h"
#include "map/MainView.h"
#include "player/UserData.h"
#include "sdl/Png.h"

using namespace platform_test;

namespace {

class MapScreenshotTest : public PlatformTest {
  protected:
    MainView* map = nullptr;

    void TearDown() override {
        PlatformTest::TearDown();
        Global::mainView = nullptr;
        UserData::destroyInstance();
        WallClock::useSystemTime();
    }

    /// The map of a record with levels 1..passed won (stars cycling 3, 2, 1), settled.
    void showMap(int passed, int width = 640, int height = 1136) {
        WallClock::setFixed(1'800'000'000);
        UserData::destroyInstance();
        UserData* user = UserData::getInstance();
        for (int id = 1; id <= passed; ++id)
            user->setMapStar(id, 3 - (id - 1) % 3);
        user->setUnlockMapId(passed + 1);
        user->setOldMapStar();
        Global::currMapId = std::max(1, passed);
        start(
            width, height, [] { return MainView::scene(); }, Size(640, 1136));
        map = Global::mainView;
        platform->advance(0.5);
    }
    void save(const std::string& name) {
        capture();
        sdl::writePng(std::string(MERRYDEN_BINARY_DIR) + "/" + name, frameW, frameH, frame);
    }
    // Screen point (pixels from the top-left) of a point in the map's container.
    Vec2 onScreen(const Vec2& p) const {
        Vec2 w = map->getContainer()->convertToWorldSpace(p);
        return Vec2(w.x, float(frameH) - 1 - w.y);
    }
    Color4B atMap(const Vec2& p) const {
        Vec2 s = onScreen(p);
        return pixel(int(s.x), int(s.y));
    }
    static int difference(const Color4B& a, const Color4B& b) {
        return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
    }
};

} // namespace

TEST_F(MapScreenshotTest, StartShowsLevelOneWithTheHud) {
    showMap(0);
    ASSERT_NE(map, nullptr);
    save("map-start.png");
    const Vec2 egg = map->getCheckPoint(1)->getPosition() + Vec2(0, 10);
    const Color4B withNodes = atMap(egg);
    const Color4B heartBox = at(60, 1088);
    map->getCheckPoint(1)->setVisible(false);
    map->getWidgetByName("btHeart")->setVisible(false);
    capture();
    EXPECT_GT(difference(withNodes, atMap(egg)), 60) << "the current egg is drawn over the map";
    EXPECT_GT(difference(heartBox, at(60, 1088)), 60) << "the hearts box is drawn at the top left";
}

TEST_F(MapScreenshotTest, MidMapShowsPassedEggsAnimalsAndTheLockedRegion) {
    showMap(44);
    ASSERT_NE(map, nullptr);
    save("map-mid.png");
    // The map is centred on the level last passed; 46 (the next region) is locked above it.
    EXPECT_NEAR(onScreen(map->getCheckPoint(44)->getPosition()).y, 1136 - 568, 2);
    ASSERT_NE(map->getCheckPoint(46)->getChildByTag(CheckPoint::kLockTag), nullptr);
    Node* animal = map->getContainer()->getChildByTag(MainView::kAnimalTagBase + 44);
    ASSERT_NE(animal, nullptr);
    const Color4B withAnimal = atMap(animal->getPosition());
    const Color4B lock = atMap(map->getCheckPoint(46)->convertToWorldSpace(Vec2(40, 45)) -
                               map->getContainer()->convertToWorldSpace(Vec2::ZERO));
    animal->setVisible(false);
    map->getCheckPoint(46)->getChildByTag(CheckPoint::kLockTag)->setVisible(false);
    capture();
    EXPECT_GT(difference(withAnimal, atMap(animal->getPosition())), 40) << "the animal of level 44 shows";
    EXPECT_GT(difference(lock, atMap(map->getCheckPoint(46)->convertToWorldSpace(Vec2(40, 45)) -
                                     map->getContainer()->convertToWorldSpace(Vec2::ZERO))),
              40)
        << "the lock is drawn on the region start";
}

TEST_F(MapScreenshotTest, EndShowsTheLastLevelsAndTheLockedEndNode) {
    showMap(90);
    ASSERT_NE(map, nullptr);
    save("map-end.png");
    EXPECT_NEAR(map->getMapScroll()->getScrolledPercentVertical(), map->fromMapIdToPer(90), 0.01);
    const Vec2 end = onScreen(map->getCheckPoint(91)->getPosition());
    EXPECT_GT(end.y, 0) << "node 91 is on screen";
    EXPECT_LT(end.y, 1136);
}

// A first pass hatches the egg and reveals its animal on a card ("You found ...!") over the map:
// the card's heading is drawn in light text on the dimmed map above the plate.
TEST_F(MapScreenshotTest, AHatchedEggShowsItsAnimalsCard) {
    WallClock::setFixed(1'800'000'000);
    UserData::destroyInstance();
    UserData* user = UserData::getInstance();
    for (int id = 1; id <= 4; ++id)
        user->setMapStar(id, 3);
    user->setOldMapStar();
    user->setMapStar(5, 2); // just won
    Global::currMapId = 5;
    start(640, 1136, [] { return MainView::scene(); });
    map = Global::mainView;
    ASSERT_NE(map, nullptr);
    platform->advance(2.0);
    Node* card = map->getChildByTag(998);
    ASSERT_NE(card, nullptr);
    save("map-hatch.png");
    Node* found = card->getChildByTag(5)->getChildByName("animalFound");
    ASSERT_NE(found, nullptr);
    const Vec2 mid = found->convertToWorldSpace(
        Vec2(found->getContentSize().width / 2, found->getContentSize().height / 2));
    int light = 0;
    for (int dx = -120; dx <= 120; ++dx) {
        const Color4B c = pixel(int(mid.x) + dx, int(1135 - mid.y));
        light += c.r > 200 && c.g > 200 && c.b > 200;
    }
    EXPECT_GT(light, 20) << "the heading's letters";
}

// The tiles join without a seam: across each tile border the bare map changes no more than
// across the rows next to it. The frames with the nodes, stacked, make the whole map.
// A scrolling map is drawn from its pages' kept pictures: each frame of a scroll by whole pixels
// equals the same place drawn directly once the map rests there, on the design's screen and (but
// for rounding) on the default window, where every tile and egg is scaled (map-scrolling.png is one
// such frame).
TEST_F(MapScreenshotTest, AScrollingMapLooksAsTheMapAtRestThere) {
    for (const auto& [w, h] : {std::pair{640, 1136}, std::pair{540, 960}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        showMap(44, w, h);
        ASSERT_NE(map, nullptr);
        sdl::SdlRenderer* r = platform->renderer();
        Node* inner = map->getMapScroll()->getInnerContainer();
        GLView* view = Director::getInstance()->getOpenGLView();
        // Moves the map by about `pixels` and onto a whole pixel, where the map at rest is drawn
        // as a moving one is.
        auto moveBy = [&](float pixels) {
            const Vec2 origin = map->getContainer()->convertToWorldSpace(Vec2::ZERO);
            const Vec2 at = view->designToFrame(origin);
            const Vec2 perPoint = view->designToFrame(origin + Vec2(1, 1)) - at;
            inner->setPosition(inner->getPosition() + Vec2((std::round(at.x) - at.x) / perPoint.x,
                                                           (std::round(at.y) - at.y - pixels) / perPoint.y));
        };
        moveBy(0);
        capture();
        const int drawn = r->pageRedrawCount();
        for (int step = 1; step <= 8; ++step) {
            SCOPED_TRACE("step " + std::to_string(step));
            moveBy(float(step * 29 - 90));
            capture();
            const std::vector<uint8_t> moving = frame;
            if (step == 4 && w == 640) save("map-scrolling.png");
            capture();
            int differ = 0;
            for (size_t i = 0; i < frame.size(); i += 4)
                differ +=
                    moving[i] != frame[i] || moving[i + 1] != frame[i + 1] || moving[i + 2] != frame[i + 2];
            // Scaled, a picture whose edge falls within a hundredth of a pixel of a half (the
            // place above is found to about that) may come out a pixel larger one way or the other.
            EXPECT_LE(differ, w == 640 ? 0 : w * h / 100);
        }
        EXPECT_GT(r->pageRedrawCount(), drawn) << "the moving frames were drawn from pages";
        Director::getInstance()->reset();
        platform.reset();
        app.reset();
    }
}

TEST_F(MapScreenshotTest, TilesJoinWithoutSeamsAndTheWholeMapIsPictured) {
    showMap(50);
    ASSERT_NE(map, nullptr);
    for (const char* hud : {"btHeart", "btGold", "btBadge", "tili", "shangxian", "btGlobalView", "btSetting"})
        map->getWidgetByName(hud)->setVisible(false);
    ui::ScrollView* scroll = map->getMapScroll();
    const float inner = scroll->getInnerContainerSize().height;
    const int pages = int(std::ceil(inner / 1136));
    const int halfW = 320, halfH = int(inner / 2);
    std::vector<uint8_t> whole(size_t(halfW) * size_t(halfH) * 4, 0);
    auto rowChange = [this](int y) {
        int diff = 0;
        for (int x = 0; x < frameW; ++x)
            diff += difference(pixel(x, y), pixel(x, y + 1));
        return diff;
    };
    auto showContent = [this](bool on) {
        for (Node* child : map->getContainer()->getChildren())
            if (child->getLocalZOrder() != MainView::kTileZ) child->setVisible(on);
    };
    int seams = 0;
    for (int page = 0; page < pages; ++page) {
        // Bottom of the frame at map height page * 1136 (the last frame stops at the top).
        const float bottom = std::min(float(page) * 1136, inner - 1136);
        scroll->jumpToPercentVertical(100 - 100 * bottom / (inner - 1136));
        platform->advance(1.0 / 60);
        capture();
        for (int y = 0; y < frameH / 2; ++y) {
            const int row = halfH - 1 - (int(bottom) / 2 + (frameH / 2 - 1 - y));
            if (row < 0 || row >= halfH) continue;
            for (int x = 0; x < halfW; ++x)
                for (int c = 0; c < 4; ++c) {
                    int sum = 0;
                    for (int dy = 0; dy < 2; ++dy)
                        for (int dx = 0; dx < 2; ++dx)
                            sum += frame[(size_t(y * 2 + dy) * size_t(frameW) + size_t(x * 2 + dx)) * 4 +
                                         size_t(c)];
                    whole[(size_t(row) * halfW + size_t(x)) * 4 + size_t(c)] = uint8_t(sum / 4);
                }
        }
    }
    showContent(false);
    for (int border = 1; border < MainView::kTileCount; ++border) {
        // The border in the middle of the screen.
        const float bottom = float(border) * 568 - 568;
        scroll->jumpToPercentVertical(100 - 100 * bottom / (inner - 1136));
        platform->advance(1.0 / 60);
        capture();
        const int y = frameH - 1 - (border * 568 - int(bottom));
        ++seams;
        int around = 0;
        for (int k = 2; k <= 7; ++k)
            around = std::max({around, rowChange(y - k), rowChange(y + k)});
        EXPECT_LE(rowChange(y), around * 3 + 2000) << "the tile border at map height " << border * 568;
    }
    EXPECT_GE(seams, 12) << "every border was looked at";
    sdl::writePng(std::string(MERRYDEN_BINARY_DIR) + "/map-whole.png", halfW, halfH, whole);
}
