// The windows around a level: the target window, victory (stars, the gold paid once, the three
// ways on) and failed (again, back), through the real window manager over a level scene.
#include <filesystem>
#include <functional>

#include "../../support/BoardAccess.h"
#include "WindowsFixture.h"
#include "board/MapBoard.h"
#include "board/MapGrid.h"
#include "data/SysMap.h"
#include "data/SysMapGrid.h"
#include "engine/ui/Widgets.h"
#include "windows/FailedPopWin.h"
#include "windows/PublicPopWin.h"
#include "windows/StartGamePopWin.h"
#include "windows/TargetPopWin.h"
#include "windows/VictoryPopWin.h"

namespace {

// Plays the end of a level without playing the level. The fixture marks the scene as a board and
// picks level 12, and finishWith builds that level's board and writes a score into it. The tests
// then open windows through PublicPopWin, or add the target window to the host by hand, press
// their buttons, and read the recorded scene changes, open windows, close events and gold. The
// current map, the scene tag and openWin are shared state, so tests that loop put back what the
// round before has changed.
struct LevelEndTest : WindowsFixture {
    engine::RefPtr<MapBoard> board;
    void SetUp() override {
        WindowsFixture::SetUp();
        scene->setTag(WOT_BOARD);
        Global::setCurrMapId(12);
    }
    /// The running level's board with a final score that earns `stars`.
    void finishWith(int stars) {
        board = MapBoard::create(Global::getSysMap());
        ASSERT_NE(board.get(), nullptr);
        // The star scores are indexed from 0, so two stars take getStarScore()[1], the lowest
        // score that earns them. The check below confirms that the board itself counts the same
        // number of stars.
        BoardAccess::score(board) = stars == 0 ? 0 : board->getStarScore()[stars - 1];
        ASSERT_EQ(board->getStar(), stars);
    }
};

TEST_F(LevelEndTest, TargetWindowStartsPlayOnceByItselfOrOnATap) {
    // The test's own reference keeps the window readable after it has left the host, when
    // getParent and isClosed are asked.
    engine::RefPtr<TargetPopWin> target = TargetPopWin::create(MapLimitMove);
    host->addChild(target.get(), 99);
    host->isShowingTarget = true;
    EXPECT_EQ(openEvents, 0) << "the level scene adds it itself, unannounced";
    EXPECT_EQ(PublicPopWin::openWin, nullptr);
    h.advance(1.75);
    EXPECT_TRUE(host->isShowingTarget) << "0.6 s in, 1 s rest, 0.2 s out";
    // This brings the total to 1.85 s, just past the 1.8 s that the three phases add up to.
    h.advance(0.1);
    EXPECT_FALSE(host->isShowingTarget);
    EXPECT_EQ(target->getParent(), nullptr);
    EXPECT_EQ(closeEvents, 1);

    // A tap during the drop-in: play starts 0.2 s after it, once.
    target = TargetPopWin::create(MapLimitMove);
    host->addChild(target.get(), 99);
    host->isShowingTarget = true;
    // At 0.2 s the window is still in its 0.6 s drop-in, so the tap must work before the panel has
    // come to rest.
    h.advance(0.2);
    h.tap(engine::Vec2(320, 100)); // anywhere on the window
    h.advance(0.15);
    EXPECT_TRUE(host->isShowingTarget);
    h.advance(0.1);
    EXPECT_FALSE(host->isShowingTarget);
    EXPECT_TRUE(target->isClosed());
    // Runs well past 1.8 s from the opening, when the automatic close would have been due. A
    // closeEvents of 3 would mean that the tap had not cancelled it.
    h.advance(2.0);
    EXPECT_EQ(closeEvents, 2) << "the automatic close does not run a second time";
}

// The window goes by itself after a moment: its hint says so and says what then starts.
TEST_F(LevelEndTest, TargetWindowSaysWhatStartsWhenItGoes) {
    struct Case {
        MapLimit limit;
        const char* starts; // what the hint names
    };
    const Case cases[] = {{MapLimitMove, "Play starts"}, {MapLimitTime, "The clock starts"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.starts);
        // The hint is filled in by create, so the window need not be added to a scene or given
        // time. Only the parts of the text that matter are searched for, which leaves the rest of
        // the wording free.
        engine::RefPtr<TargetPopWin> target = TargetPopWin::create(c.limit);
        auto* hint = dynamic_cast<engine::ui::Text*>(target->getWidgetByName("labelTapHint"));
        ASSERT_NE(hint, nullptr);
        EXPECT_TRUE(hint->isVisible());
        const std::string text = hint->getString();
        EXPECT_NE(text.find(c.starts), std::string::npos) << text;
        EXPECT_NE(text.find("by itself"), std::string::npos) << text;
        EXPECT_NE(text.find("Tap"), std::string::npos) << text;
    }
}

TEST_F(LevelEndTest, TargetWindowCentresTwoItemTargets) {
    Global::setCurrMapId(7); // two pieces to clear
    TargetPopWin* target = TargetPopWin::create(MapLimitMove);
    host->addChild(target, 99);
    // A plain BaseUI with the same layout gives the untouched position of the first slot.
    // Comparing against it checks the shift of 45 to the right and lets the layout itself move
    // without breaking the test.
    BaseUI* fresh = BaseUI::create();
    fresh->initWidget(TargetPopWin::kLayout, 2);
    EXPECT_FLOAT_EQ(target->getWidgetByName("ImgTarget_1")->getPositionX() -
                        fresh->getWidgetByName("ImgTarget_1")->getPositionX(),
                    45);
    EXPECT_TRUE(target->getWidgetByName("ImgTarget_2")->isVisible());
    EXPECT_FALSE(target->getWidgetByName("ImgTarget_3")->isVisible());
}

TEST_F(LevelEndTest, VictoryShowsTheStarsAndPaysTheGoldOnce) {
    for (int stars : {1, 3}) {
        SCOPED_TRACE(stars);
        finishWith(stars);
        UserData* user = UserData::getInstance();
        // Gold and award are read before the window opens, because opening it is what pays. Read
        // any later, the sum below would count the award twice.
        const int gold = user->getGold();
        const int award = board->getAwardGold();
        openAndSettle([] { PublicPopWin::showVictoryWin(); });
        BaseUI* win = window(VictoryPopWin::kLayout);
        ASSERT_NE(win, nullptr);
        EXPECT_TRUE(std::filesystem::exists(h.dataDir() + "user.xml")) << "saved first";
        for (int i = 1; i <= 3; ++i)
            EXPECT_EQ(win->getWidgetByName("imgStar" + std::to_string(i))->isBright(), i > stars) << i;
        EXPECT_EQ(win->getValue("aLabelScore"), std::to_string(board->getScore()));
        EXPECT_EQ(win->getValue("ALabelGoldCnt"), std::to_string(award));
        EXPECT_EQ(win->getValue("aLabelCheckCnt"), "12");
        EXPECT_EQ(user->getGold(), gold + award);
        press(win, "btBack");
        EXPECT_EQ(user->getGold(), gold + award) << "leaving pays nothing more";
        EXPECT_TRUE(Global::is_GetNewAnimal);
        EXPECT_FALSE(Global::is_EnterNextPoint);
        EXPECT_EQ(sceneChanges, std::vector<int>{WOT_MAIN});
        // The changes are compared as a whole list, so a leftover entry would fail the next round.
        sceneChanges.clear();
    }
    EXPECT_EQ(stats()[0], "5 0 12 1");
}

TEST_F(LevelEndTest, VictoryNextSetsBothMapFlagsAgainOpensTheStartWindow) {
    finishWith(2);
    openAndSettle([] { PublicPopWin::showVictoryWin(); });
    press(window(VictoryPopWin::kLayout), "btNextPoint");
    EXPECT_TRUE(Global::is_GetNewAnimal);
    EXPECT_TRUE(Global::is_EnterNextPoint);
    EXPECT_EQ(sceneChanges, std::vector<int>{WOT_MAIN});

    sceneChanges.clear();
    // The next button has set this flag, so it is put back by hand before the window is opened a
    // second time.
    Global::is_EnterNextPoint = false;
    scene->setTag(WOT_BOARD); // back in a level
    openAndSettle([] { PublicPopWin::showVictoryWin(); });
    press(window(VictoryPopWin::kLayout), "btAgain");
    EXPECT_TRUE(sceneChanges.empty());
    EXPECT_EQ(openLayouts(), std::vector<std::string>{"PopStartGame"});
    // openWin must have moved on to the start window. If it still named the closed victory window,
    // the manager's idea of what is open would be wrong.
    EXPECT_EQ(PublicPopWin::openWin, window("PopStartGame"));
    h.advance(0.5);
    press(window("PopStartGame"), "btbackInStart");
    EXPECT_EQ(sceneChanges, std::vector<int>{WOT_MAIN}) << "back from replay lands on the map";
}

TEST_F(LevelEndTest, VictoryWithoutAScreenIsOnlyRecorded) {
    finishWith(1);
    // Without a board view the call leaves only its name in the request list. The gold is compared
    // with the amount read just before, since the award belongs to the opening of the window.
    Global::boardView = nullptr;
    const int gold = UserData::getInstance()->getGold();
    PublicPopWin::showVictoryWin();
    EXPECT_EQ(PublicPopWin::getRequests(), std::vector<std::string>{"victory"});
    EXPECT_EQ(UserData::getInstance()->getGold(), gold) << "no window, no award paid";
    EXPECT_EQ(openEvents, 0);
}

TEST_F(LevelEndTest, FailedLooksTheSameForBothKindsAndLeadsToAgainOrTheMap) {
    for (FailedType type : {FailedLimit, FailedNoStar}) {
        SCOPED_TRACE(int(type));
        // The round before ended with a change to the map, so the scene is marked as a board again
        // before the next failure.
        scene->setTag(WOT_BOARD);
        openAndSettle([type] { PublicPopWin::showFailedWin(type); });
        BaseUI* win = window(FailedPopWin::kLayout);
        ASSERT_NE(win, nullptr);
        EXPECT_EQ(win->getValue("aLabelCheckCnt_0"), "12");
        // Both kinds of failure must find the button at the same fixed place, which is how the
        // test tells that the layout is not rearranged for one of them.
        EXPECT_EQ(win->getWidgetByName("btAgain")->getPosition(), engine::Vec2(250, 74));
        press(win, "btAgain");
        EXPECT_EQ(openLayouts(), std::vector<std::string>{"PopStartGame"});
        h.advance(0.5);
        press(window("PopStartGame"), "btbackInStart");
        EXPECT_EQ(sceneChanges, std::vector<int>{WOT_MAIN});
        sceneChanges.clear();
    }
    openAndSettle([] { PublicPopWin::showFailedWin(FailedLimit); });
    BaseUI* win = window(FailedPopWin::kLayout);
    // Tapped directly so that the test controls the time after the release: nothing at 0.15 s, the
    // scene change by 0.25 s.
    h.tapNode(win->getWidgetByName("backInFail"));
    h.advance(0.15);
    EXPECT_TRUE(sceneChanges.empty());
    h.advance(0.1);
    EXPECT_EQ(sceneChanges, std::vector<int>{WOT_MAIN}) << "0.2 s after the release";
}

// The failed window is told its level by the level's result: the record of the last choice on
// the map may name another level (a replay started from the victory window of the level before).
TEST_F(LevelEndTest, FailedShowsAndReplaysTheLevelOfItsResult) {
    Global::setCurrMapId(10);
    finishWith(0);
    // The board and the result belong to level 10 while the current map now says 12. Any 12 in the
    // window, or in the start window behind the again button, shows that the wrong source was
    // read.
    Global::setCurrMapId(12);
    LevelResult lost;
    lost.level = 10;
    openAndSettle([&] { PublicPopWin::showFailedWin(FailedLimit, lost); });
    BaseUI* win = window(FailedPopWin::kLayout);
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(win->getValue("aLabelCheckCnt_0"), "10");
    EXPECT_EQ(stats().at(0), "4 0 10 1");
    EXPECT_NE(
        dynamic_cast<engine::ui::Text*>(win->getWidgetByName("labelFailGoal"))->getString().find("of 10,000"),
        std::string::npos)
        << "level 10's own goal";
    press(win, "btAgain");
    // The cast gives access to getMapId, which BaseUI does not offer here, so the replayed level
    // is checked by its number and not only by the window's layout.
    auto* start = dynamic_cast<StartGamePopWin*>(window("PopStartGame"));
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->getMapId(), 10);
}

