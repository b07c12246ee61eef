// The loading scene in virtual time on an assets folder made by the test: the logo phase, the
// sheets under the bar, the enter button and its touch rule, the back key from phase 2 on, and
// files that are missing or broken.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>

#include "TestAssets.h"
#include "app/Global.h"
#include "app/JniUtil.h"
#include "app/Loading.h"
#include "app/WallClock.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/GLView.h"
#include "engine/Log.h"
#include "engine/ProgressTimer.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"
#include "engine/testing/Harness.h"
#include "player/UserData.h"

namespace {

using engine::Vec2;

std::vector<std::string> g_log;
void captureLog(const char* line) {
    g_log.emplace_back(line);
}
bool logHas(const std::string& a) {
    return std::any_of(g_log.begin(), g_log.end(),
                       [&](const std::string& l) { return l.find(a) != std::string::npos; });
}

const Vec2 kButton(320, 205);

// Every file the scene reads; each sheet holds one frame named after its list.
void writeLoadingAssets(const TestAssets& a) {
    a.image("UItex/Loading/logo.png", 32, 32);
    a.image("UItex/Loading/logo.jpg", 32, 32);
    a.image("UItex/Loading/loadbg.jpg", 64, 114);
    a.image("UItex/Loading/sliderTrack.png", 400, 20);
    a.image("UItex/Loading/sliderProgress.png", 400, 20);
    a.image("UItex/Loading/entergame.png", 200, 80);
    for (const Loading::Sheet& s : Loading::kSheets) {
        if (std::string(s.plist) == "0")
            a.image(s.image, 16, 16);
        else
            a.sheet(std::string(s.plist) + ".plist", s.image, {std::string(s.plist) + "_f.png"});
    }
}

class LoadingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        g_log.clear();
        engine::setLogSink(captureLog);
        WallClock::setFixed(1700000000);
        Global::lastPressReturnTime = Global::kNoPressYet;
        Global::setSceneFactory(WOT_MAIN, [this] {
            ++mapOpened;
            return engine::Scene::create();
        });
        JniUtil::setQuitDialogHandler([this](std::function<void(bool)>) { ++dialogs; });
    }
    void TearDown() override {
        h.reset();
        Global::setSceneFactory(WOT_MAIN, nullptr);
        JniUtil::setQuitDialogHandler(nullptr);
        JniUtil::onQuitAnswer(false);
        UserData::destroyInstance();
        WallClock::useSystemTime();
        engine::setLogSink(nullptr);
    }
    // Starts the scene on `assets` (the full set unless the test removed files).
    Loading* start() {
        h = std::make_unique<engine::testing::Harness>(
            engine::testing::HarnessOptions{{640, 1136}, assets.dir(), ""});
        engine::Director::getInstance()->runWithScene(Loading::scene());
        return layer();
    }
    Loading* layer() const {
        engine::Scene* s = engine::Director::getInstance()->getRunningScene();
        return s && !s->getChildren().empty() ? dynamic_cast<Loading*>(s->getChildren()[0]) : nullptr;
    }
    void pressBack() { h->pressBack(); }

    TestAssets assets;
    std::unique_ptr<engine::testing::Harness> h;
    int mapOpened = 0;
    int dialogs = 0;
};

TEST_F(LoadingTest, LogoThenSheetsThenButton) {
    writeLoadingAssets(assets);
    Loading* l = start();
    ASSERT_NE(l, nullptr);
    h->advance(1.0);
    ASSERT_NE(l->getLogo(), nullptr);
    EXPECT_GT(l->getLogo()->getOpacity(), 240) << "faded in over 1 s";
    // The three images came in long ago; the logo shows until its fade-out ends at 2.8 s
    // (frame 168), and phase 2 starts 0.01 s after that at the latest.
    h->advance(167.0 / 60 - 1.0);
    EXPECT_NE(l->getLogo(), nullptr);
    EXPECT_EQ(l->getProgressBar(), nullptr);
    h->step();
    EXPECT_EQ(l->getLogo(), nullptr);
    EXPECT_EQ(l->getTotalSheets(), Loading::kSheetCount);
    ASSERT_NE(l->getProgressBar(), nullptr);
    EXPECT_EQ(l->getProgressBar()->getPercentage(), 0);
    EXPECT_EQ(l->getProgressBar()->getMidpoint(), Vec2(0, 1));
    EXPECT_EQ(l->getProgressBar()->getBarChangeRate(), Vec2(1, 0));
    EXPECT_EQ(l->getProgressBar()->getPosition(), Vec2(200 + 60, 150)) << "half the track's width + 60";
    EXPECT_EQ(l->getEnterButton(), nullptr);
    h->step(); // the ten sheets arrive together in virtual time
    ASSERT_NE(l->getEnterButton(), nullptr) << "every sheet reported";
    EXPECT_EQ(l->getProgressBar(), nullptr) << "the bar and track go";
    EXPECT_EQ(l->getEnterButton()->getPosition(), kButton);
    for (const Loading::Sheet& s : Loading::kSheets) {
        if (std::string(s.plist) == "0") continue;
        EXPECT_NE(
            engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(std::string(s.plist) + "_f.png"),
            nullptr)
            << s.plist;
    }
    // The pulse: back-in stretch to (1.3, 1.0) over 0.3 s, then elastic back, a rest, and again.
    EXPECT_EQ(l->getEnterButton()->getNumberOfRunningActions(), 1u);
}

