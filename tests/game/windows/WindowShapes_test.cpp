// Windows on every screen shape: each window's frame, with whatever sticks out of it (a close
// button on its corner), rests whole inside the visible area and centred across it, on phones
// taller than the design (the visible area then starts right of x = 0), on a 3:4 tablet (it
// starts above y = 0) and in a desktop window wider than 3:4.
#include "WindowsFixture.h"
#include "engine/GLView.h"
#include "windows/FailedPopWin.h"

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

// Every window as the window manager opens it, so what a window adds after its slide-in began
// (decorations, prop slots, goal icons) counts too.
struct Opener {
    const char* layout;
    void (*open)();
};
const Opener kWindows[] = {
    {"PopStartGame", [] { PublicPopWin::showStartGameWin(); }},
    {"PopVictory", [] { PublicPopWin::showVictoryWin(); }},
    {"PopFail", [] { PublicPopWin::showFailedWin(FailedLimit); }},
    {"PopSetting", [] { PublicPopWin::showSettingWin(WOT_MAIN); }},
    {"PopHelp", [] { PublicPopWin::showHelpWin(); }},
    {"PopAbout", [] { PublicPopWin::showAbout(); }},
    {"PopConfirm1", [] { PublicPopWin::showConfirmWin(1); }},
    {"PopFreePackage", [] { PublicPopWin::showFreePackage(); }},
    {"PopStore", [] { PublicPopWin::showStoreWin(); }},
    {"PopUnknow", [] { PublicPopWin::showUnknow(); }},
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
        for (const Opener& w : kWindows) {
            SCOPED_TRACE(std::string(shape.name) + " " + w.layout);
            openAndSettle(w.open);
            BaseUI* ui = window(w.layout);
            ASSERT_NE(ui, nullptr);
            h.advance(1.0); // the victory window's stars and the like
            engine::ui::Widget* panel = ui->getPanel();
            ASSERT_NE(panel, nullptr);
            const engine::Rect whole = worldRect(panel, ui->getPanelExtent());
            EXPECT_GE(whole.getMinX(), v.x0);
            EXPECT_LE(whole.getMaxX(), v.x1);
            EXPECT_GE(whole.getMinY(), v.y0);
            EXPECT_LE(whole.getMaxY(), v.y1);
            const engine::Rect frame =
                worldRect(panel, engine::Rect(engine::Vec2::ZERO, panel->getContentSize()));
            EXPECT_NEAR(frame.getMidX(), (v.x0 + v.x1) / 2, 0.5f) << "centred across the visible area";
            // Windows rest at five ninths of the height, or a little below (victory, store).
            EXPECT_NEAR(frame.getMidY(), v.y0 + (v.y1 - v.y0) * 5 / 9, 101.0f);
            EXPECT_LE(panel->getScaleX(), 1.0f) << "never blown up";
            for (BaseUI* open : windows())
                open->removeFromParent();
            PublicPopWin::openWin = nullptr;
        }
    }
}

// Failed before: a window open when the screen changes shape (F11, a phone turned) kept the old
// shape's size and place, cut off or off centre. Each window, opened on the default window and
// taken through every shape, rests where it rests when opened on that shape.
TEST_F(WindowShapesTest, AnOpenWindowRestsOnANewShapeWhereItRestsWhenOpenedOnIt) {
    for (const Opener& w : kWindows) {
        setShape(kShapes[0]);
        h.step();
        openAndSettle(w.open);
        h.advance(1.0);
        for (const Shape& shape : kShapes) {
            SCOPED_TRACE(std::string(w.layout) + " taken to " + shape.name);
            setShape(shape);
            h.step(); // the frame that notices the new shape
            BaseUI* ui = window(w.layout);
            ASSERT_NE(ui, nullptr);
            const engine::Rect moved = worldRect(ui->getPanel(), ui->getPanelExtent());
            // The same window opened on this shape.
            for (BaseUI* open : windows())
                open->removeFromParent();
            PublicPopWin::openWin = nullptr;
            openAndSettle(w.open);
            h.advance(1.0);
            BaseUI* fresh = window(w.layout);
            ASSERT_NE(fresh, nullptr);
            const engine::Rect want = worldRect(fresh->getPanel(), fresh->getPanelExtent());
            EXPECT_NEAR(moved.getMinX(), want.getMinX(), 0.5f);
            EXPECT_NEAR(moved.getMinY(), want.getMinY(), 0.5f);
            EXPECT_NEAR(moved.size.width, want.size.width, 0.5f);
            EXPECT_NEAR(moved.size.height, want.size.height, 0.5f);
        }
        for (BaseUI* open : windows())
            open->removeFromParent();
        PublicPopWin::openWin = nullptr;
    }
}

} // namespace
