// Helpers for the board tests: a level record from a 9 x 9 text picture, a headless engine with
// the board in the running scene, and readable dumps of the board for failure messages.
//
// Picture tokens, one per cell, separated by spaces:
//   .  hole              _  empty cell          ?  random colour
//   1-8  that kind (colour slots are the identity permutation in these tests)
//   T  trap (9)          W  walker (10)         V  volcano (starts empty)
// followed by any of these modifiers:
//   +N power N           >N portal to cell N    @N road direction N
//   F fill entry   X exit   s shell layer (repeat)   b block layer (repeat)   c cobweb
//   p spider       h pitch  L locked piece   S own shell   R road   E road entry   Q road exit
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/Global.h"
#include "board/BoardHost.h"
#include "board/MapBoard.h"
#include "board/Random.h"
#include "data/SysMap.h"
#include "data/SysMapGrid.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/testing/Harness.h"
#include "player/UserData.h"
#include "windows/PublicPopWin.h"

namespace boardtest {

struct Level {
    int targetType = 1;
    int targetValue = 1000000;
    int targetValue2 = 0;
    int targetValue3 = 0;
    int limitType = 1;
    int limitValue = 20;
    int weights[6] = {1, 1, 1, 1, 1, 0};
    int stars[3] = {100, 200, 300};
    int randBuff[3] = {0, 0, 0}; ///< power x 1000 + weight
    std::vector<std::string> rows;
};

/// A level of empty cells with the given rows (row number, tokens) filled in.
inline Level picture(const std::vector<std::pair<int, const char*>>& rows) {
    Level level;
    level.rows = std::vector<std::string>(9, "_ _ _ _ _ _ _ _ _");
    for (const auto& [r, row] : rows)
        level.rows[size_t(r)] = row;
    return level;
}

/// The cell word of one picture token.
inline uint32_t cellWord(const std::string& token) {
    SysMapGrid g;
    g.linkValue = SysMapGrid::kNoLink;
    size_t i = 0;
    auto number = [&] {
        int n = 0;
        while (i < token.size() && std::isdigit(static_cast<unsigned char>(token[i])))
            n = n * 10 + (token[i++] - '0');
        return n;
    };
    const char base = token.empty() ? '.' : token[i++];
    g.isExist = base != '.';
    if (base == '_') g.itemId = SysMapGrid::kItemEmpty;
    if (base == '?') g.itemId = SysMapGrid::kItemRandom;
    if (base >= '1' && base <= '8') g.itemId = base - '0';
    if (base == 'T') g.itemId = 9;
    if (base == 'W') g.itemId = 10;
    if (base == 'V') {
        g.gridType = SysMapGrid::kGridVolcano;
        g.itemId = SysMapGrid::kItemEmpty;
    }
    while (i < token.size()) {
        const char m = token[i++];
        switch (m) {
        case '+':
            g.itemBuff = number();
            break;
        case '>':
            g.linkValue = number();
            break;
        case '@':
            g.linkValue = number();
            break;
        case 'F':
            g.fillEntry = true;
            break;
        case 'X':
            g.itemExit = true;
            break;
        case 's':
            ++g.shellCnt;
            break;
        case 'b':
            ++g.blockCnt;
            break;
        case 'c':
            g.cobweb = true;
            break;
        case 'p':
            g.spider = true;
            break;
        case 'h':
            g.pitch = true;
            break;
        case 'L':
            g.itemBlock = true;
            break;
        case 'S':
            g.itemShell = true;
            break;
        case 'R':
            g.gridType = SysMapGrid::kGridRoad;
            break;
        case 'E':
            g.gridType = SysMapGrid::kGridRoadEntry;
            break;
        case 'Q':
            g.gridType = SysMapGrid::kGridRoadExit;
            break;
        default:
            ADD_FAILURE() << "unknown modifier '" << m << "' in token " << token;
        }
    }
    if (!g.isExist) return 0;
    if (g.isRoadLinked() && g.linkValue == SysMapGrid::kNoLink) g.linkValue = 0;
    return g.encode();
}

/// The level file bytes of a picture.
inline std::vector<uint8_t> levelBytes(const Level& level) {
    int32_t words[SysMap::kWordCount] = {};
    words[0] = level.targetType;
    words[1] = level.targetValue;
    words[2] = level.targetValue2;
    words[3] = level.targetValue3;
    words[4] = level.limitType;
    words[5] = level.limitValue;
    for (int k = 0; k < 6; ++k)
        words[7 + k] = level.weights[k];
    for (int k = 0; k < 3; ++k) {
        words[13 + k] = level.stars[k];
        words[16 + k] = level.randBuff[k];
    }
    EXPECT_EQ(level.rows.size(), 9u) << "a picture has nine rows";
    for (size_t r = 0; r < level.rows.size() && r < 9; ++r) {
        std::istringstream in(level.rows[r]);
        std::string token;
        int c = 0;
        while (in >> token) {
            if (c < 9) words[SysMap::kHeaderWords + r * 9 + size_t(c)] = int32_t(cellWord(token));
            ++c;
        }
        EXPECT_EQ(c, 9) << "row " << r << " needs nine tokens: " << level.rows[r];
    }
    std::vector<uint8_t> bytes(SysMap::kFileBytes);
    for (int i = 0; i < SysMap::kWordCount; ++i) {
        const uint32_t u = uint32_t(words[i]);
        for (int b = 0; b < 4; ++b)
            bytes[size_t(i) * 4 + size_t(b)] = uint8_t(u >> (8 * b));
    }
    return bytes;
}

/// A level record with the identity colour permutation, so that slot n is kind n.
inline SysMap* makeLevel(const Level& level, int mapId = 1) {
    SysMap* map = SysMap::createFromData(mapId, levelBytes(level), "test level");
    if (!map) return nullptr;
    for (int k = 0; k < 6; ++k)
        map->realItemId[k] = k + 1;
    auto target = [map](int slot, int32_t v) {
        map->needClearCnt[slot] = v % 10000;
        map->needClearItem[slot] = map->getRealItemId(v / 10000);
    };
    if (level.targetType == 3) {
        target(0, level.targetValue);
        target(1, level.targetValue2);
        target(2, level.targetValue3);
    } else if (level.targetType == 4) {
        target(0, level.targetValue2);
        target(1, level.targetValue3);
    }
    return map;
}

/// The swap that plays the move found by the last findNextMove(): for a line move, the mover
/// goes to the cell that completes the pair or fills the gap; for two special pieces, they swap.
inline std::pair<int, int> hintedSwap(const MapBoard* b) {
    const int a = b->getNextMove()[0], c = b->getNextMove()[1], mover = b->getNextMove()[2];
    if (mover < 0) return {a, c};
    const int step = c - a;
    std::vector<int> completions;
    if (step == 2 || step == 18)
        completions = {(a + c) / 2};
    else
        completions = {c + step, a - step};
    for (int target : completions)
        if (target >= 0 && target < 81 && MapBoard::isNearBy(mover, target)) return {mover, target};
    return {-1, -1};
}

/// The kinds of the board as a 9 x 9 picture ('.' hole, '_' no piece at rest).
inline std::string kinds(const MapBoard* board) {
    std::string out;
    for (int i = 0; i < 81; ++i) {
        const MapGrid* g = board->getGrids()[i];
        char c = !g->isExist ? '.' : !g->item ? '_' : char('0' + (g->item->itemId % 10));
        out += c;
        out += i % 9 == 8 ? '\n' : ' ';
    }
    return out;
}

/// A host that records what the board asks of it; with `defer` its banners and shots wait
/// until the test runs their callbacks, as real animations would.
class RecordingView : public BoardHost {
  public:
    void updateScore(const engine::Vec2&, int total) override { lastScore = total; }
    void updateMapLimitValue() override { ++limitUpdates; }
    void playComboAction(int combo) override { combos.push_back(combo); }
    void playBonusTimeAction(const std::function<void()>& cb) override { run(cb); }
    void bonusAction(const std::function<void()>& cb, const engine::Vec2& point) override {
        shots.push_back(point);
        run(cb);
    }
    void showShuffleTip(const std::function<void()>& cb) override {
        PublicPopWin::showTip(TipShuffle, cb); // recorded; with no screen it runs at once
    }
    void afterUseProps() override { ++afterUsePropsCnt; }
    void onBoardUnplayable() override { ++unplayableCnt; }
    /// As the level scene: a won result into the player record, then the window (only recorded).
    void onLevelEnd(const LevelResult& result, bool goalReached) override {
        results.push_back(result);
        if (!result.won) {
            PublicPopWin::showFailedWin(goalReached ? FailedNoStar : FailedLimit);
            return;
        }
        UserData::getInstance()->applyLevelResult(result);
        PublicPopWin::showVictoryWin(result);
    }
    /// Runs the oldest waiting callback; false when none waits.
    bool runNext() {
        if (pending.empty()) return false;
        auto cb = pending.front();
        pending.erase(pending.begin());
        cb();
        return true;
    }