TEST_F(LoadingTest, BarRisesInTenPercentStepsAndTheButtonComesAtTheEnd) {
    writeLoadingAssets(assets);
    Loading* l = start();
    for (int frame = 0; frame < 600 && !l->getProgressBar(); ++frame) // 10 s: phase 2 comes at 2.8 s
        h->step();
    ASSERT_NE(l->getProgressBar(), nullptr) << "phase 2 never came";
    // The sheets were requested in this frame; their completions run next frame. Report them
    // one by one here to watch the bar.
    for (int i = 1; i <= Loading::kSheetCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(l->getEnterButton(), nullptr);
        engine::ProgressTimer* bar = l->getProgressBar();
        l->imgCallBack(nullptr, "0");
        if (i < Loading::kSheetCount) {
            EXPECT_FLOAT_EQ(bar->getPercentage(), 10.0f * i);
        }
    }
    engine::Sprite* button = l->getEnterButton();
    ASSERT_NE(button, nullptr);
    h->step(); // the real completions: more reports than requests change nothing
    EXPECT_EQ(l->getEnterButton(), button);
    EXPECT_EQ(l->getChildrenCount(), 2u) << "background and one button";
}

TEST_F(LoadingTest, OnlyATouchThatBeginsOnTheButtonEntersTheMap) {
    writeLoadingAssets(assets);
    Loading* l = start();
    h->advance(3.0);
    ASSERT_NE(l->getEnterButton(), nullptr);
    h->touchDown(Vec2(40, 600));
    h->touchUp(kButton);
    EXPECT_EQ(mapOpened, 0) << "began outside, ended on it";
    EXPECT_TRUE(h->audio().playedEffects().empty());

    h->touchDown(kButton);
    EXPECT_EQ(h->audio().playedEffects(), std::vector<std::string>{"sound/clickbtn.mp3"});
    h->touchUp(Vec2(600, 1000)); // ends wherever it ends
    EXPECT_EQ(mapOpened, 1);
    h->step();
    EXPECT_EQ(layer(), nullptr) << "the map scene replaced the loading scene";
    EXPECT_EQ(engine::TextureCache::getInstance()->getTextureForKey("UItex/Loading/loadbg.jpg"), nullptr)
        << "the loading screen's images leave the cache with it";
}

// The title is laid out on the design screen, the Play button on the middle of the visible area
// (which stays the design's middle on every shape): after a new shape it is still whole on screen
// and a tap on it enters the map.
TEST_F(LoadingTest, PlayStaysOnScreenAndTakesTheTapAfterEachNewShape) {
    writeLoadingAssets(assets);
    Loading* l = start();
    h->advance(3.0);
    ASSERT_NE(l->getEnterButton(), nullptr);
    engine::Director* d = engine::Director::getInstance();
    const engine::Size shapes[] = {{960, 540}, {1920, 1080}, {390, 844}, {540, 960}};
    for (const engine::Size& shape : shapes) {
        SCOPED_TRACE(std::to_string(int(shape.width)) + "x" + std::to_string(int(shape.height)));
        d->getOpenGLView()->setFrameSize(shape.width, shape.height);
        h->step();
        const Vec2 o = d->getVisibleOrigin();
        const engine::Size v = d->getVisibleSize();
        engine::Sprite* button = l->getEnterButton();
        const Vec2 a = button->convertToWorldSpace(Vec2::ZERO);
        const Vec2 b = button->convertToWorldSpace(
            Vec2(button->getContentSize().width, button->getContentSize().height));
        EXPECT_NEAR((a.x + b.x) / 2, o.x + v.width / 2, 0.5f);
        EXPECT_GE(std::min(a.x, b.x), o.x);
        EXPECT_LE(std::max(a.x, b.x), o.x + v.width);
        EXPECT_GE(std::min(a.y, b.y), o.y);
        EXPECT_LE(std::max(a.y, b.y), o.y + v.height);
    }
    h->tap(kButton);
    EXPECT_EQ(mapOpened, 1);
}

