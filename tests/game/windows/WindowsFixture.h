// Shared by the window tests: a headless harness on the shipped assets (plus the test layouts of
// data/), a running scene, counts of the window events, and the sounds played.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/GameEvent.h"
#include "app/Global.h"
#include "app/SoundMgr.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Scene.h"
#include "engine/testing/Harness.h"
#include "windows/BaseUI.h"
#include "windows/PublicPopWin.h"

struct WindowsFixture : ::testing::Test {
    engine::testing::Harness h{engine::testing::HarnessOptions{{640, 1136}, MERRYDEN_SOURCE_ASSETS, ""}};
    engine::Scene* scene = nullptr;
    int openEvents = 0, closeEvents = 0;

    void SetUp() override {
        engine::FileUtils::getInstance()->addSearchPath(
            std::string(MERRYDEN_SOURCE_ASSETS) + "/../tests/game/windows/data/", true);
        scene = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene);
        GameEvent::addEventListener(scene, GameEventName::OpenWinEvent,
                                    [this](engine::EventCustom*) { ++openEvents; });
        GameEvent::addEventListener(scene, GameEventName::CloseWinEvent,
                                    [this](engine::EventCustom*) { ++closeEvents; });
        PublicPopWin::openWin = nullptr;
        PublicPopWin::clearRequests();
        SoundMgr::getInstance()->isMusicOn = true;
        SoundMgr::getInstance()->isSoundOn = true;
    }
    void TearDown() override {
        GameEvent::removeEventListener(scene, GameEventName::OpenWinEvent);
        GameEvent::removeEventListener(scene, GameEventName::CloseWinEvent);
        PublicPopWin::openWin = nullptr;
        PublicPopWin::clearRequests();
        Global::boardView = nullptr;
        Global::mainView = nullptr;
    }

    /// How many times the sound's first file was started.
    int played(SoundType type) {
        const std::string file = SoundMgr::filesFor(type).at(0);
        const auto effects = h.audio().playedEffects();
        return int(std::count(effects.begin(), effects.end(), file));
    }
};
