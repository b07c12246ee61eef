// Settings (both forms, the switches and where they are kept), help pages, about, the confirm
// window, the tip and the free gift, through the real window manager; the back key and Enter.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "WindowsFixture.h"
#include "app/Comfort.h"
#include "app/SoundSettings.h"
#include "engine/EventDispatcher.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"
#include "engine/ui/Widgets.h"
#include "windows/ConfirmPopWin_2.h"
#include "windows/HelpPopWin.h"
#include "windows/SettingPopWin.h"

namespace {

using SmallWindowsTest = WindowsFixture;

// Both forms come from the one layout, so the widgets of the other form must still be found by
// name and merely be invisible. A name absent from the layout would give no widget to ask.
TEST_F(SmallWindowsTest, SettingsShowTheButtonsOfTheirForm) {
    struct Case {
        WinOriginType origin;
        std::vector<std::string> shown, hidden;
    };
    const Case cases[] = {
        {WOT_MAIN, {"imgSet", "btHelp", "btHome"}, {"imgPause", "btAgain", "btQuit"}},
        {WOT_BOARD, {"imgPause", "btAgain", "btQuit"}, {"imgSet", "btHelp", "btHome"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.origin));
        openAndSettle([&] { PublicPopWin::showSettingWin(c.origin); });
        BaseUI* win = window(SettingPopWin::kLayout);
        // ASSERT rather than EXPECT, because the lines below use the window pointer and could not
        // run without it.
        ASSERT_NE(win, nullptr);
        for (const std::string& name : c.shown)
            EXPECT_TRUE(win->getWidgetByName(name)->isVisible()) << name;
        for (const std::string& name : c.hidden)
            EXPECT_FALSE(win->getWidgetByName(name)->isVisible()) << name;
        // Closing the window inside the loop also proves that the back button works in both forms,
        // and lets the second round start with no window open.
        press(win, "btBackInSetting");
        EXPECT_TRUE(windows().empty());
    }
}

TEST_F(SmallWindowsTest, MusicSwitchStopsAndRestartsTheMusicAndIsKeptForTheNextStart) {
    // Music has to be playing before the switch is pressed, or the later check that it has stopped
    // would hold without the switch doing anything.
    SoundMgr::getInstance()->playBgMusic();
    openAndSettle([] { PublicPopWin::showSettingWin(WOT_MAIN); });
    BaseUI* win = window(SettingPopWin::kLayout);
    engine::ui::Widget* knob = win->getWidgetByName("imageMusic");
    EXPECT_FLOAT_EQ(knob->getPositionX(), SettingPopWin::kKnobOnX);

    press(win, "btMusic");
    EXPECT_FALSE(SoundMgr::getInstance()->isMusicOn);
    EXPECT_FALSE(h.audio().isBackgroundMusicPlaying());
    EXPECT_FLOAT_EQ(knob->getPositionX(), SettingPopWin::kKnobOffX);
    EXPECT_FLOAT_EQ(knob->getPositionY(), SettingPopWin::kKnobY);
    EXPECT_EQ(window(SettingPopWin::kLayout), win) << "the window stays open";

    // The next start reads the switch back; the save keeps only the player record.
    SoundMgr::getInstance()->isMusicOn = true;
    // The flag was just forced to true in memory, so finding it false after the load can only come
    // from what the first press stored.
    SoundSettings::load();
    EXPECT_FALSE(SoundMgr::getInstance()->isMusicOn);
    EXPECT_TRUE(std::filesystem::exists(h.dataDir() + SoundSettings::kFileName));

    // The load left the flag at false while the music is stopped, so this press is the one that
    // switches on: it must restart the music and move the knob back.
    press(win, "btMusic");
    EXPECT_TRUE(h.audio().isBackgroundMusicPlaying());
    EXPECT_FLOAT_EQ(knob->getPositionX(), SettingPopWin::kKnobOnX);
}

TEST_F(SmallWindowsTest, EffectsOffSilenceTheClickAndAreKeptForTheNextStart) {
    openAndSettle([] { PublicPopWin::showSettingWin(WOT_MAIN); });
    BaseUI* win = window(SettingPopWin::kLayout);
    // The count is taken before the first press, so the checks compare against it and do not
    // depend on clicks played earlier.
    const int clicks = played(SoundClickBtn);
    press(win, "btEffect");
    EXPECT_FALSE(SoundMgr::getInstance()->isSoundOn);
    EXPECT_EQ(played(SoundClickBtn), clicks) << "the click after switching effects off is silent";
    // The next start reads the effects switch back, as it does the music's.
    SoundMgr::getInstance()->isSoundOn = true;
    // Memory says on and the file says off at this point. The load must bring back off for the
    // effects without touching the music flag.
    SoundSettings::load();
    EXPECT_FALSE(SoundMgr::getInstance()->isSoundOn) << "kept across a restart";
    EXPECT_TRUE(SoundMgr::getInstance()->isMusicOn) << "the music switch is its own";
    press(win, "btEffect");
    // Switching on is heard at once: the flag changes before the click is played. That is also why
    // the press that switched effects off made no sound.
    EXPECT_EQ(played(SoundClickBtn), clicks + 1);
    // The same check the other way round: memory is forced to off, so only the stored value can
    // turn it on again.
    SoundMgr::getInstance()->isSoundOn = false;
    SoundSettings::load();
    EXPECT_TRUE(SoundMgr::getInstance()->isSoundOn) << "and switched on again";
}

// The comfort switches, in both forms of the window: each toggle moves its knob, is kept for the
// next start and leaves the other switches alone.
TEST_F(SmallWindowsTest, ComfortSwitchesAreKeptForTheNextStart) {
    // The flag is a pointer to the static switch itself, so one loop body can read and overwrite
    // either switch.
    struct Case {
        const char* button;
        const char* knob;
        bool* flag;
    };
    const Case cases[] = {{"btMotion", "imageMotion", &Comfort::reducedMotion},
                          {"btBigText", "imageBigText", &Comfort::largerText}};
    // Two forms by two switches gives four rounds, each starting from reset switches and a newly
    // opened window.
    for (WinOriginType origin : {WOT_MAIN, WOT_BOARD})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.button) + (origin == WOT_MAIN ? " on the map" : " in a level"));
            // The reset comes before the window opens, because the knob is expected in its off
            // position as soon as the window is there.
            Comfort::reset();
            openAndSettle([origin] { PublicPopWin::showSettingWin(origin); });
            BaseUI* win = window(SettingPopWin::kLayout);
            ASSERT_NE(win, nullptr);
            engine::ui::Widget* knob = win->getWidgetByName(c.knob);
            ASSERT_NE(knob, nullptr);
            EXPECT_FLOAT_EQ(knob->getPositionX(), SettingPopWin::kKnobOffX);
            const std::vector<std::string> order = win->focusOrder();
            EXPECT_EQ(std::count(order.begin(), order.end(), c.button), 1) << "reachable by keys";

            press(win, c.button);
            EXPECT_TRUE(*c.flag);
            EXPECT_FLOAT_EQ(knob->getPositionX(), SettingPopWin::kKnobOnX);
            EXPECT_EQ(window(SettingPopWin::kLayout), win) << "the window stays open";
            // Clearing the switches in memory stands in for a restart. The sound settings load
            // then has to bring the comfort switches back too, as they are kept through the same
            // call.
            Comfort::reset();
            SoundSettings::load();
            EXPECT_TRUE(*c.flag) << "kept across a restart";
            // This round's flag was just seen to be true, so the two together can be false only if
            // the other switch is off.
            EXPECT_EQ(Comfort::reducedMotion && Comfort::largerText, false) << "the other switch is its own";
            EXPECT_TRUE(SoundMgr::getInstance()->isMusicOn);
            EXPECT_TRUE(SoundMgr::getInstance()->isSoundOn);

            press(win, c.button);
            EXPECT_FALSE(*c.flag);
            *c.flag = true;
            // Memory was set to true just above, against the stored off, so false afterwards must
            // have been read back.
            SoundSettings::load();
            EXPECT_FALSE(*c.flag) << "switched off is kept too";
            press(win, "btBackInSetting");
            h.advance(0.5);
        }
}