// The title's Play takes Enter (and a pad's A), once it shows; before that the key does nothing.
TEST_F(LoadingTest, EnterPressesPlayOnceItShows) {
    writeLoadingAssets(assets);
    Loading* l = start();
    auto* input = engine::Director::getInstance()->getEventDispatcher();
    auto enter = [&] {
        input->keyPressed(engine::KeyCode::KEY_ENTER);
        input->keyReleased(engine::KeyCode::KEY_ENTER);
    };
    h->advance(1.0);
    ASSERT_EQ(l->getEnterButton(), nullptr);
    enter();
    EXPECT_EQ(mapOpened, 0) << "no Play yet";
    h->advance(2.0);
    ASSERT_NE(l->getEnterButton(), nullptr);
    enter();
    EXPECT_EQ(mapOpened, 1);
}

// An application that has not registered a world map yet keeps the loading screen.
TEST_F(LoadingTest, TheButtonWithoutAWorldMapKeepsTheScreen) {
    writeLoadingAssets(assets);
    Global::setSceneFactory(WOT_MAIN, nullptr);
    Loading* l = start();
    h->advance(3.0);
    ASSERT_NE(l->getEnterButton(), nullptr);
    h->tap(kButton);
    h->step();
    EXPECT_EQ(layer(), l);
    EXPECT_TRUE(logHas("no world map is registered"));
}

TEST_F(LoadingTest, BackKeyWorksFromTheSheetPhaseOn) {
    writeLoadingAssets(assets);
    Loading* l = start();
    h->advance(1.0);
    pressBack();
    h->pressMenu();
    EXPECT_EQ(dialogs, 0) << "no key listener during the logo";
    h->advance(2.0);
    ASSERT_EQ(l->getLogo(), nullptr);
    pressBack();
    EXPECT_EQ(dialogs, 1) << "the loading scene asks the quit question";
    h->pressMenu();
    EXPECT_TRUE(logHas("KEY_MENU"));
    EXPECT_FALSE(std::filesystem::exists(h->dataDir() + "user.xml")) << "without saving";
}

TEST_F(LoadingTest, PreloadsTheMusicAndEffects) {
    writeLoadingAssets(assets);
    start();
    const auto& calls = h->audio().calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "preloadBackgroundMusic music/bg.mp3"), 1);
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& c) { return c.rfind("preloadEffect ", 0) == 0; }),
              22);
}

// A file that fails to load counts as loaded and is logged; the game always reaches the button.
TEST_F(LoadingTest, MissingOrBrokenFiles) {
    struct Case {
        const char* why;
        const char* file; // removed, or broken when `broken`
        bool broken;
        const char* logged; // a log line names this
    };
    const Case cases[] = {
        {"the PNG logo missing: the JPEG one shows", "UItex/Loading/logo.png", false, nullptr},
        {"a loading-screen image missing", "UItex/Loading/sliderTrack.png", false, "sliderTrack.png"},
        {"a loading-screen image that is not an image", "UItex/Loading/loadbg.jpg", true, "loadbg.jpg"},
        {"a sheet's image missing", "UItex/prop/prop.png", false, "UItex/prop/prop.png"},
        {"a sheet's frame list broken", "UItex/board/board.plist", true, "board.plist"},
        {"the last image missing", "UItex/main/map_640x568.png", false, "map_640x568.png"},
        {"the button's picture missing: an invisible button", "UItex/Loading/entergame.png", false,
         "entergame.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TestAssets fresh;
        writeLoadingAssets(fresh);
        std::filesystem::remove(fresh.dir() + c.file);
        if (c.broken) fresh.text(c.file, "not what it should be");
        g_log.clear();
        mapOpened = 0;
        h = std::make_unique<engine::testing::Harness>(
            engine::testing::HarnessOptions{{640, 1136}, fresh.dir(), ""});
        engine::Director::getInstance()->runWithScene(Loading::scene());
        Loading* l = layer();
        if (std::string(c.file).find("logo.png") != std::string::npos) {
            ASSERT_NE(l->getLogo(), nullptr);
            ASSERT_NE(l->getLogo()->getTexture(), nullptr);
            EXPECT_NE(l->getLogo()->getTexture()->getKey().find("logo.jpg"), std::string::npos);
        }
        h->advance(3.0);
        ASSERT_NE(l->getEnterButton(), nullptr);
        if (c.logged) {
            EXPECT_TRUE(logHas(c.logged));
        }
        h->touchDown(kButton);
        h->touchUp(kButton);
        EXPECT_EQ(mapOpened, 1);
        h.reset();
    }
}

TEST_F(LoadingTest, NoLogoAtAllKeepsTheTiming) {
    writeLoadingAssets(assets);
    std::filesystem::remove(assets.dir() + "UItex/Loading/logo.png");
    std::filesystem::remove(assets.dir() + "UItex/Loading/logo.jpg");
    Loading* l = start();
    h->advance(2.7);
    EXPECT_EQ(l->getProgressBar(), nullptr);
    h->advance(0.2);
    EXPECT_NE(l->getEnterButton(), nullptr);
    EXPECT_TRUE(logHas("logo"));
}

} // namespace
