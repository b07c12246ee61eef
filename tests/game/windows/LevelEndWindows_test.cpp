// The windows around a level: the target window, victory (stars, the gold paid once, the three
// ways on) and failed (again, back), through the real window manager over a level scene.
#include <filesystem>

#include "WindowsFixture.h"
#include "board/MapBoard.h"
#include "data/SysMap.h"
#include "engine/ui/Widgets.h"
#include "windows/FailedPopWin.h"
#include "windows/TargetPopWin.h"
#include "windows/VictoryPopWin.h"

namespace {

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
        board->score = stars == 0 ? 0 : board->starScore[stars - 1];
        ASSERT_EQ(board->getStar(), stars);
    }
};

TEST_F(LevelEndTest, TargetWindowStartsPlayOnceByItselfOrOnATap) {
    engine::RefPtr<TargetPopWin> target = TargetPopWin::create(MapLimitMove);
    host->addChild(target.get(), 99);
    host->isShowingTarget = true;
    EXPECT_EQ(openEvents, 0) << "the level scene adds it itself, unannounced";
    EXPECT_EQ(PublicPopWin::openWin, nullptr);
    h.advance(1.75);
    EXPECT_TRUE(host->isShowingTarget) << "0.6 s in, 1 s rest, 0.2 s out";
    h.advance(0.1);
    EXPECT_FALSE(host->isShowingTarget);
    EXPECT_EQ(target->getParent(), nullptr);
    EXPECT_EQ(closeEvents, 1);

    // A tap during the drop-in: play starts 0.2 s after it, once.
    target = TargetPopWin::create(MapLimitMove);
    host->addChild(target.get(), 99);
    host->isShowingTarget = true;
    h.advance(0.2);
    h.tap(engine::Vec2(320, 100)); // anywhere on the window
    h.advance(0.15);
    EXPECT_TRUE(host->isShowingTarget);
    h.advance(0.1);
    EXPECT_FALSE(host->isShowingTarget);
    EXPECT_TRUE(target->isClosed());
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
        const int gold = user->getGold();
        const int award = board->getAwardGold();
        openAndSettle([] { PublicPopWin::showVictoryWin(); });
        BaseUI* win = window(VictoryPopWin::kLayout);
        ASSERT_NE(win, nullptr);
        EXPECT_TRUE(std::filesystem::exists(h.dataDir() + "user.xml")) << "saved first";
        for (int i = 1; i <= 3; ++i)
            EXPECT_EQ(win->getWidgetByName("imgStar" + std::to_string(i))->isBright(), i > stars) << i;
        EXPECT_EQ(win->getValue("aLabelScore"), std::to_string(board->score));
        EXPECT_EQ(win->getValue("ALabelGoldCnt"), std::to_string(award));
        EXPECT_EQ(win->getValue("aLabelCheckCnt"), "12");
        EXPECT_EQ(user->getGold(), gold + award);
        press(win, "btBack");
        EXPECT_EQ(user->getGold(), gold + award) << "leaving pays nothing more";
        EXPECT_TRUE(Global::is_GetNewAnimal);
        EXPECT_FALSE(Global::is_EnterNextPoint);
        EXPECT_EQ(sceneChanges, std::vector<int>{WOT_MAIN});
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
    Global::is_EnterNextPoint = false;
    scene->setTag(WOT_BOARD); // back in a level
    openAndSettle([] { PublicPopWin::showVictoryWin(); });
    press(window(VictoryPopWin::kLayout), "btAgain");
    EXPECT_TRUE(sceneChanges.empty());
    EXPECT_EQ(openLayouts(), std::vector<std::string>{"PopStartGame"});
    EXPECT_EQ(PublicPopWin::openWin, window("PopStartGame"));
    h.advance(0.5);
    press(window("PopStartGame"), "btbackInStart");
    EXPECT_EQ(sceneChanges, std::vector<int>{WOT_MAIN}) << "back from replay lands on the map";
}

TEST_F(LevelEndTest, VictoryWithoutAScreenIsOnlyRecorded) {
    finishWith(1);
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
        scene->setTag(WOT_BOARD);
        openAndSettle([type] { PublicPopWin::showFailedWin(type); });
        BaseUI* win = window(FailedPopWin::kLayout);
        ASSERT_NE(win, nullptr);
        EXPECT_EQ(win->getValue("aLabelCheckCnt_0"), "12");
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
    h.tapNode(win->getWidgetByName("backInFail"));
    h.advance(0.15);
    EXPECT_TRUE(sceneChanges.empty());
    h.advance(0.1);
    EXPECT_EQ(sceneChanges, std::vector<int>{WOT_MAIN}) << "0.2 s after the release";
}

} // namespace
