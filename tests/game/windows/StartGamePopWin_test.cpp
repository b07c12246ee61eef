// The start-level window through the real window manager: what it shows for each kind of goal,
// start with and without a heart, back on the map and over a level, help on top, and level files
// that cannot be loaded or played.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "WindowsFixture.h"
#include "data/LevelKinds.h"
#include "data/SysMap.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/ui/Widgets.h"
#include "windows/StartGamePopWin.h"

namespace {

// Opens the start-level window for chosen levels and checks what it shows and what its buttons
// lead to. openStart sets the current level first, because the window is opened without arguments,
// then waits out the slide-in and returns the newest window of that layout. The tests press
// buttons through the fixture and read the outcome from what it collects: scene changes, window
// events, requests and statistics. The two tests that open the window for a list of levels clear
// the host before each one. The last test asks the level check directly, with no window.
struct StartGameTest : WindowsFixture {
    BaseUI* openStart(int level) {
        Global::setCurrMapId(level);
        openAndSettle([] { PublicPopWin::showStartGameWin(); });
        return window(StartGamePopWin::kLayout);
    }
    // A missing widget is recorded by name but does not stop the test, and null is still returned.
    // Look up a widget that may rightly be absent directly, as is done for labelGoalWords.
    engine::ui::Widget* w(BaseUI* win, const std::string& name) {
        engine::ui::Widget* widget = win->getWidgetByName(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
};

TEST_F(StartGameTest, OpensRecordedOnTheHostWithTheLevelAndItsProps) {
    UserData::getInstance()->addProps(2, 3);
    BaseUI* win = openStart(12);
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(PublicPopWin::openWin, win);
    EXPECT_EQ(openEvents, 1);
    EXPECT_EQ(win->getLocalZOrder(), PublicPopWin::kWindowZOrder);
    EXPECT_EQ(PublicPopWin::getRequests(), std::vector<std::string>{"start"});
    EXPECT_EQ(win->getValue("aLabelCheckCnt"), "12");
    engine::ui::Widget* label = w(win, "aLabelCheckCnt");
    // The image is a child of the label, so its x counts from the label's own left edge: 23 points
    // past the text's width, however many digits the level number has.
    EXPECT_FLOAT_EQ(label->getChildByName("Image_15")->getPositionX(), label->getContentSize().width + 23);

    SysMap* map = Global::getSysMap();
    ASSERT_NE(map, nullptr);
    for (int i = 1; i <= 4; ++i) {
        SCOPED_TRACE(i);
        engine::ui::Widget* prop = w(win, "btProp" + std::to_string(i));
        // Button names count from 1 and propsId from 0, so btProp1 stands for propsId[0]. The
        // button's tag carries the prop's id, not its slot number.
        int p = map->propsId[i - 1];
        EXPECT_EQ(prop->getTag(), p);
        // The count label has the same name under all four buttons, so it must be looked up below
        // its own button and not in the whole window.
        auto* count = dynamic_cast<engine::ui::TextAtlas*>(prop->getChildByName("aLabelCnt"));
        ASSERT_NE(count, nullptr);
        EXPECT_EQ(count->getString(), std::to_string(UserData::getInstance()->getPropsCnt(p)));
    }
}

TEST_F(StartGameTest, TargetDisplayFollowsTheGoalKind) {
    // One shipped level of each goal kind; "shift" is how far the first slot moved.
    struct Case {
        int level;
        const char* why;
        bool score, words; ///< the score label; the goal said in words over the targets
        int slots;
        float shift;
    };
    // In the rows with targets the shift is 47 points for each of the three slots left unused: two
    // slots give (3 - 2) * 47 = 47, one gives (3 - 1) * 47 = 94. The score row shows no slot and
    // leaves the first one where the layout has it.
    const Case cases[] = {
        {1, "score: the score label only", true, false, 0, 0},
        {12, "shells: one slot, moved 94", false, true, 1, 94},
        {7, "two pieces to clear: moved 47", false, true, 2, 47},
        {15, "drop-outs: two targets", false, true, 2, 47},
        {27, "walkers: one slot moved 94, the chick and the road home", false, true, 1, 94},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        h.advance(0.1);
        // windows() returns a copy of the list, so taking windows off the host inside the loop
        // does not disturb the iteration.
        for (BaseUI* old : windows())
            old->removeFromParent();
        BaseUI* win = openStart(c.level);
        ASSERT_NE(win, nullptr);
        EXPECT_EQ(w(win, "labelTarget3")->isVisible(), c.score);
        EXPECT_FALSE(w(win, "imgTitle")->isVisible()) << "the words say it";
        // A score level has no such label, so the lookup may give null; the cast passes null on
        // and the next line compares mere presence with the table.
        auto* words = dynamic_cast<engine::Label*>(w(win, "popStart")->getChildByName("labelGoalWords"));
        EXPECT_EQ(words != nullptr, c.words);
        if (words) {
            // The wording itself is not fixed here, just that the window says what LevelKinds says
            // for the loaded level.
            EXPECT_EQ(words->getString(), LevelKinds::goalText(*Global::getSysMap()));
        }
        int shown = 0;
        // A visible slot adds 1 and a hidden one 0. All three names must exist in the layout even
        // when none is shown.
        for (int i = 1; i <= 3; ++i)
            shown += w(win, "ImgTarget" + std::to_string(i))->isVisible();
        EXPECT_EQ(shown, c.slots);
        // The layout's slot 1 position is read back from a fresh copy of the layout.
        BaseUI* fresh = BaseUI::create();
        // This copy is never put on the host or given a level, so its slot 1 still has the
        // layout's own position and the test needs no coordinates of its own.
        fresh->initWidget(StartGamePopWin::kLayout, 2);
        EXPECT_FLOAT_EQ(w(win, "ImgTarget1")->getPositionX() - w(fresh, "ImgTarget1")->getPositionX(),
                        c.shift);
        if (c.score) {
            EXPECT_EQ(static_cast<engine::ui::Text*>(w(win, "labelTarget3"))->getString(),
                      std::to_string(Global::getSysMap()->targetValue));
        }
        if (c.level == 27) {
            auto* item = static_cast<engine::ui::ImageView*>(w(win, "imgitem1"));
            EXPECT_NE(item->getVirtualRenderer(), nullptr);
        }
    }
}

TEST_F(StartGameTest, StartWithAHeartClosesAndEntersTheLevel) {
    UserData* user = UserData::getInstance();
    // Hearts can be taken away by amount, so the count is brought to 1 by subtracting all but one.
    user->subAP(user->getAP() - 1); // exactly one heart
    BaseUI* win = openStart(3);
    // The wait is cut to 0.1 s to look in the middle of the slide-out; the further 0.15 s below
    // makes 0.25 s, past its end, and by then the scene must have changed.
    press(win, "btStart", 0.1);
    EXPECT_TRUE(sceneChanges.empty()) << "the confirm slide-out takes 0.2 s";
    h.advance(0.15);
    EXPECT_EQ(sceneChanges, std::vector<int>{WOT_BOARD});
    EXPECT_EQ(PublicPopWin::openWin, nullptr);
    EXPECT_EQ(closeEvents, 1);
    EXPECT_EQ(user->getAP(), 1) << "the level scene spends the heart, not the window";
    EXPECT_EQ(stats(), std::vector<std::string>{"3 0 3 1"});
}

TEST_F(StartGameTest, StartWithoutAHeartStartsNothingAndSaysWhenTheNextComes) {
    UserData* user = UserData::getInstance();
    user->subAP(user->getAP());
    BaseUI* win = openStart(3);
    // 0.3 s is enough for the start window's slide-out but leaves the notice still up, so both can
    // be checked together.
    press(win, "btStart", 0.3);
    EXPECT_TRUE(sceneChanges.empty());
    EXPECT_EQ(window(StartGamePopWin::kLayout), nullptr) << "the window closes";
    EXPECT_EQ(user->getAP(), 0);
    EXPECT_EQ(PublicPopWin::getRequests(), (std::vector<std::string>{"start", "tip:3"}));
    BaseUI* tip = window("PopConfirm2");
    ASSERT_NE(tip, nullptr);
    auto* text = dynamic_cast<engine::ui::Text*>(tip->getWidgetByName("labelTip"));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isVisibleInTree());
    // rfind with position 0 matches at the very start or nowhere, so this tests the prefix and
    // leaves the remaining time open.
    EXPECT_EQ(text->getString().rfind("Next heart in ", 0), 0u) << text->getString();
    h.advance(2.5);
    EXPECT_TRUE(windows().empty()) << "the notice goes by itself";
}

TEST_F(StartGameTest, BackOnTheMapOnlyClosesOverALevelItReturnsToTheMap) {
    BaseUI* win = openStart(3);
    press(win, "btbackInStart");
    EXPECT_TRUE(windows().empty());
    EXPECT_TRUE(sceneChanges.empty());

    // Retagging the running scene is enough to make the same host count as a level. The map case
    // has to come first, since this one ends in a scene change that replaces the scene.
    scene->setTag(WOT_BOARD);
    win = openStart(3);
    press(win, "btbackInStart");
    EXPECT_EQ(sceneChanges, std::vector<int>{WOT_MAIN});
}

TEST_F(StartGameTest, HelpOpensOnTopOnThePress) {
    BaseUI* win = openStart(3);
    engine::ui::Widget* help = win->getWidgetByName("btHelp");
    // Press and release are sent separately because a whole tap could not tell which of them
    // opened the help window. The layouts are compared while the finger is still down.
    h.touchDown(engine::testing::Harness::worldCentre(help));
    EXPECT_EQ(openLayouts(), (std::vector<std::string>{"PopStartGame", "PopHelp"}));
    h.touchUp(engine::testing::Harness::worldCentre(help));
    EXPECT_EQ(PublicPopWin::openWin, window("PopHelp"));
}

TEST_F(StartGameTest, ALevelThatCannotBeLoadedIsReportedInTheWindow) {
    // A short file ahead of the shipped levels on the search path; level 999 has no file at all.
    const std::string dir = h.dataDir() + "levels/";
    std::filesystem::create_directories(dir + "data");
    // The stream is a temporary, closed at the end of the statement, so the file is complete on
    // disk before any level is loaded.
    std::ofstream(dir + "data/map_5.dat", std::ios::binary) << std::string(120, '\1');
    // Level 6 as shipped but with a limit of 0 moves: lost before it starts.
    std::vector<uint8_t> bytes = engine::FileUtils::getInstance()->getDataFromFile("data/map_6.dat");
    ASSERT_GE(bytes.size(), 400u);
    // Fields are 4 bytes wide, so this clears bytes 20 to 23, the sixth field. The shipped bytes
    // were read before the new folder joined the search path, and the size check above keeps the
    // range inside them.
    std::fill(bytes.begin() + 5 * 4, bytes.begin() + 6 * 4, 0);
    std::ofstream(dir + "data/map_6.dat", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    engine::FileUtils::getInstance()->addSearchPath(dir, true);
    struct Case {
        int level;
        const char* mentions;
    };
    // Static, so that the sink can reach it without a capture and it outlives the sink's use.
    static std::vector<std::string> lines;
    engine::setLogSink([](const char* line) { lines.push_back(line); });
    for (const Case& c :
         {Case{5, "data/map_5.dat"}, Case{999, "data/map_999.dat"}, Case{6, "the limit starts at 0"}}) {
        SCOPED_TRACE(c.level);
        // Emptied for every case, or a line logged for an earlier level could satisfy the search
        // below.
        lines.clear();
        for (BaseUI* old : windows())
            old->removeFromParent();
        const int hearts = UserData::getInstance()->getAP();
        BaseUI* win = openStart(c.level);
        ASSERT_NE(win, nullptr);
        auto* problem = dynamic_cast<engine::ui::Text*>(win->getWidgetByName("labelProblem"));
        ASSERT_NE(problem, nullptr);
        EXPECT_TRUE(problem->isVisibleInTree());
        EXPECT_NE(problem->getString().find(c.mentions), std::string::npos) << problem->getString();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.find(c.mentions) != std::string::npos;
        })) << "the log names the file too, a missing one included";
        EXPECT_FALSE(win->getWidgetByName("btStart")->isVisibleInTree()) << "nothing to start";
        // Hiding the button is not enough: the window's default action must refuse as well, or the
        // level could be started without touching the button.
        EXPECT_FALSE(win->pressDefaultButton());
        press(win, "btbackInStart");
        EXPECT_TRUE(sceneChanges.empty());
        EXPECT_EQ(UserData::getInstance()->getAP(), hearts);
    }
    engine::setLogSink(nullptr);
}

// Failures do not stop the loop, so one run lists every level that has a problem, by number.
TEST_F(StartGameTest, EveryShippedLevelCanBeStarted) {
    for (int level = 1; level <= 90; ++level)
        EXPECT_EQ(StartGamePopWin::levelProblem(level), "") << level;
}

} // namespace
