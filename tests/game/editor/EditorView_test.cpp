// The editor's screen: it fits every screen shape, the right mouse button clears, the undo and
// redo keys, the settings pages, and what `state` calls it.
#include "editor/EditorView.h"

#include <filesystem>
#include <gtest/gtest.h>

#include "app/ScriptCommands.h"
#include "data/SysMapGrid.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/GLView.h"
#include "engine/testing/Harness.h"

namespace fs = std::filesystem;
using engine::Vec2;

namespace {

struct EditorFixture : ::testing::Test {
    engine::testing::Harness h;
    EditorView* view = nullptr;

    void SetUp() override {
        // A new level in the harness's own folder: nothing of the source tree is touched.
        EditorPaths paths;
        paths.mapId = 200;
        paths.sourcePath = (fs::path(h.dataDir()) / "level_200.txt").string();
        paths.levelPath = (fs::path(h.dataDir()) / "map_200.dat").string();
        engine::Scene* scene = EditorView::scene(paths);
        ASSERT_NE(scene, nullptr);
        view = static_cast<EditorView*>(scene->getChildren().front());
        engine::Director::getInstance()->runWithScene(scene);
        h.step();
    }
    engine::EventDispatcher* input() { return engine::Director::getInstance()->getEventDispatcher(); }
    Vec2 cellPoint(int cell) { return view->convertToWorldSpace(EditorView::cellCentre(cell)); }
    SysMapGrid cell(int i) {
        SysMapGrid g;
        g.decode(static_cast<unsigned>(view->doc().words()[static_cast<size_t>(19 + i)]));
        return g;
    }
    void chooseTool(const std::string& label) {
        const auto& tools = EditorView::palette();
        for (size_t i = 0; i < tools.size(); ++i)
            if (tools[i].label == label) view->chooseTool(int(i));
    }
};

} // namespace

TEST_F(EditorFixture, ItFollowsTheWindowIntoEveryShapeAndTouchesFindTheirCells) {
    const struct {
        const char* name;
        float width, height;
    } shapes[] = {
        {"the default window", 540, 960}, {"3:4", 600, 800},   {"3:4 tablet", 1536, 2048},
        {"a tall phone", 390, 844},       {"16:9", 1280, 720},
    };
    int painted = 0;
    chooseTool("hole");
    for (const auto& s : shapes) {
        SCOPED_TRACE(s.name);
        // The window changes shape under the running editor: it lays its page out again.
        engine::Director::getInstance()->getOpenGLView()->setFrameSize(s.width, s.height);
        h.step();
        engine::Director* d = engine::Director::getInstance();
        const Vec2 o = d->getVisibleOrigin();
        const engine::Size v = d->getVisibleSize();
        const Vec2 lo = view->convertToWorldSpace(Vec2(0, 0)),
                   hi = view->convertToWorldSpace(Vec2(kDesignWidth, kDesignHeight));
        EXPECT_GE(lo.x, o.x - 0.5f);
        EXPECT_GE(lo.y, o.y - 0.5f);
        EXPECT_LE(hi.x, o.x + v.width + 0.5f);
        EXPECT_LE(hi.y, o.y + v.height + 0.5f);
        // It uses the room there is: the whole width or the whole height.
        EXPECT_TRUE(std::abs(hi.x - lo.x - v.width) < 1 || std::abs(hi.y - lo.y - v.height) < 1);
        // A click lands on the cell drawn under it.
        const int target = 10 + painted * 11;
        h.tap(cellPoint(target));
        EXPECT_FALSE(cell(target).isExist);
        ++painted;
    }
}

TEST_F(EditorFixture, TheRightButtonClearsAndAClearingDragIsOneStep) {
    chooseTool("blocks");
    for (int c : {20, 21, 22, 40})
        h.tap(cellPoint(c));
    ASSERT_EQ(cell(40).blockCnt, 1);
    const int steps = [&] {
        int n = 0;
        LevelDoc copy = view->doc();
        while (copy.undo())
            ++n;
        return n;
    }();
    // A right click clears what lies on the cell, whatever the tool.
    input()->touchBegan(0, cellPoint(40), engine::TouchButton::SECONDARY);
    input()->touchEnded(0, cellPoint(40));
    EXPECT_TRUE(cell(40).isExist);
    EXPECT_EQ(cell(40).blockCnt, 0);
    // A right drag clears every cell it passes, as one step.
    input()->touchBegan(0, cellPoint(20), engine::TouchButton::SECONDARY);
    input()->touchMoved(0, cellPoint(21));
    input()->touchMoved(0, cellPoint(22));
    input()->touchEnded(0, cellPoint(22));
    for (int c : {20, 21, 22})
        EXPECT_EQ(cell(c).blockCnt, 0) << c;
    view->undo();
    for (int c : {20, 21, 22})
        EXPECT_EQ(cell(c).blockCnt, 1) << c;
    view->undo();
    EXPECT_EQ(cell(40).blockCnt, 1);
    // The middle button, and the right one off the board, change nothing.
    const LevelWords before = view->doc().words();
    input()->touchBegan(0, cellPoint(40), engine::TouchButton::MIDDLE);
    input()->touchEnded(0, cellPoint(40));
    input()->touchBegan(0, view->convertToWorldSpace(Vec2(320, 1100)), engine::TouchButton::SECONDARY);
    input()->touchEnded(0, view->convertToWorldSpace(Vec2(320, 1100)));
    EXPECT_EQ(view->doc().words(), before);
    LevelDoc copy = view->doc();
    int n = 0;
    while (copy.undo())
        ++n;
    EXPECT_EQ(n, steps);
}