// Keys in a window: the focus starts on the default button, Tab and the arrows walk the buttons
// and switches in reading order (wrapping round), Enter presses the focused one.
TEST_F(SmallWindowsTest, TabWalksTheButtonsInReadingOrderAndEnterPressesTheFocusedOne) {
    openAndSettle([] { PublicPopWin::showSettingWin(WOT_MAIN); });
    BaseUI* win = window(SettingPopWin::kLayout);
    ASSERT_NE(win, nullptr);
    const std::vector<std::string> order = win->focusOrder();
    ASSERT_GE(order.size(), 4u);
    for (size_t i = 1; i < order.size(); ++i) {
        SCOPED_TRACE(order[i]);
        // The centre is half the content size in the widget's own space, turned into world space
        // so that widgets with different parents can be compared.
        const auto centre = [&](const std::string& n) {
            engine::ui::Widget* w = win->getWidgetByName(n);
            return w->convertToWorldSpace(
                engine::Vec2(w->getContentSize().width / 2, w->getContentSize().height / 2));
        };
        const engine::Vec2 a = centre(order[i - 1]), b = centre(order[i]);
        // World y grows upwards, so the earlier button must be higher by more than the tolerance.
        // Within the tolerance the two count as one row, and the earlier must lie further left.
        EXPECT_TRUE(a.y - b.y > BaseUI::kFocusRowTolerance ||
                    (std::fabs(a.y - b.y) <= BaseUI::kFocusRowTolerance && a.x < b.x))
            << order[i - 1] << " before " << order[i];
        EXPECT_TRUE(win->getWidgetByName(order[i])->isVisibleInTree()) << "hidden buttons take no focus";
    }
    EXPECT_EQ(std::count(order.begin(), order.end(), "btMusic"), 1);
    EXPECT_EQ(std::count(order.begin(), order.end(), "btAgain"), 0)
        << "the pause form's buttons are hidden here";

    auto* input = engine::Director::getInstance()->getEventDispatcher();
    auto key = [&](engine::KeyCode k) {
        input->keyPressed(k);
        input->keyReleased(k);
    };
    // A window may name no default button. Then the focus is expected on the first one in reading
    // order.
    EXPECT_EQ(win->getFocusedButton(),
              win->getDefaultButton().empty() ? order.front() : win->getDefaultButton());
    const std::string first = win->getFocusedButton();
    key(engine::KeyCode::KEY_TAB); // the first key shows the focus where it is
    EXPECT_EQ(win->getFocusedButton(), first);
    std::vector<std::string> walked;
    // One Tab for each button brings the focus full circle. With four buttons and the focus on the
    // first, the presses land on the second, third, fourth and first again.
    for (size_t i = 0; i < order.size(); ++i) {
        key(engine::KeyCode::KEY_TAB);
        walked.push_back(win->getFocusedButton());
    }
    EXPECT_EQ(walked.back(), first) << "Tab wraps round";
    // Up steps back and Down steps on, so the pair must cancel out, even where the step back wraps
    // round the start of the order.
    key(engine::KeyCode::KEY_UP_ARROW);
    key(engine::KeyCode::KEY_DOWN_ARROW);
    EXPECT_EQ(win->getFocusedButton(), first) << "up and down are back and on";

    // The loop ends because the right arrow walks the same ring and btMusic is in it, as counted
    // above.
    while (win->getFocusedButton() != "btMusic")
        key(engine::KeyCode::KEY_RIGHT_ARROW);
    key(engine::KeyCode::KEY_ENTER);
    EXPECT_FALSE(SoundMgr::getInstance()->isMusicOn) << "Enter pressed the focused switch";
    key(engine::KeyCode::KEY_SPACE);
    EXPECT_TRUE(SoundMgr::getInstance()->isMusicOn) << "and Space again";
}

