/*
 * Opens the game's windows on the current screen and keeps track of which one is on top. Each show
 * function notes a request, builds its window and passes it to placeWindow(), which puts it on the
 * host. openWin is the top window and below() holds the ones under it; pushTop() and dropWindow()
 * keep the two in step. Neither owns its windows, so a window has to be dropped from them before
 * it is destroyed.
 */
#include "windows/PublicPopWin.h"

#include <map>

#include "app/GameEvent.h"
#include "app/Global.h"
#include "board/MapBoard.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "player/UserData.h"
#include "windows/AboutPopWin.h"
#include "windows/BaseUI.h"
#include "windows/ConfirmPopWin_1.h"
#include "windows/ConfirmPopWin_2.h"
#include "windows/FailedPopWin.h"
#include "windows/HelpPopWin.h"
#include "windows/PopFreePackage.h"
#include "windows/PopStoreWin.h"
#include "windows/SettingPopWin.h"
#include "windows/StartGamePopWin.h"
#include "windows/VictoryPopWin.h"

namespace {

std::vector<std::string>& requests() {
    static std::vector<std::string> list;
    return list;
}

// Notes what was asked for, not what opened: the show functions call it before they know whether
// there is a host.
void record(const std::string& what) {
    requests().push_back(what);
}

// The windows under the top one (openWin) that the back key reaches after it, oldest first; not
// owned (each leaves when it closes or dies).
std::vector<engine::Node*>& below() {
    static std::vector<engine::Node*> list;
    return list;
}

void pushTop(engine::Node* window) {
    // Erased first so that a window is never listed twice. With A on top, pushing B gives below =
    // [A]; pushing A again gives below = [B] with A on top.
    std::erase(below(), window);
    if (PublicPopWin::openWin && PublicPopWin::openWin != window) below().push_back(PublicPopWin::openWin);
    PublicPopWin::openWin = window;
}

// `window` leaves: when it is the top, the newest window still on a screen below it comes up.
void dropWindow(engine::Node* window) {
    std::erase(below(), window);
    if (PublicPopWin::openWin != window) return;
    PublicPopWin::openWin = nullptr;
    // Windows without a parent have already left the screen; they are discarded on the way down
    // until one still shown is found or the list is empty.
    while (!below().empty() && !PublicPopWin::openWin) {
        engine::Node* next = below().back();
        below().pop_back();
        if (next->getParent()) PublicPopWin::openWin = next;
    }
}

} // namespace

engine::Node* PublicPopWin::openWin = nullptr;

engine::Node* PublicPopWin::getHost() {
    return Global::mainScreen();
}

namespace {
std::map<std::string, PublicPopWin::WindowFactory>& registered() {
    static std::map<std::string, PublicPopWin::WindowFactory> map;
    return map;
}

// An unknown name gives null, which placeWindow() refuses, so asking for an unregistered window
// only leaves a log line.
BaseUI* makeRegistered(const std::string& name, int arg) {
    auto it = registered().find(name);
    if (it == registered().end()) {
        engine::log("[PublicPopWin] no window registered as \"%s\"", name.c_str());
        return nullptr;
    }
    return it->second(arg);
}
} // namespace

// An empty factory removes the name; registering a name again replaces its earlier factory.
void PublicPopWin::registerWindow(const std::string& name, WindowFactory factory) {
    if (factory)
        registered()[name] = std::move(factory);
    else
        registered().erase(name);
}

namespace {

bool placeWindow(BaseUI* window, engine::Node* host, bool recordIt, bool announce) {
    if (!window || !host) return false;
    // The window becomes the top one before the event goes out, so a listener already sees it in
    // openWin, though it has no parent yet.
    if (recordIt) pushTop(window);
    if (announce) GameEvent::dispatch(GameEventName::OpenWinEvent);
    host->addChild(window, PublicPopWin::kWindowZOrder);
    return true;
}

} // namespace

bool PublicPopWin::openWindow(BaseUI* window, bool recordIt, bool announce) {
    return placeWindow(window, getHost(), recordIt, announce);
}

void PublicPopWin::showStartGameWin(int mapId) {
    record("start");
    openWindow(StartGamePopWin::create(mapId));
}

void PublicPopWin::showStartGameWin() {
    showStartGameWin(Global::currMapId);
}

void PublicPopWin::showSettingWin(WinOriginType origin, const Callback& onDone) {
    record("setting:" + std::to_string(int(origin)));
    openWindow(SettingPopWin::create(origin, onDone));
}

void PublicPopWin::showVictoryWin(const LevelResult& result, const Callback& onDone) {
    record("victory");
    if (!getHost()) return; // no window is built for nobody (the simulator, board tests)
    openWindow(VictoryPopWin::create(result, onDone));
}

