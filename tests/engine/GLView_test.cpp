// The view's game area and its mapping of frame pixels to design points, over the window shapes
// players have: phones (crop-to-fill over the whole frame), a 3:4 tablet, and desktop windows
// and monitors wider than 3:4 (a 3:4 game area centred between two bands).
#include <gtest/gtest.h>

#include <vector>

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Events.h"
#include "engine/GLView.h"
#include "engine/testing/Harness.h"

using namespace engine;

namespace {

struct PixelToPoint {
    Vec2 pixel; // frame pixel, y down from the top-left
    Vec2 point; // design point, y up
};

struct ShapeCase {
    const char* name;
    Size frame;
    Rect gameArea;
    Vec2 visibleOrigin;
    Size visibleSize;
    std::vector<PixelToPoint> mapping;
    std::vector<Vec2> bandPixels;
};

// A 3:4 screen shows the full width of the 640 × 1136 design and 853.33 points of its height.
constexpr float kTabletTop = 994.667f, kTabletBottom = 141.333f;

const ShapeCase kShapes[] = {
    {"the design's own shape, one pixel per point",
     {640, 1136},
     {0, 0, 640, 1136},
     {0, 0},
     {640, 1136},
     {{{0, 0}, {0, 1136}}, {{640, 1136}, {640, 0}}, {{320, 568}, {320, 568}}, {{100, 136}, {100, 1000}}},
     {}},
    {"a tall phone (9:19.5) crops the sides",
     {1080, 2340},
     {0, 0, 1080, 2340},
     {57.845f, 0},
     {524.31f, 1136},
     {{{0, 0}, {57.845f, 1136}}, {{1080, 2340}, {582.155f, 0}}, {{540, 1170}, {320, 568}}},
     {}},
    {"a 3:4 tablet crops the top and bottom",
     {1536, 2048},
     {0, 0, 1536, 2048},
     {0, kTabletBottom},
     {640, 853.333f},
     {{{0, 0}, {0, kTabletTop}}, {{1536, 2048}, {640, kTabletBottom}}, {{768, 1024}, {320, 568}}},
     {}},
    {"a 1280 x 720 desktop window shows the 3:4 picture between bands",
     {1280, 720},
     {370, 0, 540, 720},
     {0, kTabletBottom},
     {640, 853.333f},
     {{{370, 0}, {0, kTabletTop}},
      {{910, 720}, {640, kTabletBottom}},
      {{640, 360}, {320, 568}},
      {{640, 666.28f}, {320, 205}}}, // the title's Play button
     {{0, 360}, {369.5f, 360}, {910, 360}, {1279, 0}}},
    {"a 1920 x 1080 monitor in full screen",
     {1920, 1080},
     {555, 0, 810, 1080},
     {0, kTabletBottom},
     {640, 853.333f},
     {{{555, 0}, {0, kTabletTop}}, {{1365, 1080}, {640, kTabletBottom}}, {{960, 540}, {320, 568}}},
     {{0, 540}, {554, 1079}, {1365, 0}, {1919, 540}}},
};

} // namespace

TEST(GLView, GameAreaAndPixelToDesignMappingOverWindowShapes) {
    for (const ShapeCase& c : kShapes) {
        SCOPED_TRACE(c.name);
        engine::testing::HarnessOptions o;
        o.frameSize = c.frame;
        engine::testing::Harness h(o);
        Director* d = Director::getInstance();
        GLView* view = d->getOpenGLView();
        EXPECT_EQ(view->getGameArea(), c.gameArea);
        EXPECT_EQ(view->hasBands(), !c.bandPixels.empty());
        EXPECT_TRUE(d->getVisibleOrigin().fuzzyEquals(c.visibleOrigin, 0.01f))
            << d->getVisibleOrigin().x << ", " << d->getVisibleOrigin().y;
        EXPECT_NEAR(d->getVisibleSize().width, c.visibleSize.width, 0.01);
        EXPECT_NEAR(d->getVisibleSize().height, c.visibleSize.height, 0.01);
        for (const PixelToPoint& m : c.mapping) {
            const Vec2 got = view->frameToDesign(m.pixel);
            EXPECT_TRUE(got.fuzzyEquals(m.point, 0.02f))
                << "pixel " << m.pixel.x << ", " << m.pixel.y << " -> " << got.x << ", " << got.y;
            const Vec2 back = view->designToFrame(m.point);
            EXPECT_TRUE(back.fuzzyEquals(m.pixel, 0.02f)) << "back to " << back.x << ", " << back.y;
        }
        for (const PixelToPoint& m : c.mapping) {
            if (m.pixel.x < c.frame.width && m.pixel.y < c.frame.height) {
                EXPECT_TRUE(view->isInGameArea(m.pixel)) << m.pixel.x << ", " << m.pixel.y;
            }
        }
        for (const Vec2& p : c.bandPixels)
            EXPECT_FALSE(view->isInGameArea(p)) << "band pixel " << p.x << ", " << p.y;
    }
}

