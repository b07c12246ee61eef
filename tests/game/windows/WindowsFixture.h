// Shared by the window tests: a headless harness on the shipped assets (plus the test layouts of
// data/), a running scene with a level-scene layer as the windows' host, scene factories that
// record every scene change, counts of the window events, the sounds played, and helpers to
// find the open windows and press their buttons.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Comfort.h"
#include "app/GameEvent.h"
#include "app/Global.h"
#include "app/SoundMgr.h"
#include "app/WallClock.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Scene.h"
#include "engine/testing/Harness.h"
#include "engine/ui/Widget.h"
#include "level/BoardView.h"
#include "map/MainView.h"
#include "player/UserData.h"
#include "windows/BaseUI.h"
#include "windows/PublicPopWin.h"

struct WindowsFixture : ::testing::Test {
    engine::testing::Harness h{engine::testing::HarnessOptions{{640, 1136}, MERRYDEN_SOURCE_ASSETS, ""}};
    engine::Scene* scene = nullptr;
    BoardView* host = nullptr;
    engine::RefPtr<BoardView> keepHost; // scene changes must not take it away mid-test
    int openEvents = 0, closeEvents = 0;
    std::vector<int> sceneChanges; // targets of Global::changeScene, in order

    void SetUp() override {
        engine::FileUtils::getInstance()->addSearchPath(
            std::string(MERRYDEN_SOURCE_ASSETS) + "/../tests/game/windows/data/", true);
        UserData::destroyInstance();
        MainView::registerWindows(); // the map's windows, as the application registers them
        scene = engine::Scene::create();
        scene->setTag(WOT_MAIN);
        host = BoardView::create(1);
        ASSERT_NE(host, nullptr);
        keepHost = host;
        scene->addChild(host);
        engine::Director::getInstance()->runWithScene(scene);
        // The level opened with its target window and spent a heart: start from a calm host and
        // a fresh player record.
        for (BaseUI* w : windows())
            w->removeFromParent();
        host->isShowingTarget = false;
        UserData::destroyInstance();
        Global::boardView = host;
        Global::mainView = nullptr;
        Global::setCurrMapId(1);
        Global::is_EnterNextPoint = false;
        for (WinOriginType target : {WOT_MAIN, WOT_BOARD})
            Global::setSceneFactory(target, [this, target] {
                // The new screen takes the host along, so windows opened afterwards still show.
                sceneChanges.push_back(target);
                engine::Scene* next = engine::Scene::create();
                next->setTag(target);
                host->removeFromParentAndCleanup(false);
                next->addChild(host);
                scene = next;
                return next;
            });
        GameEvent::addEventListener(scene, GameEventName::OpenWinEvent,
                                    [this](engine::EventCustom*) { ++openEvents; });
        GameEvent::addEventListener(scene, GameEventName::CloseWinEvent,
                                    [this](engine::EventCustom*) { ++closeEvents; });
        PublicPopWin::openWin = nullptr;
        PublicPopWin::clearRequests();
        SoundMgr::getInstance()->isMusicOn = true;
        SoundMgr::getInstance()->isSoundOn = true;
        Comfort::reset();
    }
    void TearDown() override {
        Comfort::reset();
        GameEvent::removeEventListener(scene, GameEventName::OpenWinEvent);
        GameEvent::removeEventListener(scene, GameEventName::CloseWinEvent);
        Global::setSceneFactory(WOT_MAIN, nullptr);
        Global::setSceneFactory(WOT_BOARD, nullptr);
        PublicPopWin::openWin = nullptr;
        PublicPopWin::clearRequests();
        Global::boardView = nullptr;
        Global::mainView = nullptr;
        Global::is_EnterNextPoint = false;
        Global::is_GetNewAnimal = false;
        UserData::destroyInstance();
    }

    /// How many times the sound's first file was started.
    int played(SoundType type) {
        const std::string file = SoundMgr::filesFor(type).at(0);
        const auto effects = h.audio().playedEffects();
        return int(std::count(effects.begin(), effects.end(), file));
    }

    /// The windows on the host, oldest first.
    std::vector<BaseUI*> windows() const {
        std::vector<BaseUI*> out;
        for (engine::Node* child : host->getChildren())
            if (auto* w = dynamic_cast<BaseUI*>(child)) out.push_back(w);
        return out;
    }
    /// The newest window on the host with that layout, or null.
    BaseUI* window(const std::string& layout) const {
        auto all = windows();
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if ((*it)->getLayoutName() == layout) return *it;
        return nullptr;
    }
    std::vector<std::string> openLayouts() const {
        std::vector<std::string> out;
        for (BaseUI* w : windows())
            out.push_back(w->getLayoutName());
        return out;
    }

    /// Taps a window's widget at its centre and lets `after` seconds pass (the slide-out is 0.2 s).
    void press(BaseUI* w, const std::string& name, double after = 0.25) {
        ASSERT_NE(w, nullptr);
        engine::ui::Widget* widget = w->getWidgetByName(name);
        ASSERT_NE(widget, nullptr) << name;
        ASSERT_TRUE(widget->isVisibleInTree()) << name << " is hidden";
        ASSERT_TRUE(h.tapNode(widget)) << name;
        h.advance(after);
        keepHosting();
    }
    /// A scene change clears the level scene's pointer; the host stands in for the new screen.
    void keepHosting() {
        if (!Global::boardView && !Global::mainView) Global::boardView = host;
    }
    /// Opens through `open`, then waits out the slide-in.
    template <class F> void openAndSettle(F open) {
        keepHosting();
        open();
        h.advance(0.7);
    }

    /// The statistics lines written so far ("a b c d", without the time).
    std::vector<std::string> stats() const {
        std::vector<std::string> out;
        std::ifstream in(h.dataDir() + "stats.log");
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream words(line);
            std::string a, b, c, d;
            words >> a >> b >> c >> d;
            out.push_back(a + " " + b + " " + c + " " + d);
        }
        return out;
    }
};
