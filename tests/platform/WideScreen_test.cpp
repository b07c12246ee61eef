// The real game's title screen on an offscreen surface of each window shape players have: phones
// and a 3:4 tablet fill the frame; wider windows show the 3:4 picture in the middle, scaled to the
// height, with the darkened backdrop in the bands, and only the middle takes taps. Every frame is
// also written to title-<w>x<h>.png in the build folder so a person can look at it.
#include "PlatformFixture.h"
#include "app/GameApp.h"
#include "app/Global.h"
#include "map/MainView.h"
#include "player/UserData.h"
#include "sdl/Png.h"

using namespace platform_test;

namespace {

// Long enough for the logos and the sheets: the Play button is showing.
constexpr double kTitleSeconds = 6.0;
const Vec2 kPlayButton(320, 205);

class WideScreenTest : public PlatformTest {
  protected:
    void TearDown() override {
        game.reset(); // saves the record into the test's folder
        PlatformTest::TearDown();
        UserData::destroyInstance();
    }

    /// The game on a w × h surface, run to its title screen without drawing the frames between.
    void showTitle(int w, int h) {
        sdl::PlatformConfig c;
        c.offscreen = true;
        c.surfaceWidth = w;
        c.surfaceHeight = h;
        platform = std::make_unique<sdl::Platform>(c);
        ASSERT_TRUE(platform->init());
        game = std::make_unique<GameApp>();
        ASSERT_TRUE(platform->launch(*game));
        Director* d = Director::getInstance();
        d->setRenderer(nullptr);
        ASSERT_TRUE(platform->advance(kTitleSeconds));
        d->setRenderer(platform->renderer());
        capture();
        sdl::writePng(std::string(MERRYDEN_BINARY_DIR) + "/title-" + std::to_string(w) + "x" +
                          std::to_string(h) + ".png",
                      frameW, frameH, opaque(frame));
    }
    static std::vector<uint8_t> opaque(std::vector<uint8_t> rgba) {
        for (size_t i = 3; i < rgba.size(); i += 4)
            rgba[i] = 255;
        return rgba;
    }
    float brightness(int x0, int y0, int x1, int y1) const {
        double sum = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const Color4B p = pixel(x, y);
                sum += p.r + p.g + p.b;
            }
        return float(sum / (3.0 * (x1 - x0) * (y1 - y0)));
    }
    /// Presses and releases at a frame pixel, as a mouse would, and lets the game react.
    void clickPixel(const Vec2& px) {
        const Vec2 p = Director::getInstance()->getOpenGLView()->frameToDesign(px);
        platform->pushMouseButton(p, true);
        platform->pushMouseButton(p, false);
        ASSERT_TRUE(platform->advance(0.1));
    }

    std::unique_ptr<GameApp> game;
};

struct Shape {
    int w, h;
};

class TallShapes : public WideScreenTest, public ::testing::WithParamInterface<Shape> {};

TEST_P(TallShapes, FillTheFrameAndShowThePlayButton) {
    const Shape s = GetParam();
    showTitle(s.w, s.h);
    GLView* view = Director::getInstance()->getOpenGLView();
    EXPECT_FALSE(view->hasBands());
    const Vec2 play = view->designToFrame(kPlayButton);
    EXPECT_GT(play.y, 0);
    EXPECT_LT(play.y, float(s.h));
    // The loading background reaches every corner: no black frame edge.
    for (Vec2 corner : {Vec2(1, 1), Vec2(float(s.w - 2), float(s.h - 2))})
        EXPECT_GT(brightness(int(corner.x), int(corner.y), int(corner.x) + 1, int(corner.y) + 1), 10);
}

INSTANTIATE_TEST_SUITE_P(Shapes, TallShapes,
                         ::testing::Values(Shape{640, 1136}, Shape{1080, 2340}, Shape{1536, 2048}),
                         [](const auto& info) {
                             return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

struct WideCase {
    Shape wide;
    Shape tablet; // the 3:4 shape of the same height
};

class WideShapes : public WideScreenTest, public ::testing::WithParamInterface<WideCase> {};

TEST_P(WideShapes, ShowTheThreeByFourPictureInTheMiddleWithABackdropBeside) {
    const WideCase c = GetParam();
    showTitle(c.tablet.w, c.tablet.h);
    const std::vector<uint8_t> tablet = frame;
    const int tabletW = frameW;
    const float tabletBrightness = brightness(0, 0, frameW, frameH);
    game.reset();
    Director::getInstance()->reset();
    platform.reset();
    UserData::destroyInstance();

    showTitle(c.wide.w, c.wide.h);
    const Rect area = Director::getInstance()->getOpenGLView()->getGameArea();
    ASSERT_EQ(area.size.width, float(c.tablet.w));
    const int left = int(area.origin.x);
    int differing = 0;
    for (int y = 0; y < c.tablet.h; ++y)
        for (int x = 0; x < c.tablet.w; ++x) {
            const uint8_t* a = &tablet[(size_t(y) * size_t(tabletW) + size_t(x)) * 4];
            const Color4B b = pixel(left + x, y);
            differing += std::abs(a[0] - b.r) + std::abs(a[1] - b.g) + std::abs(a[2] - b.b) > 6;
        }
    EXPECT_EQ(differing, 0) << "pixels of the middle that differ from the 3:4 picture";

    // The bands hold the backdrop: the picture's colours, dimmed, never plain black.
    const float bandLeft = brightness(0, 0, left, frameH);
    const float bandRight = brightness(left + c.tablet.w, 0, frameW, frameH);
    for (float band : {bandLeft, bandRight}) {
        EXPECT_GT(band, 4);
        EXPECT_LT(band, tabletBrightness * 0.6f);
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, WideShapes,
                         ::testing::Values(WideCase{{1280, 720}, {540, 720}},
                                           WideCase{{1920, 1080}, {810, 1080}}),
                         [](const auto& info) {
                             return std::to_string(info.param.wide.w) + "x" +
                                    std::to_string(info.param.wide.h);
                         });

TEST_F(WideScreenTest, PlayAtFullHdReachesTheMapAndABandTakesNoTap) {
    showTitle(1920, 1080);
    GLView* view = Director::getInstance()->getOpenGLView();
    const Vec2 play = view->designToFrame(kPlayButton);
    // Left and right of the button, in the bands, at its height: nothing happens.
    clickPixel(Vec2(100, play.y));
    clickPixel(Vec2(1900, play.y));
    platform->pushFinger(3, view->frameToDesign(Vec2(300, play.y)), 0);
    platform->pushFinger(3, view->frameToDesign(Vec2(300, play.y)), 2);
    ASSERT_TRUE(platform->advance(0.1));
    EXPECT_EQ(Global::mainView, nullptr);
    EXPECT_EQ(Director::getInstance()->getEventDispatcher()->activeTouchCount(), 0u);
    clickPixel(play);
    ASSERT_TRUE(platform->advance(1.0));
    EXPECT_NE(Global::mainView, nullptr) << "the world map is not running";
    capture();
    sdl::writePng(std::string(MERRYDEN_BINARY_DIR) + "/map-1920x1080.png", frameW, frameH, opaque(frame));
}

} // namespace