// The victory, failed and settings windows run the onDone their opener gives once, whichever way
// the player leaves them, after the window has gone and before what the way leads to.
TEST_F(LevelEndTest, EveryWayOutOfAWindowRunsItsOnDoneOnce) {
    struct Case {
        const char* why;
        std::function<void(const PublicPopWin::Callback&)> open;
        const char* layout;
        const char* button; // "" for the back key
    };
    // The table's lambdas hold these results by reference, so both must stay alive and unchanged
    // until the loop has finished.
    LevelResult won;
    won.level = 12;
    won.stars = 1;
    won.won = true;
    LevelResult lost;
    lost.level = 12;
    const Case cases[] = {
        {"victory, next", [&](auto cb) { PublicPopWin::showVictoryWin(won, cb); }, "PopVictory",
         "btNextPoint"},
        {"victory, back", [&](auto cb) { PublicPopWin::showVictoryWin(won, cb); }, "PopVictory", "btBack"},
        {"victory, again", [&](auto cb) { PublicPopWin::showVictoryWin(won, cb); }, "PopVictory", "btAgain"},
        {"victory, back key", [&](auto cb) { PublicPopWin::showVictoryWin(won, cb); }, "PopVictory", ""},
        {"failed, again", [&](auto cb) { PublicPopWin::showFailedWin(FailedLimit, lost, cb); }, "PopFail",
         "btAgain"},
        {"failed, back", [&](auto cb) { PublicPopWin::showFailedWin(FailedNoStar, cb); }, "PopFail",
         "backInFail"},
        {"pause, back", [](auto cb) { PublicPopWin::showSettingWin(WOT_BOARD, cb); }, "PopSetting",
         "btBackInSetting"},
        {"pause, quit", [](auto cb) { PublicPopWin::showSettingWin(WOT_BOARD, cb); }, "PopSetting", "btQuit"},
        {"settings, help", [](auto cb) { PublicPopWin::showSettingWin(WOT_MAIN, cb); }, "PopSetting",
         "btHelp"},
        {"settings, back key", [](auto cb) { PublicPopWin::showSettingWin(WOT_MAIN, cb); }, "PopSetting", ""},
    };
    finishWith(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The way out of the case before may have left a start or help window open. Everything is
        // removed and openWin is emptied, so that windows() being empty inside the callback says
        // something about this case alone.
        for (BaseUI* w : windows())
            w->removeFromParent();
        PublicPopWin::setOpenWinEmpty();
        sceneChanges.clear();
        scene->setTag(WOT_BOARD);
        int done = 0;
        bool goneFirst = false, nothingYet = false;
        openAndSettle([&] {
            c.open([&] {
                // The order is recorded inside the callback, because afterwards the next window or
                // scene change is already there. Both flags start as false, so a callback that
                // never runs fails these checks as well as the count.
                ++done;
                goneFirst = window(c.layout) == nullptr;
                nothingYet = sceneChanges.empty() && windows().empty();
            });
        });
        BaseUI* win = window(c.layout);
        ASSERT_NE(win, nullptr);
        if (*c.button) {
            press(win, c.button, 1.5);
        } else {
            PublicPopWin::closePopWin();
            h.advance(0.5);
            keepHosting();
        }
        EXPECT_EQ(done, 1);
        EXPECT_TRUE(goneFirst) << "the window has gone when onDone runs";
        EXPECT_TRUE(nothingYet) << "and what it leads to comes after";
        // Waits on after the way out has finished, so that a second, delayed call of onDone would
        // still be counted.
        h.advance(2.0);
        EXPECT_EQ(done, 1) << "once";
    }
}

