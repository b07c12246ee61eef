// The editor's screen: on screens of other shapes its whole design screen is fitted into what the
// screen shows and a tap where a cell is drawn paints that cell; after a play its timers run again.
#include <unistd.h>

#include <filesystem>
#include <gtest/gtest.h>

#include "app/Global.h"
#include "data/DesignSize.h"
#include "data/SysMapGrid.h"
#include "editor/EditorView.h"
#include "engine/Director.h"
#include "engine/testing/Harness.h"
#include "level/BoardView.h"
#include "player/SeenKinds.h"
#include "windows/HelpPopWin.h"
#include "windows/PublicPopWin.h"

namespace fs = std::filesystem;

TEST(EditorScreen, TheWholeEditorShowsAndTapsLandOnTheCellDrawn) {
    struct Case {
        const char* why;
        engine::Size frame;
    } const cases[] = {
        {"the design's own shape: drawn as designed", {640, 1136}},
        {"a landscape window shows less height: the editor is scaled down, centred across", {1280, 720}},
        {"a tall phone shows less width: scaled down, centred up and down", {390, 844}},
    };
    const fs::path dir = fs::temp_directory_path() / "merryden-editor-fit-test";
    fs::create_directories(dir);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        engine::testing::HarnessOptions options;
        options.frameSize = c.frame;
        engine::testing::Harness engine(options);
        EditorPaths paths;
        paths.mapId = 91;
        paths.sourcePath = (dir / "level_91.txt").string();
        paths.levelPath = (dir / "map_91.dat").string();
        EditorView* view = EditorView::create(paths);
        ASSERT_NE(view, nullptr);
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(view);
        engine::Director::getInstance()->runWithScene(scene);
        engine::Director::getInstance()->applyPendingScene();
        engine.step();
        engine::Director* d = engine::Director::getInstance();
        const engine::Vec2 o = d->getVisibleOrigin();
        const engine::Size vs = d->getVisibleSize();
        const engine::Vec2 lo = view->convertToWorldSpace(engine::Vec2(0, 0)),
                           hi = view->convertToWorldSpace(engine::Vec2(kDesignWidth, kDesignHeight));
        EXPECT_GE(lo.x, o.x - 0.5f);
        EXPECT_GE(lo.y, o.y - 0.5f);
        EXPECT_LE(hi.x, o.x + vs.width + 0.5f);
        EXPECT_LE(hi.y, o.y + vs.height + 0.5f);
        EXPECT_NEAR((lo.x + hi.x) / 2, o.x + vs.width / 2, 0.5f);
        EXPECT_NEAR((lo.y + hi.y) / 2, o.y + vs.height / 2, 0.5f);
        // The hole tool, then a tap on the screen where cell 40 (row 4, column 4) is drawn.
        view->chooseTool(1);
        const int cell = 40;
        const engine::Vec2 centre(EditorView::kBoardLeft + (cell % 9 + 0.5f) * EditorView::kCell,
                                  EditorView::kBoardTop - (cell / 9 + 0.5f) * EditorView::kCell);
        engine.tap(view->convertToWorldSpace(centre));
        SysMapGrid g;
        g.decode(static_cast<unsigned>(view->doc().words()[static_cast<size_t>(19 + cell)]));
        EXPECT_FALSE(g.isExist) << "the tapped cell became a hole";
        for (int other : {cell - 1, cell + 1, cell - 9, cell + 9}) {
            g.decode(static_cast<unsigned>(view->doc().words()[static_cast<size_t>(19 + other)]));
            EXPECT_TRUE(g.isExist) << "cell " << other << " is untouched";
        }
    }
    fs::remove_all(dir);
}

// A play of the level replaces the editor's scene and comes back to it: the editor's timers (the
// bot's figures, the fitting) must run again, not stay stopped from the scene's leaving.
TEST(EditorScreen, TheBotsFiguresKeepComingAfterAPlayAndBack) {
    engine::testing::Harness engine;
    int asked = 0;
    EditorView::setBotFigures([&asked](const LevelWords&, bool, bool) {
        ++asked;
        return std::string("figures");
    });
    EditorPaths paths;
    paths.mapId = 91;
    paths.sourcePath = (fs::temp_directory_path() / "merryden-editor-fit-none" / "level_91.txt").string();
    paths.levelPath = (fs::temp_directory_path() / "merryden-editor-fit-none" / "map_91.dat").string();
    engine::RefPtr<engine::Scene> editor(EditorView::scene(paths));
    ASSERT_TRUE(editor);
    engine::Director* d = engine::Director::getInstance();
    d->runWithScene(editor.get());
    d->applyPendingScene();
    engine.advance(1);
    EXPECT_GT(asked, 0);
    d->replaceScene(engine::Scene::create()); // the level scene, say
    d->applyPendingScene();
    engine.advance(1);
    d->replaceScene(editor.get());
    d->applyPendingScene();
    asked = 0;
    engine.advance(1);
    EXPECT_GT(asked, 0) << "the figures are asked for again once the editor is back";
    EditorView::setBotFigures(nullptr);
}

// The editor's plays run on a record kept in memory: within one editor session the card of a new
// thing shows on the first play only, and the player's folder gets nothing.
TEST(EditorScreen, ANewThingsCardShowsOnTheSessionsFirstPlayOnly) {
    engine::testing::HarnessOptions options;
    options.dataInMemory = true;
    engine::testing::Harness engine(options);
    const fs::path dir = fs::temp_directory_path() / ("merryden-editor-cards-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::copy_file(fs::path(MERRYDEN_SOURCE_ASSETS).parent_path() / "levels" / "level_27.txt",
                  dir / "level_27.txt", fs::copy_options::overwrite_existing);
    EditorPaths paths;
    paths.mapId = 27; // the walkers come in here
    paths.sourcePath = (dir / "level_27.txt").string();
    paths.levelPath = (dir / "map_27.dat").string();
    Global::setSceneFactory(WOT_BOARD, [](int id) { return BoardView::scene(id); });
    engine::RefPtr<engine::Scene> editor(EditorView::scene(paths));
    ASSERT_TRUE(editor);
    auto* view = static_cast<EditorView*>(editor->getChildren().front());
    engine::Director* d = engine::Director::getInstance();
    d->runWithScene(editor.get());
    d->applyPendingScene();
    engine.advance(0.5);
    for (int play = 1; play <= 3; ++play) {
        SCOPED_TRACE("play " + std::to_string(play));
        view->playNow();
        engine.advance(1.5);
        auto* card = dynamic_cast<HelpPopWin*>(PublicPopWin::openWin);
        EXPECT_EQ(card != nullptr, play == 1) << "the card of the walkers";
        if (card) card->pressDefaultButton();
        engine.advance(0.5);
        Global::changeScene(WOT_MAIN, 0); // back to the editor, as quitting the level does
        d->applyPendingScene();
        engine.advance(0.5);
        PublicPopWin::openWin = nullptr;
        ASSERT_EQ(d->getRunningScene(), editor.get());
    }
    EXPECT_FALSE(fs::exists(dir / SeenKinds::kFileName));
    Global::boardView = nullptr;
    Global::setSceneFactory(WOT_BOARD, nullptr);
    Global::setSceneFactory(WOT_MAIN, nullptr);
    fs::remove_all(dir);
}
