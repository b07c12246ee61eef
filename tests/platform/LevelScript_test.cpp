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
    void showLevel(int mapId) {
        seedGameRandom(5);
        MapBoard::setDrawingEnabled(true);
        start(
            320, 568,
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

// Level 1's guide allows one swap, 30 to the right, and it makes a line: one move is charged.
TEST_F(LevelScriptTest, DragcellSwapsAndStateShowsTheBoard) {
    showLevel(1);
    const std::string before = tmp + "before.json", after = tmp + "after.json";
    ASSERT_EQ(run("waitfor btPause 1\n"
                  "wait 2.5\n"
                  "state " +
                  before +
                  "\n"
                  "dragcell 30 right\n"
                  "wait 3\n"
                  "state " +
                  after + "\n"),
              0);
    nlohmann::json a = readState(before), b = readState(after);
    ASSERT_TRUE(a.is_object());
    ASSERT_TRUE(b.is_object());
    EXPECT_EQ(a["scene"], "level");
    EXPECT_TRUE(a["musicOn"].is_boolean());
    EXPECT_TRUE(a["player"].is_object());
    EXPECT_EQ(a["board"]["mapId"], 1);
    EXPECT_EQ(a["board"]["cells"].size(), 81u);
    EXPECT_EQ(b["board"]["limitValue"].get<int>(), a["board"]["limitValue"].get<int>() - 1);
    EXPECT_GT(b["board"]["score"].get<int>(), 0);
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