// The failed window tells how far the player got on the level's own goal, against its target,
// and says "So close" only from 85 % of the way. Shipped levels, one per goal kind, with the board
// left as a lost game would leave it.
TEST_F(LevelEndTest, FailedShowsTheGoalReachedAgainstItsTarget) {
    struct Case {
        const char* name;
        int level;
        std::function<void(MapBoard&)> play; // what the player reached
        std::string goal, score;
        bool close;
    };
    // Breaks all but `left` of the board's shells.
    auto shellsLeft = [](int left) {
        return [left](MapBoard& b) {
            int keep = left;
            for (MapGrid* g : b.getGrids())
                if (g->isExist && g->shellCnt > 0 && keep-- <= 0) g->shellCnt = 0;
        };
    };
    const Case cases[] = {
        // The fault seen: 10,740 of 59,000 points was called close.
        {"score far", 10, [](MapBoard& b) { BoardAccess::score(&b) = 2500; }, "Score 2,500 of 10,000", "",
         false},
        {"score close", 10, [](MapBoard& b) { BoardAccess::score(&b) = 9000; }, "Score 9,000 of 10,000", "",
         true},
        {"shells", 12, shellsLeft(1), "", "Score 0", true},
        {"pieces", 11,
         [](MapBoard& b) {
             // needClearCnt holds what is still to be cleared. 2 of 40 leaves 38 open, so with 18
             // in this entry the other entries hold 20, which shows that the window adds the kinds
             // up.
             BoardAccess::needClearCnt(&b)[0] = 18;
             BoardAccess::score(&b) = 1234;
         },
         "Pieces cleared: 2 of 40", "Score 1,234", false},
        {"drop-outs", 13, [](MapBoard& b) { BoardAccess::needClearCnt(&b)[0] = 1; }, "Brought out: 1 of 2",
         "Score 0", false},
        {"walkers", 29, [](MapBoard& b) { BoardAccess::targetValue(&b) = 1; }, "Walkers home: 1 of 2",
         "Score 0", false},
        // Goal met, no star: the score against the one-star score is what fell short.
        {"no star", 12,
         [&](MapBoard& b) {
             shellsLeft(0)(b);
             // One point below the first star score is as near as a player can come without a
             // star, so this case must read as close even though the goal itself is met.
             BoardAccess::score(&b) = b.getStarScore()[0] - 1;
         },
         "Goal reached!", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The map is chosen before the board is created, since getSysMap is asked for the current
        // level right after it.
        Global::setCurrMapId(c.level);
        board = MapBoard::create(Global::getSysMap());
        ASSERT_NE(board.get(), nullptr);
        c.play(*board);
        // Guards the table: apart from the no star case, a case whose goal is already done would
        // not be a lost game.
        ASSERT_FALSE(board->isTargetDone() && std::string(c.name) != "no star");
        scene->setTag(WOT_BOARD);
        openAndSettle([] { PublicPopWin::showFailedWin(FailedLimit); });
        BaseUI* win = window(FailedPopWin::kLayout);
        ASSERT_NE(win, nullptr);
        // A missing label, or one that is not a text, gives a readable word in the failure message
        // instead of a null pointer being followed.
        auto text = [win](const char* name) {
            auto* t = dynamic_cast<engine::ui::Text*>(win->getWidgetByName(name));
            return t ? t->getString() : std::string("(missing)");
        };
        std::string goal = c.goal, score = c.score;
        if (std::string(c.name) == "shells") {
            int cells = 0;
            // Shelled cells are counted from the level's data, because the board has already had
            // its shells broken by play.
            for (int i = 0; i < 81; ++i) {
                engine::RefPtr<SysMapGrid> g(Global::getSysMap()->getGrid(i));
                cells += g->isExist && g->shellCnt > 0;
            }
            // One shell left must count as close, which needs enough cells: 7 of 8 is 87.5 %,
            // above the 85 % mark, while 5 of 6 would be 83.3 % and below it.
            ASSERT_GT(cells, 7);
            goal = "Shells broken: " + std::to_string(cells - 1) + " of " + std::to_string(cells);
        }
        if (std::string(c.name) == "no star") {
            // Star scores are retuned from time to time: 1 below whatever it is, in groups of three.
            auto grouped = [](unsigned n) {
                std::string d = std::to_string(n);
                // Commas go in from the right, so the places further left keep their index.
                // 1234567 gets one at 4 and then one at 1, giving 1,234,567; 999 starts at 0 and
                // gets none.
                for (int i = int(d.size()) - 3; i > 0; i -= 3)
                    d.insert(size_t(i), ",");
                return d;
            };
            score = "Score " + grouped(board->getScore()) + " of " + grouped(board->getStarScore()[0]) +
                    " for a star";
        }
        EXPECT_EQ(text("labelFailGoal"), goal);
        EXPECT_EQ(text("labelFailScore"), score);
        // rfind with position 0 only matches at the very start, so this asks whether the text
        // begins with the words, and expects that to agree with the case.
        EXPECT_EQ(text("labelFailWord").rfind("So close", 0) == 0, c.close) << text("labelFailWord");
        // The window is removed without being closed by a button, so openWin has to be cleared by
        // hand. Otherwise it would still name the removed window when the next case opens its own.
        for (BaseUI* w : windows())
            w->removeFromParent();
        PublicPopWin::openWin = nullptr;
        board = nullptr;
    }
}

} // namespace