// Each broken file must leave both switches as they were and put a line in the log that names the
// file and the reason.
TEST_F(SmallWindowsTest, ABrokenSoundFileKeepsTheSwitchesOn) {
    struct Case {
        const char* why;
        std::string text;
        const char* logs; // what the log line must say, with the file's path
    };
    const std::string dict = "<plist version=\"1.0\"><dict>";
    // The oversized text ends in a well-formed entry that turns music off. Music staying on
    // therefore shows that its contents were not applied, while the log check shows that the size
    // was the reason.
    const Case cases[] = {
        {"a file cut off", "<plist><dict><key>music", "cannot be read"},
        // A huge file once cost seconds and gigabytes at start-up; it is not even parsed now.
        {"a file larger than any settings file",
         dict + std::string(SoundSettings::kMaxFileBytes, ' ') + "<key>music</key><false/></dict></plist>",
         "bytes, more than"},
        {"switches that are a dictionary and an array",
         dict + "<key>music</key><dict/><key>effects</key><array><false/></array></dict></plist>",
         "\"effects\" is not a switch value"},
    };
    // The vector is static so that the sink, a lambda without captures, can still reach it.
    static std::vector<std::string> lines;
    engine::setLogSink([](const char* line) { lines.push_back(line); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Cleared for each case, so a line logged for an earlier file cannot satisfy the check for
        // this one.
        lines.clear();
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the load reads the file. Truncating removes the text of the previous case.
        std::ofstream(h.dataDir() + SoundSettings::kFileName, std::ios::trunc) << c.text;
        SoundMgr::getInstance()->isMusicOn = true;
        SoundMgr::getInstance()->isSoundOn = true;
        SoundSettings::load();
        EXPECT_TRUE(SoundMgr::getInstance()->isMusicOn);
        EXPECT_TRUE(SoundMgr::getInstance()->isSoundOn);
        // The reason and the file name must stand in the same line; other lines may be logged
        // around it.
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.find(c.logs) != std::string::npos &&
                   l.find(SoundSettings::kFileName) != std::string::npos;
        })) << (lines.empty() ? "nothing logged" : lines.back());
    }
    // The collecting sink is taken off again so that later tests do not log into this vector.
    engine::setLogSink(nullptr);
}

