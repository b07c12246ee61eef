// Windows on every screen shape: each window's frame, with whatever sticks out of it (a close
// button on its corner), rests whole inside the visible area and centred across it, on phones
// taller than the design (the visible area then starts right of x = 0), on a 3:4 tablet (it
// starts above y = 0) and in a desktop window wider than 3:4.
#include "WindowsFixture.h"
#include "engine/GLView.h"
#include "windows/AboutPopWin.h"
#include "windows/ConfirmPopWin_1.h"
#include "windows/ConfirmPopWin_2.h"
#include "windows/FailedPopWin.h"
#include "windows/HelpPopWin.h"
#include "windows/PopFreePackage.h"
#include "windows/PopStoreWin.h"
#include "windows/SettingPopWin.h"
#include "windows/StartGamePopWin.h"
#include "windows/VictoryPopWin.h"

namespace {

struct Shape {
    const char* name;
    float width, height; // window pixels
};

// 9:16 is the design's own shape; the others crop it (tall phones across, the tablet up and
// down); the 16:9 desktop window shows a 3:4 screen in its middle.
const Shape kShapes[] = {
    {"9:16", 540, 960}, {"9:19.5", 390, 844},        {"9:21", 360, 840},
    {"3:4", 600, 800},  {"16:9 desktop", 1280, 720},
};

const char* const kLayouts[] = {
    StartGamePopWin::kLayout,
    VictoryPopWin::kLayout,
    FailedPopWin::kLayout,
    SettingPopWin::kLayout,
    HelpPopWin::kLayout,
    AboutPopWin::kLayout,
    ConfirmPopWin_1::kLayout,
    ConfirmPopWin_2::kLayout,
    PopFreePackage::kLayout,
    PopStoreWin::kLayout,
    "PopTarget",
    "PopUnknow",
};

struct VisibleArea {
    float x0, y0, x1, y1;
};

VisibleArea visibleArea() {
    engine::Director* d = engine::Director::getInstance();
    const engine::Vec2 o = d->getVisibleOrigin();
    const engine::Size s = d->getVisibleSize();
    return {o.x, o.y, o.x + s.width, o.y + s.height};
}

void setShape(const Shape& shape) {
    engine::Director::getInstance()->getOpenGLView()->setFrameSize(shape.width, shape.height);
}

// The world rectangle of a node's content (its axis-aligned hull).
engine::Rect worldRect(engine::Node* node, const engine::Rect& local) {
    const engine::Vec2 a = node->convertToWorldSpace(local.origin);
    const engine::Vec2 b =
        node->convertToWorldSpace(local.origin + engine::Vec2(local.size.width, local.size.height));
    return engine::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

using WindowShapesTest = WindowsFixture;

TEST_F(WindowShapesTest, EveryWindowRestsWholeAndCentredOnEveryShape) {
    for (const Shape& shape : kShapes) {
        setShape(shape);
        const VisibleArea v = visibleArea();
        for (const char* layout : kLayouts) {
            SCOPED_TRACE(std::string(shape.name) + " " + layout);
            BaseUI* ui = BaseUI::create();
            ASSERT_TRUE(ui->initWidget(layout, 2));
            scene->addChild(ui, 99);
            ASSERT_TRUE(ui->openPop(false));
            h.advance(0.7);
            engine::ui::Widget* panel = ui->getPanel();
            const engine::Rect whole = worldRect(panel, ui->getPanelExtent());
            EXPECT_GE(whole.getMinX(), v.x0);
            EXPECT_LE(whole.getMaxX(), v.x1);
            EXPECT_GE(whole.getMinY(), v.y0);
            EXPECT_LE(whole.getMaxY(), v.y1);
            const engine::Rect frame =
                worldRect(panel, engine::Rect(engine::Vec2::ZERO, panel->getContentSize()));
            EXPECT_NEAR(frame.getMidX(), (v.x0 + v.x1) / 2, 0.5f) << "centred across the visible area";
            EXPECT_NEAR(frame.getMidY(), v.y0 + (v.y1 - v.y0) * 5 / 9, 0.5f) << "at five ninths of it";
            // Never blown up: a window that fits as drawn keeps its size.
            EXPECT_LE(panel->getScaleX(), 1.0f);
            ui->removeFromParent();
        }
    }
}

} // namespace
