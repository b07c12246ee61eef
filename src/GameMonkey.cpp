/*
 * Gives the random-play driver its aim points and judges the game after each step. `targets()`
 * walks the running scene for pressable widgets and adds the board's cells. A `Checker` diverts
 * the engine log into the shared `g_errors` list while it lives, and `check()` compares the player
 * record with the stars kept from the previous call. `checkSaveLoads()` replaces the `UserData`
 * singleton, so it belongs after the game has saved and ended.
 */
#include "GameMonkey.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "app/Global.h"
#include "app/ScriptCommands.h"
#include "board/MapBoard.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/ui/Widget.h"
#include "level/BoardView.h"
#include "player/UserData.h"

namespace GameMonkey {

namespace {

// Bounds of a sound record: more than any play can reach, less than a corrupted one shows.
constexpr int kMaxHearts = 99;
constexpr int kMaxProps = 99999;
constexpr int kPropKinds = 6;
constexpr int kLevels = 90;
constexpr int kSeasonedLevels = 89;
constexpr int kSeasonedGold = 5000000;

// Log lines that mean something went wrong, whatever tag they carry.
constexpr const char* kErrorWords[] = {"error", "Error", "cannot", "failed", "broken", "invariant"};
// Null while no Checker exists, and owned by the one that does, so only one may live at a time.
std::vector<std::string>* g_errors = nullptr;

// The log sink: matching is by case-sensitive substring, so "errors" counts and "Failed" does not.
void keepErrors(const char* line) {
    std::fputs(line, stderr);
    std::fputc('\n', stderr);
    if (!g_errors) return;
    for (const char* word : kErrorWords)
        if (std::strstr(line, word)) {
            // Returning at the first match keeps a line once, even when it holds both "error" and
            // "failed".
            g_errors->push_back(line);
            return;
        }
}

// Depth-first walk. A hidden node ends it for its whole subtree, while a disabled widget is only
// left out itself and its children are still visited.
void collectButtons(engine::Node* node, std::vector<engine::Vec2>& out) {
    if (!node->isVisible()) return;
    if (auto* w = dynamic_cast<engine::ui::Widget*>(node); w && w->isTouchEnabled() && w->isEnabled()) {
        const engine::Size s = w->getContentSize();
        if (s.width > 0 && s.height > 0) {
            // The centre stands for the whole widget: one scrolled so far that its centre leaves
            // the visible area is no target, even if an edge still shows.
            const engine::Vec2 c = w->convertToWorldSpace(engine::Vec2(s.width / 2, s.height / 2));
            const engine::Vec2 o = engine::Director::getInstance()->getVisibleOrigin();
            const engine::Size v = engine::Director::getInstance()->getVisibleSize();
            // Whole-screen blockers (a window's shade) are left out: a tap on them is a tap anywhere.
            if (c.x >= o.x && c.x <= o.x + v.width && c.y >= o.y && c.y <= o.y + v.height &&
                s.width * s.height < 0.5f * v.width * v.height)
                out.push_back(c);
        }
    }
    for (engine::Node* child : node->getChildren())
        collectButtons(child, out);
}

} // namespace

engine::sdl::MonkeyTargets targets() {
    engine::sdl::MonkeyTargets t;
    if (engine::Scene* s = engine::Director::getInstance()->getRunningScene()) collectButtons(s, t.buttons);
    t.cells = ScriptCommands::boardCellCentres(t.cellStep);
    return t;
}

Checker::Checker() {
    g_errors = new std::vector<std::string>();
    engine::setLogSink(keepErrors);
}

Checker::~Checker() {
    // The sink is taken off before the list is deleted, so no log line can reach a freed list.
    engine::setLogSink(nullptr);
    delete g_errors;
    g_errors = nullptr;
}

// Returns the first problem found. A logged error is never removed from the list, so every later
// call reports it again.
std::string Checker::check() {
    if (g_errors && !g_errors->empty()) return "an error was logged: " + g_errors->front();
    UserData* u = UserData::getInstance();
    if (u->getMaxAP() < 1) return "the heart capacity is " + std::to_string(u->getMaxAP());
    if (u->getAP() < 0 || u->getAP() > kMaxHearts)
        return "hearts out of range: " + std::to_string(u->getAP());
    if (u->getGold() < 0) return "gold out of range: " + std::to_string(u->getGold());
    for (int p = 1; p <= kPropKinds; ++p)
        if (u->getPropsCnt(p) < 0 || u->getPropsCnt(p) > kMaxProps)
            return "prop " + std::to_string(p) + " out of range: " + std::to_string(u->getPropsCnt(p));
    const std::vector<int>& now = u->getMapStarList();
    if (int(now.size()) > kLevels) return "stars for " + std::to_string(now.size()) + " levels";
    for (size_t i = 0; i < now.size(); ++i)
        if (now[i] < 0 || now[i] > 3)
            return "level " + std::to_string(i + 1) + " has " + std::to_string(now[i]) + " stars";
    // `stars_` is empty on the first call, so that one only records. Later a level going from 3
    // stars to 2 is reported as "(3 -> 2)", and one missing from the list counts as 0.
    for (size_t i = 0; i < stars_.size(); ++i)
        if (i >= now.size() || now[i] < stars_[i])
            return "level " + std::to_string(i + 1) + " lost its stars (" + std::to_string(stars_[i]) +
                   " -> " + std::to_string(i < now.size() ? now[i] : 0) + ")";
    // Reached only when no level dropped, so the remembered stars can only rise from call to call.
    stars_ = now;
    // Outside a level there is no board view or board, and the invariants are skipped.
    if (Global::boardView)
        if (MapBoard* board = Global::boardView->getBoard()) {
            const std::string broken = board->checkInvariants();
            if (!broken.empty()) return "the board: " + broken;
        }
    return "";
}

std::string Checker::checkSaveLoads() {
    const std::string dir = engine::FileUtils::getInstance()->getWritablePath();
    // Without dropping the instance, the stars would be compared with the record still in memory
    // and the file would go untested. Pointers to the old instance are invalid from here on.
    UserData::destroyInstance();
    UserData* u = UserData::getInstance(); // loads the save the game wrote at its end
    std::error_code ec;
    if (std::filesystem::exists(dir + UserData::kFileName + std::string(".broken"), ec))
        return "the save did not load: it was kept aside as broken";
    const std::vector<int>& loaded = u->getMapStarList();
    for (size_t i = 0; i < stars_.size(); ++i)
        if (i >= loaded.size() || loaded[i] < stars_[i])
            return "the save lost the stars of level " + std::to_string(i + 1);
    // Loading may itself have logged an error, so the list is looked at once more.
    if (g_errors && !g_errors->empty()) return "an error was logged: " + g_errors->front();
    return "";
}

// Writes to the writable path set at the time, so that path must be chosen first and the game
// started afterwards.
void writeSeasonedRecord() {
    UserData::destroyInstance();
    UserData* u = UserData::getInstance();
    for (int id = 1; id <= kSeasonedLevels; ++id)
        u->setMapStar(id, 1 + id % 3);
    u->setOldMapStar();
    u->setUnlockMapId(kLevels + 1); // every region open
    // Subtracting the whole current amount leaves no hearts, whatever a new record starts with.
    u->subAP(u->getAP());
    u->addGold(kSeasonedGold);
    u->saveData();
    UserData::destroyInstance();
}

} // namespace GameMonkey
