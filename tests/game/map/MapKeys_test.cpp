// The back key (Escape) and Enter on the world map with windows over it: the window on top always
// closes first, however the windows were opened, and the quit question is the game's own window,
// asked once, answered without stopping the game, saving before it quits.
#include <filesystem>
#include <functional>

#include "MapFixture.h"
#include "app/JniUtil.h"
#include "engine/EventDispatcher.h"
#include "engine/Events.h"
#include "windows/BaseUI.h"
#include "windows/ConfirmPopWin_1.h"

namespace {

// Both tests read three things after the keys: the windows on the map, the requests noted down by
// name such as "quit", and whether JniUtil holds an open quit question. The set-up leaves all of
// them in a known state, with the map up and no window over it.
struct MapKeysTest : MapFixture {
    MainView* map = nullptr;

    void SetUp() override {
        MapFixture::SetUp();
        // The quit question is kept behind JniUtil's static calls, so it outlives a test. Dropping
        // the handler and then answering no clears a question still open from before, without a
        // handler there to ask a new one.
        JniUtil::setQuitDialogHandler(nullptr);
        JniUtil::onQuitAnswer(false);
        // The game's own quit question, as GameApp installs it where no host dialog is.
        JniUtil::setQuitDialogHandler([](std::function<void(bool)> answer) {
            // When showQuitWin returns false there is no window that could call answer later, so
            // the handler says no itself and the question does not stay open.
            if (!PublicPopWin::showQuitWin(answer)) answer(false);
        });
        map = showMap();
        ASSERT_NE(map, nullptr);
        // The tests compare the whole list of windows, so whatever came up with the map has to be
        // gone before the first key.
        closeWindows(map);
        h.advance(1);
    }
    void TearDown() override {
        // The handler and any open question go before the base class takes its part down, so the
        // next test inherits neither.
        JniUtil::setQuitDialogHandler(nullptr);
        JniUtil::onQuitAnswer(false);
        MapFixture::TearDown();
    }

