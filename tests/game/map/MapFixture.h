// Shared by the world-map tests: a headless harness on the shipped assets, a player record made
// by the test (levels passed with their stars, the snapshot the map draws from), a fixed wall
// clock, and the map scene built the way the game switches to it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/GameEvent.h"
#include "app/Global.h"
#include "app/WallClock.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/testing/Harness.h"
#include "engine/ui/Widgets.h"
#include "map/CheckPoint.h"
#include "map/MainView.h"
#include "player/UserData.h"
#include "windows/PublicPopWin.h"

struct MapFixture : ::testing::Test {
    static constexpr int64_t kNow = 1'800'000'000;

    engine::testing::Harness h{engine::testing::HarnessOptions{{640, 1136}, MERRYDEN_SOURCE_ASSETS, ""}};

    void SetUp() override {
        WallClock::setFixed(kNow);
        UserData::destroyInstance();
        user()->loadData();
        Global::currMapId = 1;
        Global::is_GetNewAnimal = false;
        Global::is_EnterNextPoint = false;
        Global::mainView = nullptr;
        Global::boardView = nullptr;
        Global::lastPressReturnTime = Global::kNoPressYet;
        PublicPopWin::openWin = nullptr;
        PublicPopWin::clearRequests();
    }
    void TearDown() override {
        engine::Director::getInstance()->reset();
        Global::mainView = nullptr;
        PublicPopWin::openWin = nullptr;
        PublicPopWin::clearRequests();
        UserData::destroyInstance();
        WallClock::useSystemTime();
    }

    static UserData* user() { return UserData::getInstance(); }

    /// Levels 1..n passed with `stars` each, and the map's snapshot taken.
    static void passLevels(int n, int stars = 3) {
        for (int id = 1; id <= n; ++id)
            user()->setMapStar(id, stars);
        user()->setOldMapStar();
    }
    /// Coming back from level id won with `stars`, as the victory window leaves it.
    static void wonLevel(int id, int stars, bool next) {
        user()->setMapStar(id, stars);
        Global::currMapId = id;
        Global::is_GetNewAnimal = true;
        Global::is_EnterNextPoint = next;
    }

    /// Builds the map scene and runs it; one frame passes so it is entered.
    MainView* showMap() {
        engine::Scene* scene = MainView::scene();
        EXPECT_NE(scene, nullptr);
        if (!scene) return nullptr;
        engine::Director::getInstance()->runWithScene(scene);
        h.step();
        return Global::mainView;
    }

    static const std::vector<std::string>& requests() { return PublicPopWin::getRequests(); }
    /// Takes the windows the map opened off it (they cover the map and take its touches).
    static void closeWindows(MainView* map) {
        for (engine::Node* child : std::vector<engine::Node*>(map->getChildren()))
            if (child->getLocalZOrder() == PublicPopWin::kWindowZOrder) child->removeFromParent();
        PublicPopWin::openWin = nullptr;
    }
    static bool asked(const std::string& what) {
        const auto& r = requests();
        return std::find(r.begin(), r.end(), what) != r.end();
    }
};