void PublicPopWin::showVictoryWin(const Callback& onDone) {
    LevelResult result;
    result.level = Global::currMapId;
    // Without a board the result keeps just the current map's number as its level.
    if (const MapBoard* board = MapBoard::getInstance()) {
        result.level = board->getMapId();
        result.score = int(board->getScore());
        result.stars = board->getStar();
        result.gold = board->getAwardGold();
    }
    result.won = true;
    if (!getHost()) {
        // Noted here because the overload below, which otherwise does it, is not reached; either
        // way there is one "victory" per call.
        record("victory");
        return; // nothing is paid for a window nobody sees
    }
    // Applied before the window is created, so the player's record already holds this result when
    // the window is built. The overload that takes a result does not apply it.
    UserData::getInstance()->applyLevelResult(result);
    showVictoryWin(result, onDone);
}

void PublicPopWin::showFailedWin(FailedType type, const LevelResult& result, const Callback& onDone) {
    record("failed:" + std::to_string(int(type)));
    if (!getHost()) return;
    openWindow(FailedPopWin::create(type, result, onDone));
}

void PublicPopWin::showFailedWin(FailedType type, const Callback& onDone) {
    LevelResult result;
    result.level = Global::currMapId;
    showFailedWin(type, result, onDone);
}

void PublicPopWin::showStoreWin() {
    record("store");
    openWindow(PopStoreWin::create());
}

void PublicPopWin::showHelpWin() {
    record("help");
    openWindow(HelpPopWin::create());
}

void PublicPopWin::showConfirmWin(ConfirmKind kind) {
    record("confirm:" + std::to_string(int(kind)));
    openWindow(ConfirmPopWin_1::create(kind));
}

void PublicPopWin::showConfirmWin(int kind) {
    showConfirmWin(static_cast<ConfirmKind>(kind));
}

bool PublicPopWin::showQuitWin(const std::function<void(bool yes)>& answer) {
    record("quit");
    // The loading scene has no window host of its own: the question goes on the scene itself.
    engine::Node* host = getHost();
    if (!host) host = engine::Director::getInstance()->getRunningScene();
    // False tells the caller that no question was shown, so `answer` will not be called.
    if (!host) return false;
    return placeWindow(ConfirmPopWin_1::create(ConfirmQuitGame, answer), host, true, true);
}

void PublicPopWin::showAbout() {
    record("about");
    openWindow(AboutPopWin::create());
}

void PublicPopWin::showFreePackage() {
    record("freePackage");
    openWindow(PopFreePackage::create());
}

void PublicPopWin::showLockPopWin(int level) {
    record("lock:" + std::to_string(level));
    openWindow(makeRegistered("lock", level));
}

void PublicPopWin::showUnknow() {
    record("unknow");
    // Tracked as the top window, but opened without OpenWinEvent.
    openWindow(makeRegistered("unknow", 0), true, false);
}

void PublicPopWin::showTip(TipType type, const Callback& callback) {
    record("tip:" + std::to_string(int(type)));
    // With no screen (the simulator, board tests) the board still waits on the callback.
    if (!getHost()) {
        if (callback) callback();
        return;
    }
    // Neither tracked nor announced: openWin stays on the window under the tip, so closePopWin()
    // acts on that one.
    openWindow(ConfirmPopWin_2::create(type, callback), false, false);
}

void PublicPopWin::closePopWin() {
    if (!openWin) return;
    engine::Node* window = openWin;
    // Dropped before the closing starts, so the window beneath is on top at once and a second call
    // moves on to it instead of closing this one twice.
    dropWindow(window);
    record("close");
    auto* ui = dynamic_cast<BaseUI*>(window);
    if (!ui) return;
    if (ui->getRootWidget())
        ui->close(ui, BaseUI::TouchEventType::ENDED);
    else
        ui->closePopWin(); // a window whose layout did not load has no panel to slide out: it goes now
}

// Given a window, takes out just that one, and does no harm if closePopWin() has dropped it
// already; null forgets them all. CloseWinEvent goes out in both cases.
void PublicPopWin::setOpenWinEmpty(engine::Node* closed) {
    if (closed) {
        dropWindow(closed);
    } else {
        below().clear();
        openWin = nullptr;
    }
    GameEvent::dispatch(GameEventName::CloseWinEvent);
}

// The quiet counterpart of setOpenWinEmpty(): no event is sent. The pointer is only compared,
// never followed, so a window being destroyed can be passed.
void PublicPopWin::forgetWin(engine::Node* window) {
    dropWindow(window);
}

const std::vector<std::string>& PublicPopWin::getRequests() {
    return requests();
}

void PublicPopWin::clearRequests() {
    requests().clear();
}
