// Shared by the level-scene tests: a headless engine with the shipped assets, levels of the
// test's own written as level files in a folder searched first, and the real level scene run
// through Global::changeScene as a player's start would.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../board/BoardTestUtil.h"
#include "app/GameEvent.h"
#include "app/Global.h"
#include "board/MapBoard.h"
#include "board/Random.h"
#include "data/SysMap.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Scene.h"
#include "engine/testing/Harness.h"
#include "level/BoardView.h"
#include "player/UserData.h"
#include "windows/BaseUI.h"
#include "windows/PublicPopWin.h"

namespace leveltest {

namespace fs = std::filesystem;

class LevelTest : public ::testing::Test {
  protected:
    /// Longest wait for the board to start after the level opens (target window, countdown).
    static constexpr double kStartBound = 6;

    void SetUp() override {
        levels = fs::path(h.dataDir()) / "levels";
        fs::create_directories(levels / "data");
        auto* files = engine::FileUtils::getInstance();
        std::vector<std::string> paths = files->getSearchPaths();
        paths.insert(paths.begin(), levels.string() + "/");
        files->setSearchPaths(paths);
        forgetLevels();
        UserData::destroyInstance();
        PublicPopWin::clearRequests();
        PublicPopWin::openWin = nullptr;
        seedGameRandom(7);
        MapBoard::setDrawingEnabled(true);
        Global::setSceneFactory(WOT_BOARD, [] { return BoardView::scene(Global::currMapId); });
        Global::setSceneFactory(WOT_MAIN, [this] {
            ++mapScenes;
            return engine::Scene::create();
        });
        engine::Director::getInstance()->runWithScene(engine::Scene::create());
        h.step();
    }
    void TearDown() override {
        engine::Director::getInstance()->reset();
        Global::boardView = nullptr;
        Global::setSceneFactory(WOT_BOARD, nullptr);
        Global::setSceneFactory(WOT_MAIN, nullptr);
        forgetLevels();
        UserData::destroyInstance();
    }

    /// The level cache outlives scenes; levels written by a test must be read afresh.
    static void forgetLevels() {
        for (SysMap* map : Global::sysMapDefineList)
            map->release();
        Global::sysMapDefineList.clear();
    }

    /// Writes a picture as the level file of `mapId` (searched before the shipped ones).
    void writeLevel(int mapId, const boardtest::Level& level) {
        const std::vector<uint8_t> bytes = boardtest::levelBytes(level);
        std::ofstream(levels / "data" / ("map_" + std::to_string(mapId) + ".dat"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    /// Opens the level scene of `mapId` as the start window's button does; null when none came.
    BoardView* open(int mapId) {
        Global::setCurrMapId(mapId);
        Global::changeScene(WOT_BOARD);
        h.step();
        return Global::boardView;
    }
    /// Reads the new-thing card a first level of a kind shows: presses its button until it has
    /// gone. False when a window is still open after that.
    bool readCards() {
        h.advance(0.7); // the card's slide-in
        for (int i = 0; i < 40 && PublicPopWin::openWin; ++i) {
            h.advance(0.1);
            if (auto* card = dynamic_cast<BaseUI*>(PublicPopWin::openWin)) card->pressDefaultButton();
        }
        h.advance(0.25);
        return PublicPopWin::openWin == nullptr;
    }
    /// Runs until the board's loop runs (its first tick), at most kStartBound seconds.
    bool waitForPlay() {
        for (double t = 0; t < kStartBound; t += engine::testing::Harness::FRAME) {
            MapBoard* b = board();
            if (b && b->getTickCnt() > 0) return true;
            h.step();
        }
        return false;
    }
    /// Runs until the board rests, at most `bound` seconds.
    bool settle(double bound = 30) {
        for (double t = 0; t < bound; t += engine::testing::Harness::FRAME) {
            h.step();
            if (board() && board()->isAtRest()) return true;
        }
        return false;
    }
    MapBoard* board() const { return Global::boardView ? Global::boardView->getBoard() : nullptr; }
    BoardView* view() const { return Global::boardView; }

    engine::Vec2 centre(int cell) const {
        return board()->getGridLayer()->convertToWorldSpace(MapGrid::positionOf(cell));
    }
    /// A player's drag from a cell one cell towards d (in the board's own scale).
    void drag(int cell, MoveDirection d) {
        engine::Vec2 step;
        if (d == DirUp) step = {0, MapGrid::kSize};
        if (d == DirDown) step = {0, -MapGrid::kSize};
        if (d == DirLeft) step = {-MapGrid::kSize, 0};
        if (d == DirRight) step = {MapGrid::kSize, 0};
        const engine::Vec2 to =
            board()->getGridLayer()->convertToWorldSpace(MapGrid::positionOf(cell) + step);
        h.drag(centre(cell), to);
    }

    engine::testing::Harness h{engine::testing::HarnessOptions{{640, 1136}, MERRYDEN_SOURCE_ASSETS, ""}};
    fs::path levels;
    int mapScenes = 0;
};

} // namespace leveltest