    bool defer = false;
    std::vector<std::function<void()>> pending;
    std::vector<engine::Vec2> shots;
    std::vector<int> combos;
    std::vector<LevelResult> results;
    int lastScore = 0, limitUpdates = 0, afterUsePropsCnt = 0, unplayableCnt = 0;

  private:
    void run(const std::function<void()>& cb) {
        if (defer)
            pending.push_back(cb);
        else if (cb)
            cb();
    }
};

/// A headless engine with one scene, the board built from a picture and added to it.
class BoardHarness {
  public:
    explicit BoardHarness(unsigned long seed = 1, bool drawing = false) : engine(options()) {
        MapBoard::setDrawingEnabled(drawing);
        seedGameRandom(seed);
        UserData::destroyInstance();
        PublicPopWin::clearRequests();
        scene = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene);
        engine::Director::getInstance()->applyPendingScene();
    }
    ~BoardHarness() {
        board = nullptr;
        scene = nullptr;
        engine::Director::getInstance()->reset();
        UserData::destroyInstance();
        MapBoard::setDrawingEnabled(true);
    }

    /// Builds the board (and starts its loop unless told not to).
    MapBoard* build(const Level& level, bool start = true, int mapId = 1) {
        engine::RefPtr<SysMap> map(makeLevel(level, mapId));
        if (!map) return nullptr;
        board = MapBoard::create(map.get());
        board->setHost(view.get());
        scene->addChild(board);
        if (start) board->start();
        return board;
    }
    /// Gives the board (this one and those built later) a recording host and returns it.
    RecordingView* attachView() {
        view = std::make_unique<RecordingView>();
        if (board) board->setHost(view.get());
        return view.get();
    }
    void advance(double seconds) { engine.advance(seconds); }
    void step() { engine.step(); }
    /// Runs until the board rests (at most `limit` seconds); false when it never did.
    bool settle(double limit = 120) {
        for (double t = 0; t < limit; t += engine::testing::Harness::FRAME) {
            engine.step();
            if (board->isAtRest()) return true;
        }
        return false;
    }
    /// Runs frame by frame checking the invariants after each; "" or the first violation.
    std::string advanceChecked(double seconds) {
        for (double t = 0; t < seconds; t += engine::testing::Harness::FRAME) {
            engine.step();
            std::string problem = board->checkInvariants();
            if (!problem.empty()) return problem;
        }
        return "";
    }
    engine::Vec2 centre(int index) const {
        return board->getGridLayer()->convertToWorldSpace(MapGrid::positionOf(index));
    }
    /// A drag from the centre of a cell one cell's width towards d.
    void drag(int index, MoveDirection d) {
        engine::Vec2 to = centre(index);
        switch (d) {
        case DirUp:
            to.y += 70;
            break;
        case DirDown:
            to.y -= 70;
            break;
        case DirLeft:
            to.x -= 70;
            break;
        default:
            to.x += 70;
            break;
        }
        engine.drag(centre(index), to);
    }
    void tap(int index) { engine.tap(centre(index)); }
    int kindAt(int index) const {
        const MapGrid* g = board->getGrids()[index];
        return g->item ? g->item->itemId : 0;
    }
    int buffAt(int index) const {
        const MapGrid* g = board->getGrids()[index];
        return g->item ? g->item->buff : -1;
    }

    static engine::testing::HarnessOptions options() {
        engine::testing::HarnessOptions o;
        o.assetsDir = MERRYDEN_SOURCE_ASSETS;
        return o;
    }

    engine::testing::Harness engine;
    /// Outlives the board, which points at it. Every board gets one: the end of a level and the
    /// shuffle notice reach the player record and the window manager's record through it.
    std::unique_ptr<RecordingView> view = std::make_unique<RecordingView>();
    engine::RefPtr<engine::Scene> scene;
    engine::RefPtr<MapBoard> board;
};

} // namespace boardtest