TEST_F(SmallWindowsTest, PauseQuitAndAgainAskFirst) {
    scene->setTag(WOT_BOARD);
    struct Case {
        const char* button;
        // The number passed to the confirm window, which also appears in the request log: btQuit
        // is expected to log "confirm:2" and btAgain "confirm:1".
        int kind;
        int sceneChange; // after yes; 0 none
        const char* thenOpen;
    };
    for (const Case& c : {Case{"btQuit", 2, WOT_MAIN, nullptr}, Case{"btAgain", 1, 0, "PopStartGame"}}) {
        SCOPED_TRACE(c.button);
        // Scene changes and requests pile up across rounds, so both are emptied to let the exact
        // comparisons below see this round alone.
        sceneChanges.clear();
        PublicPopWin::clearRequests();
        openAndSettle([] { PublicPopWin::showSettingWin(WOT_BOARD); });
        press(window(SettingPopWin::kLayout), c.button);
        EXPECT_EQ(PublicPopWin::getRequests(),
                  (std::vector<std::string>{"setting:2", "confirm:" + std::to_string(c.kind)}));
        // The confirm window is the only one open here: the settings have gone rather than staying
        // beneath it.
        EXPECT_EQ(openLayouts(), std::vector<std::string>{"PopConfirm1"});
        h.advance(0.6);
        press(window("PopConfirm1"), "btConfirm");
        // A zero in the case becomes an empty list, so "again" must cause no scene change at all,
        // while "quit" must cause exactly one, to WOT_MAIN.
        EXPECT_EQ(sceneChanges, c.sceneChange ? std::vector<int>{c.sceneChange} : std::vector<int>{});
        if (c.thenOpen) {
            EXPECT_EQ(openLayouts(), std::vector<std::string>{c.thenOpen});
            EXPECT_EQ(PublicPopWin::openWin, window(c.thenOpen)) << "recorded for the back key";
            // The start window is taken away directly, without its own closing action, so that the
            // next round begins with no window.
            window(c.thenOpen)->removeFromParent();
        }
    }
}

TEST_F(SmallWindowsTest, ConfirmNoClosesAndPlayGoesOn) {
    for (const char* no : {"btBack", "btBack2"}) {
        SCOPED_TRACE(no);
        // The counter runs on through both rounds, so each compares with its value beforehand to
        // see exactly one close.
        const int closes = closeEvents;
        openAndSettle([] { PublicPopWin::showConfirmWin(2); });
        press(window("PopConfirm1"), no);
        EXPECT_TRUE(windows().empty());
        EXPECT_EQ(closeEvents, closes + 1);
        // Kind 2 is the question whose yes leads to the main scene, so an empty list shows that
        // neither no button acted as a yes.
        EXPECT_TRUE(sceneChanges.empty());
    }
}

