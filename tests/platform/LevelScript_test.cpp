// The game's script commands against a running level scene: waitfor, tapcell, dragcell and
// state, through the real script player and SDL's event queue, and their errors.
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "PlatformFixture.h"
#include "app/Global.h"
#include "app/ScriptCommands.h"
#include "board/MapBoard.h"
#include "board/Random.h"
#include "level/BoardView.h"
#include "player/UserData.h"
#include "sdl/ScriptPlayer.h"

using namespace platform_test;

namespace {

class LevelScriptTest : public PlatformTest {
  protected:
    void SetUp() override {
        PlatformTest::SetUp();
        ScriptCommands::registerAll();
    }
    void TearDown() override {
        Global::boardView = nullptr;
        UserData::destroyInstance();
        PlatformTest::TearDown();
    }
    void showLevel(int mapId, int w = 320, int h = 568) {
        seedGameRandom(5);
        MapBoard::setDrawingEnabled(true);
        start(
            w, h,
            [mapId] {
                Global::setCurrMapId(mapId);
                return BoardView::scene(mapId);
            },
            Size(640, 1136));
    }
    int run(const std::string& text) {
        std::istringstream script(text);
        sdl::ScriptPlayer player(*platform);
        return player.run(script, "flow");
    }
    nlohmann::json readState(const std::string& file) {
        std::ifstream in(file);
        return nlohmann::json::parse(in, nullptr, false);
    }
};

} // namespace

// Level 1's guide allows one swap, 30 to the right, and it makes a line: one move is charged. On a
// 3:4 screen the board is smaller and dragcell follows it.
TEST_F(LevelScriptTest, DragcellSwapsAndStateShowsTheBoard) {
    struct Shape {
        int w, h;
    };
    for (const Shape shape : {Shape{320, 568}, Shape{360, 480}}) {
        SCOPED_TRACE(std::to_string(shape.w) + "x" + std::to_string(shape.h));
        TearDown();
        SetUp();
        showLevel(1, shape.w, shape.h);
        const std::string opened = tmp + "opened.json", before = tmp + "before.json",
                          after = tmp + "after.json";
        ASSERT_EQ(run("waitfor btPause 1\n"
                      "state " +
                      opened +
                      "\n"
                      "wait 2.5\n"
                      "state " +
                      before +
                      "\n"
                      "dragcell 30 right\n"
                      "wait 1\n"
                      "state " +
                      after + "\n"),
                  0);
        nlohmann::json o = readState(opened), a = readState(before), b = readState(after);
        ASSERT_TRUE(o.is_object());
        ASSERT_TRUE(a.is_object());
        ASSERT_TRUE(b.is_object());
        EXPECT_EQ(o["windows"], nlohmann::json::array({"PopTarget"})) << "the target window is up";
        EXPECT_TRUE(a["windows"].empty()) << "and gone";
        EXPECT_EQ(a["scene"], "level");
        EXPECT_TRUE(a["musicOn"].is_boolean());
        EXPECT_TRUE(a["player"].is_object());
        EXPECT_EQ(a["board"]["mapId"], 1);
        EXPECT_EQ(a["board"]["cells"].size(), 81u);
        EXPECT_EQ(b["board"]["limitValue"].get<int>(), a["board"]["limitValue"].get<int>() - 1);
        EXPECT_GT(b["board"]["score"].get<int>(), 0);
    }
}

TEST_F(LevelScriptTest, BadLinesStopTheScript) {
    showLevel(1);
    struct Case {
        const char* line;
        const char* message;
    };
    const Case cases[] = {
        {"tapcell 81", "tapcell: takes one cell number 0-80"},
        {"tapcell", "tapcell: takes one cell number 0-80"},
        {"dragcell 3 sideways", "unknown direction \"sideways\""},
        {"waitfor noSuchWidget 0.2", "no visible widget named \"noSuchWidget\" after 0.2 s"},
        {"waitfor btPause -1", "not negative"},
        {"state", "state: takes one file name"},
        {"state /no/such/folder/x.json", "cannot write /no/such/folder/x.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        logLines().clear();
        EXPECT_EQ(run(std::string(c.line) + "\n"), sdl::ScriptPlayer::BAD_SCRIPT);
        EXPECT_TRUE(logHas("flow:1: ")) << "the line is named";
        EXPECT_TRUE(logHas(c.message)) << (logLines().empty() ? "" : logLines().back());
    }
}

TEST_F(LevelScriptTest, CellCommandsNeedALevel) {
    start(
        320, 568, [] { return Scene::create(); }, Size(640, 1136));
    EXPECT_EQ(run("tapcell 4\n"), sdl::ScriptPlayer::BAD_SCRIPT);
    EXPECT_TRUE(logHas("flow:1: tapcell: no level is running"));
    const std::string file = tmp + "state.json";
    ASSERT_EQ(run("state " + file + "\n"), 0);
    nlohmann::json s = readState(file);
    EXPECT_EQ(s["scene"], "loading");
    EXPECT_TRUE(s["windows"].empty());
    EXPECT_FALSE(s.contains("board"));
}

// Failed before (there was no resize): a script changes the frame's shape as a resized window or
// F11 would. Offscreen the surface takes the new size at once, the level lays itself out for it
// in the next frame, and the cell commands follow the board to its new place.
TEST_F(LevelScriptTest, ResizeGivesTheSurfaceANewShapeAndTheLevelFollows) {
    showLevel(1);
    const std::string before = tmp + "before.json", after = tmp + "after.json";
    ASSERT_EQ(run("waitfor btPause 1\n"
                  "wait 2.5\n"
                  "resize 960 540\n"
                  "wait 0.1\n"
                  "state " +
                  before +
                  "\n"
                  "dragcell 30 right\n"
                  "wait 1\n"
                  "state " +
                  after + "\n"),
              0);
    capture();
    EXPECT_EQ(frameW, 960);
    EXPECT_EQ(frameH, 540);
    int w = 0, h = 0;
    platform->frameShape(w, h);
    EXPECT_EQ(w, 960);
    EXPECT_EQ(h, 540);
    // The guide's one swap, found on the moved board, is made and charged.
    const nlohmann::json a = readState(before), b = readState(after);
    ASSERT_TRUE(a.contains("board") && b.contains("board"));
    EXPECT_EQ(b["board"]["limitValue"].get<int>(), a["board"]["limitValue"].get<int>() - 1);
}