TEST(GLView, ResizingMovesBetweenCropToFillAndBandsLive) {
    engine::testing::HarnessOptions o;
    o.frameSize = Size(540, 960);
    engine::testing::Harness h(o);
    GLView* view = Director::getInstance()->getOpenGLView();
    const Vec2 portraitOrigin = Director::getInstance()->getVisibleOrigin();
    view->setFrameSize(1920, 1080);
    EXPECT_EQ(view->getGameArea(), Rect(555, 0, 810, 1080));
    view->setFrameSize(540, 960);
    EXPECT_EQ(view->getGameArea(), Rect(0, 0, 540, 960));
    EXPECT_EQ(Director::getInstance()->getVisibleOrigin(), portraitOrigin);
}

TEST(GLView, ADesignWiderThanThreeByFourKeepsItsOwnShapeAsTheLimit) {
    // A landscape design (tools, the renderer demo) fills a frame of its own shape, as before.
    engine::testing::HarnessOptions o;
    o.frameSize = Size(96, 48);
    engine::testing::Harness h(o);
    GLView* view = Director::getInstance()->getOpenGLView();
    view->setDesignResolutionSize(96, 48, ResolutionPolicy::CROP_TO_FILL);
    EXPECT_FALSE(view->hasBands());
    EXPECT_EQ(Director::getInstance()->getVisibleSize(), Size(96, 48));
    view->setFrameSize(192, 48);
    EXPECT_EQ(view->getGameArea(), Rect(48, 0, 96, 48));
}

// Scenes lay themselves out again on the director's shape notice: one a frame, only when the
// visible area or the frame has changed since the frame before, never for the shape they were
// built on.
TEST(GLView, TheDirectorTellsOfEachNewShapeOnceInTheFrameAfterIt) {
    engine::testing::HarnessOptions o;
    o.frameSize = Size(540, 960);
    engine::testing::Harness h(o);
    std::vector<ScreenShape> notices;
    Director* d = Director::getInstance();
    d->getEventDispatcher()->addCustomEventListener(kScreenShapeEvent, [&](EventCustom* e) {
        notices.push_back(*static_cast<const ScreenShape*>(e->getUserData()));
    });
    h.step(); // the shape the scene was built on: no notice
    EXPECT_TRUE(notices.empty());
    GLView* view = d->getOpenGLView();
    struct Change {
        const char* why;
        std::vector<Size> framesBeforeTheStep; // frame sizes set, in order, before one step
        bool noticed;
        Size visible; // what the notice says
    };
    const Change changes[] = {
        {"turned to landscape", {{960, 540}}, true, {640, 853.333f}},
        {"the same shape again", {{960, 540}}, false, {}},
        {"full HD: the same visible area, a new frame", {{1920, 1080}}, true, {640, 853.333f}},
        {"two resizes in one frame: one notice, of the last", {{390, 844}, {540, 960}}, true, {639, 1136}},
        {"resized and back within a frame: nothing changed", {{800, 600}, {540, 960}}, false, {}},
        {"a tall phone", {{390, 844}}, true, {524.93f, 1136}},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.why);
        notices.clear();
        for (const Size& f : c.framesBeforeTheStep)
            view->setFrameSize(f.width, f.height);
        h.step();
        ASSERT_EQ(notices.size(), c.noticed ? 1u : 0u);
        if (!c.noticed) continue;
        EXPECT_NEAR(notices[0].visibleSize.width, c.visible.width, 0.01f);
        EXPECT_NEAR(notices[0].visibleSize.height, c.visible.height, 0.01f);
        EXPECT_EQ(notices[0].visibleOrigin, d->getVisibleOrigin());
        EXPECT_EQ(notices[0].frameSize, c.framesBeforeTheStep.back());
        h.step();
        EXPECT_EQ(notices.size(), 1u) << "one notice, not one every frame";
    }
}