TEST_F(EditorFixture, CtrlZUndoesAndCtrlYOrCtrlShiftZRedoes) {
    chooseTool("hole");
    h.tap(cellPoint(30));
    h.tap(cellPoint(31));
    const LevelWords two = view->doc().words();
    view->undo();
    const LevelWords one = view->doc().words();
    view->undo();
    const LevelWords none = view->doc().words();
    view->redo();
    view->redo();
    using K = engine::KeyCode;
    const struct {
        K key;
        unsigned modifiers;
        const LevelWords* after;
        const char* why;
    } cases[] = {
        {K::KEY_Z, engine::KEYMOD_CTRL, &one, "Ctrl+Z undoes"},
        {K::KEY_Z, engine::KEYMOD_GUI, &none, "so does Command+Z"},
        {K::KEY_Z, engine::KEYMOD_NONE, &none, "Z alone is nothing"},
        {K::KEY_Y, engine::KEYMOD_CTRL, &one, "Ctrl+Y redoes"},
        {K::KEY_Z, engine::KEYMOD_CTRL | engine::KEYMOD_SHIFT, &two, "so does Ctrl+Shift+Z"},
        {K::KEY_Y, engine::KEYMOD_CTRL, &two, "nothing left to redo"},
        {K::KEY_Z, engine::KEYMOD_ALT, &two, "Alt is not Ctrl"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        input()->keyPressed(c.key, c.modifiers);
        input()->keyReleased(c.key, c.modifiers);
        EXPECT_EQ(view->doc().words(), *c.after);
    }
}

TEST_F(EditorFixture, TheSettingsPagesSetTargetsWeightsAndPowers) {
    // Taps on the page button and on the right half of a stepper, as a level maker makes them.
    auto tapPage = [&] { h.tap(view->convertToWorldSpace(Vec2(kDesignWidth - 40, 1100))); };
    auto tapStepper = [&](int index, int step) {
        const float w = kDesignWidth / 3;
        const float x = (index % 3) * w + (step > 0 ? w - 20 : 20), y = 1060 - (index / 3) * 40 - 20;
        h.tap(view->convertToWorldSpace(Vec2(x, y)));
    };
    const LevelWords& w = view->doc().words();
    tapStepper(0, 1);
    tapStepper(0, 1); // goal: score, shells, collect
    ASSERT_EQ(w[0], 3);
    tapStepper(1, 1); // a collect goal's counts are its targets: the stepper leads there
    ASSERT_EQ(view->settingsPage(), EditorView::SettingsPage::Targets);
    tapStepper(0, 1);  // target 1: ten of colour 1, as a new collect goal starts, becomes colour 2
    tapStepper(1, 1);  // counts step by one up to ten, then by five
    tapStepper(3, -1); // target 2: a trap
    EXPECT_EQ(w[1], 2 * 10000 + 15);
    EXPECT_EQ(w[2], 9 * 10000 + 10);
    tapPage();
    tapStepper(5, 1); // colour 6 comes in
    tapStepper(0, -1);
    EXPECT_EQ(w[12], 1);
    EXPECT_EQ(w[7], 9);
    tapPage();
    tapStepper(0, 1); // random power 1: +5 moves at 20 in 1000, then 25
    tapStepper(1, 1);
    EXPECT_EQ(w[16], 7 * 1000 + 25);
    tapPage();
    EXPECT_EQ(view->settingsPage(), EditorView::SettingsPage::Level);
}

TEST_F(EditorFixture, StateCallsItTheEditor) {
    EXPECT_EQ(ScriptCommands::stateJson()["scene"], "editor");
}