// What the target window adds to its goal slots (counts, the walkers' home) stays clear of the
// goal words under them: one text to read, not two on top of each other.
TEST_F(LevelEndTest, TargetWindowKeepsItsSlotsClearOfTheGoalWords) {
    // Takes two opposite corners into world space and sorts them, so a node that is mirrored by
    // its scale still gives a proper box. Corners at x 200 and 150 become an origin of 150 and a
    // width of 50.
    auto worldBox = [](engine::Node* n) {
        const engine::Vec2 a = n->convertToWorldSpace(engine::Vec2(0, 0));
        const engine::Vec2 b =
            n->convertToWorldSpace(engine::Vec2(n->getContentSize().width, n->getContentSize().height));
        return engine::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
    };
    for (int level : {3, 7, 27}) { // shells, two pieces, walkers
        SCOPED_TRACE("level " + std::to_string(level));
        Global::setCurrMapId(level);
        engine::RefPtr<TargetPopWin> target = TargetPopWin::create(MapLimitMove);
        host->addChild(target.get(), 99);
        // One second is after the 0.6 s drop-in and before the window leaves at 1.6 s, so the
        // boxes are measured while it rests.
        h.advance(1.0);
        engine::Node* words = target->getWidgetByName("popTarget")->getChildByName("labelGoalWords");
        ASSERT_NE(words, nullptr);
        const engine::Rect said = worldBox(words);
        int added = 0;
        for (int slot = 1; slot <= 3; ++slot) {
            engine::ui::Widget* w = target->getWidgetByName("ImgTarget_" + std::to_string(slot));
            if (!w || !w->isVisible()) continue;
            for (engine::Node* part : w->getChildren()) {
                // Widgets are passed over and only visible plain nodes are measured, as these are
                // the pictures and counts that the window adds to its slots.
                if (dynamic_cast<engine::ui::Widget*>(part) || !part->isVisible()) continue;
                ++added;
                EXPECT_FALSE(worldBox(part).intersectsRect(said))
                    << "a picture of slot " << slot << " over the words";
            }
        }
        // Without this the level could pass with nothing measured at all, since the overlap check
        // runs only for parts that were found.
        if (level == 27) {
            EXPECT_GT(added, 0) << "the walkers' home stands beside their slot";
        }
        // Taken away before its automatic close, so the next level's window is alone on the host.
        target->removeFromParent();
    }
}