TEST_F(SmallWindowsTest, HelpTurnsThreePagesThenClosesFromSettingsItRisesFirst) {
    openAndSettle([] { PublicPopWin::showSettingWin(WOT_MAIN); });
    // The short wait catches the moment when the settings are still on screen. The further 0.1
    // below is enough for them to go and for help to open.
    press(window(SettingPopWin::kLayout), "btHelp", 0.15);
    EXPECT_EQ(openLayouts(), std::vector<std::string>{"PopSetting"}) << "help waits for the settings to rise";
    h.advance(0.1);
    EXPECT_EQ(openLayouts(), std::vector<std::string>{"PopHelp"});
    h.advance(0.6);
    auto* help = dynamic_cast<HelpPopWin*>(window("PopHelp"));
    ASSERT_NE(help, nullptr);
    // The caption picture is the button's first child. The cast checks that, because the last page
    // is recognised by the caption's texture.
    auto* caption =
        dynamic_cast<engine::ui::ImageView*>(help->getWidgetByName("btConfirm")->getChildren()[0]);
    ASSERT_NE(caption, nullptr);
    // Pages count from 1, so three presses show pages 2, 3 and 4. On page 4 the caption changes,
    // and the fourth press closes the window.
    for (int page = 2; page <= 4; ++page) {
        press(help, "btConfirm", 0.05);
        EXPECT_EQ(help->getPage(), page);
    }
    // This compares texture pointers: the cache hands out one texture for each path, so the same
    // pointer means the same picture.
    EXPECT_EQ(caption->getVirtualRenderer()->getTexture(),
              engine::TextureCache::getInstance()->addImage("UItex/help/queding.png"));
    press(help, "btConfirm");
    EXPECT_TRUE(windows().empty());
}

// Page 1 teaches the swap: the two pieces under its arrow must make a line when they change
// places. The pieces are read from the picture itself (the colour at each piece's centre, nearest
// of the six piece colours), at the places tools/art/ui.py draws them.
TEST(HelpPages, PageOneShowsASwapThatMakesALine) {
    engine::testing::Harness h{engine::testing::HarnessOptions{{640, 1136}, MERRYDEN_SOURCE_ASSETS, ""}};
    engine::Texture2D* page = engine::TextureCache::getInstance()->addImage("UItex/help/tip1.png");
    ASSERT_NE(page, nullptr);
    // Row k of the palette is piece kind k + 1, which leaves 0 free to mean that no piece was
    // found.
    const int palette[6][3] = {{0xff, 0x4f, 0x6e}, {0xff, 0x9a, 0x24}, {0xff, 0xd5, 0x3d},
                               {0x5c, 0xcf, 0x4a}, {0x3a, 0xa6, 0xff}, {0xa9, 0x68, 0xff}};
    // The piece kind (1..6) drawn around (x, y), pixels from the top left; 0 for no piece.
    auto kindAt = [&](int x, int y) {
        const auto& px = page->getPixels();
        long sum[3] = {0, 0, 0}, n = 0;
        // The sample is a square of 9 by 9 pixels around the centre, 81 at most, averaged so that
        // shading inside a piece matters little.
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -4; dx <= 4; ++dx) {
                // Four bytes a pixel, row after row from the top. On a page 640 wide, the pixel at
                // (110, 116) starts at (116 * 640 + 110) * 4 = 297400.
                const size_t i = (size_t(y + dy) * size_t(page->getPixelsWide()) + size_t(x + dx)) * 4;
                // The fourth byte is alpha. Pixels that are largely see-through are left out, so
                // they cannot pull the average colour away from the piece.
                if (px[i + 3] < 200) continue;
                for (int c = 0; c < 3; ++c)
                    sum[c] += px[i + size_t(c)];
                ++n;
            }
        // With fewer than 40 of the 81 pixels solid there is no piece here. Returning now also
        // keeps n from being zero in the divisions below.
        if (n < 40) return 0;
        int best = 0;
        long bestDist = -1;
        for (int k = 0; k < 6; ++k) {
            // The squared distance is enough, as only the order of the distances matters. A
            // bestDist of -1 means nothing has been compared yet, so the first colour is always
            // taken.
            long d = 0;
            for (int c = 0; c < 3; ++c)
                d += (sum[c] / n - palette[k][c]) * (sum[c] / n - palette[k][c]);
            if (bestDist < 0 || d < bestDist) bestDist = d, best = k + 1;
        }
        return best;
    };
    // A row of four pieces and, under the third, the piece the arrow swaps it with.
    std::vector<int> row;
    // The centres lie 80 pixels apart, at x = 110, 190, 270 and 350, all at y = 116.
    for (int k = 0; k < 4; ++k)
        row.push_back(kindAt(110 + k * 80, 116));
    // x = 270 is the third piece's column and y = 196 is one step of 80 below the row.
    const int below = kindAt(270, 196);
    for (int kind : row)
        ASSERT_NE(kind, 0) << "a piece in the row";
    ASSERT_NE(below, 0) << "the piece under the arrow";
    EXPECT_NE(below, row[2]) << "swapping two pieces of one kind changes nothing";
    // Only the row is updated, because the line is looked for along the row; the piece that moves
    // down is not examined.
    row[2] = below;
    // The run starts at the swapped piece, index 2, and grows left and then right until a
    // different kind stops it. A row of 2, 5, 5, 5 gives one more on the left, stops at the 2,
    // then one more on the right: 3.
    int run = 1;
    for (int k = 1; k >= 0 && row[size_t(k)] == below; --k)
        ++run;
    for (int k = 3; k < 4 && row[size_t(k)] == below; ++k)
        ++run;
    EXPECT_GE(run, 3) << "the swapped piece lines up three of a kind";
}