    /// The windows on the map by layout, oldest first.
    std::vector<std::string> windows() const {
        // BaseUI children on another z order are passed over. The order is that of getChildren, so
        // the last name belongs to the newest window, which the first test compares with top().
        std::vector<std::string> out;
        for (engine::Node* child : map->getChildren())
            if (auto* w = dynamic_cast<BaseUI*>(child);
                w && child->getLocalZOrder() == PublicPopWin::kWindowZOrder)
                out.push_back(w->getLayoutName());
        return out;
    }
    // Null when no window is open, so callers assert on it before they use it.
    BaseUI* top() const { return dynamic_cast<BaseUI*>(PublicPopWin::openWin); }
    void key(engine::KeyCode code) {
        auto* d = engine::Director::getInstance()->getEventDispatcher();
        d->keyPressed(code);
        d->keyReleased(code);
    }
};

using Windows = std::vector<std::string>;

TEST_F(MapKeysTest, TheWindowOnTopClosesFirst) {
    // Each case is a script of acts. Escape starts a new second of game time before its press,
    // while EscapeTwiceAtOnce puts two presses into one second, and that difference decides
    // between two windows closing and one.
    enum Act { Store, HelpInStore, Settings, AboutInSettings, Escape, EscapeTwiceAtOnce };
    struct Case {
        const char* why;
        std::vector<Act> acts;
        Windows left; // the windows on the map afterwards
        bool quitAsked;
    };
    const Case cases[] = {
        {"store, its help, Escape, Escape: the store goes, no quit question",
         {Store, HelpInStore, Escape, Escape},
         {},
         false},
        {"store, its help, Escape: back in the store", {Store, HelpInStore, Escape}, {"PopStore"}, false},
        {"settings, about, Escape, Escape", {Settings, AboutInSettings, Escape, Escape}, {}, false},
        {"store, help, three Escapes: the third asks to quit",
         {Store, HelpInStore, Escape, Escape, Escape},
         {"PopConfirm1"},
         true},
        {"a second Escape in the same second is not acted on",
         {Store, HelpInStore, EscapeTwiceAtOnce},
         {"PopStore"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The cases share one map, so the windows and noted requests of the case before must go
        // first.
        closeWindows(map);
        PublicPopWin::clearRequests();
        h.advance(1);
        for (Act a : c.acts) {
            switch (a) {
            case Store:
                ASSERT_TRUE(h.tapWidget("btGlobalView"));
                break;
            case HelpInStore:
                ASSERT_NE(top(), nullptr);
                // The button is looked up inside the window on top, so the help is opened from the
                // store and from nowhere else.
                ASSERT_TRUE(h.tapNode(top()->getWidgetByName("btHelp")));
                break;
            case Settings:
                ASSERT_TRUE(h.tapWidget("btSetting"));
                break;
            case AboutInSettings:
                ASSERT_NE(top(), nullptr);
                // Opened by a call and not by a tap, so the case also covers a window that no
                // button brought up.
                PublicPopWin::showAbout();
                break;
            case Escape:
                h.advance(1); // the next second of game time
                h.pressBack();
                break;
            case EscapeTwiceAtOnce:
                // No time is advanced between the two presses: the first closes the help, the
                // second is dropped and the store stays.
                h.advance(1);
                h.pressBack();
                h.pressBack();
                break;
            }
            // Gives the window time to finish opening or closing. This is less than a second, so
            // Escape cannot rely on it for a new second and advances by itself.
            h.advance(0.8);
        }
        EXPECT_EQ(windows(), c.left);
        EXPECT_EQ(asked("quit"), c.quitAsked);
        EXPECT_EQ(JniUtil::isQuitDialogOpen(), c.quitAsked);
        if (!c.left.empty()) {
            ASSERT_NE(top(), nullptr) << "the window left is the one the next Escape closes";
            EXPECT_EQ(top()->getLayoutName(), c.left.back());
        }
        if (JniUtil::isQuitDialogOpen()) {
            h.advance(1);  // the next second of game time
            h.pressBack(); // no
            h.advance(0.8);
            EXPECT_FALSE(JniUtil::isQuitDialogOpen());
        }
    }
}

TEST_F(MapKeysTest, TheQuitQuestionIsTheGamesOwnWindowAskedOnce) {
    enum Answer { None, Yes, No, EscapeIsNo };
    struct Case {
        const char* why;
        int escapes; // Escapes pressed a second apart before the answer
        Answer answer;
        bool quits;
    };
    const Case cases[] = {
        {"Escape, then yes (Enter): saved and the game ends", 1, Yes, true},
        {"Escape, then no: the map goes on", 1, No, false},
        {"Escape, then Escape again: that is no", 1, EscapeIsNo, false},
        {"five Escapes in one second: one window, Enter quits", 5, Yes, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        closeWindows(map);
        PublicPopWin::clearRequests();
        // A case answered with yes leaves an end request on the director, which would fail the
        // next case. The reset also starts the game clock again, so the time of the last press
        // must be forgotten and the map built anew.
        engine::Director::getInstance()->reset();
        Global::lastPressReturnTime = Global::kNoPressYet; // a new game clock
        map = showMap();
        ASSERT_NE(map, nullptr);
        closeWindows(map);
        h.advance(1);
        // With the file gone, finding it after the presses proves that asking the question saved.
        // The same removal before the answer shows whether the answer saved.
        std::filesystem::remove(h.dataDir() + "user.xml");

        h.advance(1); // the next second of game time
        // All presses fall into the second begun above. Of five, the first opens the question and
        // the other four are not acted on; otherwise the second would already answer no.
        for (int i = 0; i < c.escapes; ++i)
            h.pressBack();
        // Taken while the question is up and compared after 0.8 seconds: time goes on, but the map
        // behind the question must not scroll.
        const float before = map->getMapScroll()->getInnerContainer()->getPositionY();
        h.advance(0.8); // the game runs on while the question is up
        EXPECT_EQ(windows(), Windows{"PopConfirm1"});
        EXPECT_EQ(std::count(requests().begin(), requests().end(), "quit"), 1);
        EXPECT_TRUE(std::filesystem::exists(h.dataDir() + "user.xml")) << "saved before asking";
        EXPECT_FLOAT_EQ(map->getMapScroll()->getInnerContainer()->getPositionY(), before);
        ASSERT_NE(top(), nullptr);
        auto* question = dynamic_cast<engine::ui::Text*>(top()->getWidgetByName("labelQuestion"));
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->getString(), ConfirmPopWin_1::kQuitGameQuestion);

        std::filesystem::remove(h.dataDir() + "user.xml");
        if (c.answer == Yes) key(engine::KeyCode::KEY_ENTER);
        if (c.answer == No) {
            ASSERT_TRUE(h.tapNode(top()->getWidgetByName("btBack2")));
        }
        if (c.answer == EscapeIsNo) {
            // Without a new second this press would be dropped like the repeated ones above, and
            // the question would stay open.
            h.advance(1); // the next second of game time
            h.pressBack();
        }
        h.advance(0.8);
        EXPECT_TRUE(windows().empty());
        EXPECT_FALSE(JniUtil::isQuitDialogOpen());
        EXPECT_EQ(engine::Director::getInstance()->isEndRequested(), c.quits);
        EXPECT_EQ(std::filesystem::exists(h.dataDir() + "user.xml"), c.quits) << "quitting saves first";
        EXPECT_EQ(std::count(requests().begin(), requests().end(), "quit"), 1) << "asked once";
    }
}

} // namespace
