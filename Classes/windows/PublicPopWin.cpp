#include "windows/PublicPopWin.h"

#include "app/GameEvent.h"
#include "app/Global.h"
#include "engine/Log.h"
#include "level/BoardView.h"
#include "map/MainView.h"
#include "windows/BaseUI.h"

namespace {

std::vector<std::string>& requests() {
    static std::vector<std::string> list;
    return list;
}

void record(const std::string& what) {
    requests().push_back(what);
    engine::log("[PublicPopWin] window asked: %s", what.c_str());
}

} // namespace

engine::Node* PublicPopWin::openWin = nullptr;

engine::Node* PublicPopWin::getHost() {
    if (Global::mainView) return Global::mainView;
    if (Global::boardView) return Global::boardView;
    return nullptr;
}

bool PublicPopWin::openWindow(BaseUI* window, bool recordIt, bool announce) {
    if (!window) return false;
    engine::Node* host = getHost();
    if (!host) return false;
    if (recordIt) openWin = window;
    if (announce) GameEvent::dispatch(GameEventName::OpenWinEvent);
    host->addChild(window, kWindowZOrder);
    return true;
}

void PublicPopWin::showStartGameWin() {
    record("start");
}

void PublicPopWin::showSettingWin(WinOriginType origin, const Callback&) {
    record("setting:" + std::to_string(int(origin)));
}

void PublicPopWin::showVictoryWin(const Callback&) {
    record("victory");
}

void PublicPopWin::showFailedWin(FailedType type, const Callback&) {
    record("failed:" + std::to_string(int(type)));
}

void PublicPopWin::showStoreWin() {
    record("store");
}

void PublicPopWin::showHelpWin() {
    record("help");
}

void PublicPopWin::showConfirmWin(int kind) {
    record("confirm:" + std::to_string(kind));
}

void PublicPopWin::showAbout() {
    record("about");
}

void PublicPopWin::showFreePackage() {
    record("freePackage");
}

void PublicPopWin::showLockPopWin(int level) {
    record("lock:" + std::to_string(level));
}

void PublicPopWin::showUnknow() {
    record("unknow");
}

void PublicPopWin::showTip(TipType type, const Callback& callback) {
    record("tip:" + std::to_string(int(type)));
    if (callback) callback();
}

void PublicPopWin::closePopWin() {
    if (!openWin) return;
    engine::Node* window = openWin;
    openWin = nullptr;
    record("close");
    if (auto* ui = dynamic_cast<BaseUI*>(window)) ui->close(ui, BaseUI::TouchEventType::ENDED);
}

void PublicPopWin::setOpenWinEmpty() {
    openWin = nullptr;
    GameEvent::dispatch(GameEventName::CloseWinEvent);
}

const std::vector<std::string>& PublicPopWin::getRequests() {
    return requests();
}

void PublicPopWin::clearRequests() {
    requests().clear();
}