// Opening the about box draws its texts in the game's own font: no complaint about a font.
TEST_F(SmallWindowsTest, AboutUsesTheGameFontAndLogsNothing) {
    static std::vector<std::string> lines;
    lines.clear();
    // The sink collects only while the window opens, and is removed before the checks so that
    // nothing logged later is counted.
    engine::setLogSink([](const char* line) { lines.push_back(line); });
    openAndSettle([] { PublicPopWin::showAbout(); });
    engine::setLogSink(nullptr);
    BaseUI* about = window("PopAbout");
    ASSERT_NE(about, nullptr);
    for (const std::string& line : lines)
        EXPECT_EQ(line.find("font"), std::string::npos) << line;
    EXPECT_FALSE(engine::FileUtils::getInstance()->fullPathForFilename(Global::fontName).empty())
        << Global::fontName << " is a font file the game ships";
    for (const char* name : {"labelLeft1", "labelRight1", "labelRight3"}) {
        auto* text = dynamic_cast<engine::ui::Text*>(about->getWidgetByName(name));
        ASSERT_NE(text, nullptr) << name;
        // A width above zero means that the text was really laid out with the font, not just that
        // the widget exists.
        EXPECT_GT(text->getContentSize().width, 0) << name << " is drawn";
    }
}

// An about window whose layout is missing or cut off is an empty, dimmed window: the back key
// takes it away at once (it has no panel to slide out), and the next back asks to quit.
TEST_F(SmallWindowsTest, AnAboutWindowWithoutItsLayoutGoesOnTheBackKey) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // The search paths belong to the shared FileUtils, so the shipped ones are saved here and put
    // back in each round.
    const std::vector<std::string> shipped = files->getSearchPaths();
    const std::string layout = files->getStringFromFile("merrydenUI/PopAbout.ExportJson");
    ASSERT_FALSE(layout.empty());
    const std::string dir = h.dataDir() + "broken/";
    std::filesystem::create_directories(dir + "merrydenUI");
    // Half of the text leaves the JSON without its end, so the file is found but cannot be parsed.
    std::ofstream(dir + "merrydenUI/PopAbout.ExportJson") << layout.substr(0, layout.size() / 2);
    struct Case {
        const char* why;
        std::vector<std::string> searchPaths;
    };
    // The first case searches only a folder that was not created, so nothing is found. The second
    // puts the broken folder ahead of the shipped ones, so the cut-off layout is found first and
    // other files still resolve.
    const Case cases[] = {
        {"the layout is missing", {dir + "none/"}},
        {"the layout is cut off",
         [&] {
             std::vector<std::string> v = shipped;
             v.insert(v.begin(), dir);
             return v;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        files->setSearchPaths(c.searchPaths);
        openAndSettle([] { PublicPopWin::showAbout(); });
        // Restored straight after opening and before the first ASSERT, so a failed check cannot
        // leave the broken paths in place for other tests.
        files->setSearchPaths(shipped);
        BaseUI* about = window("PopAbout");
        ASSERT_NE(about, nullptr);
        // A null root widget shows that the layout really failed to load; without this the test
        // could pass on an ordinary window.
        EXPECT_EQ(about->getRootWidget(), nullptr);
        const int closed = closeEvents;
        // Forgets earlier back presses, so the press in the second round is not taken together
        // with the one from the first.
        Global::lastPressReturnTime = Global::kNoPressYet;
        Global::onPressReturn();
        h.advance(0.5);
        EXPECT_EQ(window("PopAbout"), nullptr) << "the empty window is gone";
        EXPECT_EQ(closeEvents, closed + 1) << "and the screen under it hears that it closed";
        EXPECT_EQ(PublicPopWin::openWin, nullptr);
    }
}

TEST_F(SmallWindowsTest, AboutShowsItsSixLinesFromTheFile) {
    openAndSettle([] { PublicPopWin::showSettingWin(WOT_MAIN); });
    press(window(SettingPopWin::kLayout), "btHome", 0.3);
    BaseUI* about = window("PopAbout");
    ASSERT_NE(about, nullptr);
    // The keys of the plist are the names of the labels, so each entry says which widget must show
    // its text.
    engine::ValueMap texts = engine::FileUtils::getInstance()->getValueMapFromFile("about/about.plist");
    ASSERT_EQ(texts.size(), 6u);
    for (const auto& [key, value] : texts) {
        auto* label = dynamic_cast<engine::ui::Text*>(about->getWidgetByName(key));
        ASSERT_NE(label, nullptr) << key;
        EXPECT_EQ(label->getString(), value.asString());
        EXPECT_TRUE(label->isVisible());
    }
    // The layout holds more label rows than the file has texts for. The spare ones must be hidden,
    // or their placeholder text could show.
    for (const char* hidden : {"labelLeft4", "labelRight4", "labelLeft5", "labelRight5"})
        EXPECT_FALSE(about->getWidgetByName(hidden)->isVisible()) << hidden;
    EXPECT_NE(texts["labelLeft1"].asString().find("MerryDen"), std::string::npos);
    h.advance(0.5);
    press(about, "btConfirm");
    EXPECT_TRUE(windows().empty());
}

TEST_F(SmallWindowsTest, TipClosesAfterItsDelayAndRunsItsCallbackOnce) {
    int runs = 0;
    // Opened without the settling helper, so the time steps below count from the moment the tip
    // appears.
    PublicPopWin::showTip(TipShuffle, [&runs] { ++runs; });
    BaseUI* tip = window("PopConfirm2");
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(PublicPopWin::openWin, nullptr) << "tips are not recorded";
    // A tip announces no opening, yet its going is counted as one close below.
    EXPECT_EQ(openEvents, 0);
    EXPECT_EQ(tip->getDimLayer(), nullptr);
    EXPECT_TRUE(tip->getWidgetByName("img1")->isVisible());
    EXPECT_FALSE(tip->getWidgetByName("img2")->isVisible());
    // The two steps bracket the delay: at 0.55 seconds the callback has not run, and by 0.65 it
    // has run and the tip is gone.
    h.advance(0.55);
    EXPECT_EQ(runs, 0);
    h.advance(0.1);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(windows().empty());
    EXPECT_EQ(closeEvents, 1);
    // Two more seconds would reveal a timer that repeats.
    h.advance(2);
    EXPECT_EQ(runs, 1);
}

// With no board view there is nothing to show the tip on, yet the callback must still run, and
// before showTip returns, since no time is advanced here. The request is logged all the same.
TEST_F(SmallWindowsTest, TipWithNoScreenRunsItsCallbackAtOnce) {
    Global::boardView = nullptr;
    int runs = 0;
    PublicPopWin::showTip(TipShuffle, [&runs] { ++runs; });
    EXPECT_EQ(runs, 1) << "the board waits on it";
    EXPECT_EQ(PublicPopWin::getRequests(), std::vector<std::string>{"tip:1"});
}

TEST_F(SmallWindowsTest, NextHeartText) {
    // 754 seconds are 12 * 60 + 34, hence 12:34. The next line shows that seconds are padded to
    // two digits and minutes are not; a negative time gives no text.
    EXPECT_EQ(ConfirmPopWin_2::nextHeartText(754), "Next heart in 12:34.");
    EXPECT_EQ(ConfirmPopWin_2::nextHeartText(5), "Next heart in 0:05.");
    EXPECT_EQ(ConfirmPopWin_2::nextHeartText(-1), "");
}

TEST_F(SmallWindowsTest, FreeGiftNamesItsPropAndAfterAWinLeadsToTheStartWindow) {
    struct Case {
        int level;
        bool nextFlag;
        const char* title;
        std::vector<std::string> after;
    };
    // Level 11 without the next-level flag ends with no window open. Level 12 with the flag goes
    // on to the start window, and taking the gift must clear the flag so that it leads there only
    // once.
    for (const Case& c : {Case{11, false, "title2", {}}, Case{12, true, "title1", {"PopStartGame"}}}) {
        SCOPED_TRACE(c.level);
        Global::setCurrMapId(c.level);
        Global::is_EnterNextPoint = c.nextFlag;
        openAndSettle([] { PublicPopWin::showFreePackage(); });
        BaseUI* gift = window("PopFreePackage");
        ASSERT_NE(gift, nullptr);
        EXPECT_TRUE(gift->getWidgetByName(c.title)->isVisible());
        EXPECT_FALSE(gift->getWidgetByName(c.level == 11 ? "title1" : "title2")->isVisible());
        press(gift, "btBuy");
        EXPECT_EQ(openLayouts(), c.after);
        EXPECT_FALSE(Global::is_EnterNextPoint);
        for (BaseUI* w : windows())
            w->removeFromParent();
    }
}

TEST_F(SmallWindowsTest, BackKeyRunsTheRecordedWindowsBackAction) {
    scene->setTag(WOT_BOARD);
    Global::setCurrMapId(3);
    openAndSettle([] { PublicPopWin::showStartGameWin(); });
    // The record is cleared immediately, but the action waits for the panel to leave: nothing has
    // happened at 0.15 seconds, and by 0.25 the window is gone and the scene change has been asked
    // for.
    PublicPopWin::closePopWin();
    EXPECT_EQ(PublicPopWin::openWin, nullptr) << "cleared at once";
    EXPECT_EQ(openLayouts(), std::vector<std::string>{"PopStartGame"}) << "the panel is still leaving";
    h.advance(0.15);
    EXPECT_TRUE(sceneChanges.empty());
    h.advance(0.1);
    EXPECT_TRUE(windows().empty());
    EXPECT_EQ(sceneChanges, std::vector<int>{WOT_MAIN}) << "the start window's own back action";
}

TEST_F(SmallWindowsTest, EnterAndSpacePressTheDefaultButton) {
    for (engine::KeyCode key : {engine::KeyCode::KEY_ENTER, engine::KeyCode::KEY_SPACE}) {
        SCOPED_TRACE(int(key));
        // Kind 1 is used because its yes opens the start window, which shows plainly that the
        // default button was pressed.
        openAndSettle([] { PublicPopWin::showConfirmWin(1); });
        auto* keys = engine::Director::getInstance()->getEventDispatcher();
        keys->keyPressed(key);
        keys->keyReleased(key);
        h.advance(0.3);
        EXPECT_EQ(openLayouts(), std::vector<std::string>{"PopStartGame"}) << "yes: the start window";
        for (BaseUI* w : windows())
            w->removeFromParent();
        // The windows were removed directly, so the record is cleared by hand before the second
        // half opens a new one.
        PublicPopWin::openWin = nullptr;
        // Space on a window that is not the recorded one does nothing.
        openAndSettle([] { PublicPopWin::showConfirmWin(1); });
        // The confirm window stays on screen but is no longer the recorded one, so Enter and Space
        // must both leave it open.
        PublicPopWin::openWin = nullptr;
        keys->keyPressed(key);
        keys->keyReleased(key);
        h.advance(0.3);
        EXPECT_EQ(openLayouts(), std::vector<std::string>{"PopConfirm1"});
        for (BaseUI* w : windows())
            w->removeFromParent();
    }
}

} // namespace
