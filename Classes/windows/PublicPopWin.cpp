// The window manager's stand-in: records and logs each window asked for; a tip closes at once.
#include "windows/PublicPopWin.h"

#include "engine/Log.h"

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

void PublicPopWin::showVictoryWin(const Callback&) {
    record("victory");
}

void PublicPopWin::showFailedWin(FailedType type, const Callback&) {
    record("failed:" + std::to_string(int(type)));
}

void PublicPopWin::showTip(TipType type, const Callback& callback) {
    record("tip:" + std::to_string(int(type)));
    if (callback) callback();
}

void PublicPopWin::showSettingWin(WinOriginType origin, const Callback&) {
    record("setting:" + std::to_string(int(origin)));
}

void PublicPopWin::closePopWin() {
    if (!openWin) return;
    openWin = nullptr;
    record("close");
}

const std::vector<std::string>& PublicPopWin::getRequests() {
    return requests();
}

void PublicPopWin::clearRequests() {
    requests().clear();
}
