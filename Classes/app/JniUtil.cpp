/*
 * Gives the game its quit question, its statistics log and the sound switch for a host. One
 * handler and one open flag carry the quit dialog from showDialog to onQuitAnswer, while sound
 * requests are only queued for the game thread.
 */
#include "app/JniUtil.h"

#include <cinttypes>
#include <cstdio>

#include "app/Channel.h"
#include "app/WallClock.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "player/UserData.h"

namespace {
JniUtil::QuitDialogHandler g_quitHandler;
bool g_dialogOpen = false;
} // namespace

void JniUtil::setQuitDialogHandler(QuitDialogHandler handler) {
    g_quitHandler = std::move(handler);
}

bool JniUtil::hasQuitDialogHandler() {
    return bool(g_quitHandler);
}

bool JniUtil::isQuitDialogOpen() {
    return g_dialogOpen;
}

void JniUtil::showDialog() {
    if (!g_quitHandler) {
        engine::log("JniUtil: showQuitDialog: no host dialog on this platform");
        return;
    }
    if (g_dialogOpen) return;
    // Set before the handler runs, because it may answer at once; set afterwards, the flag would
    // stay true and block later dialogs.
    g_dialogOpen = true;
    g_quitHandler([](bool yes) { onQuitAnswer(yes); });
}

void JniUtil::onQuitAnswer(bool yes) {
    g_dialogOpen = false;
    if (!yes) return;
    // The record is saved before the director is asked to end.
    UserData::getInstance()->saveData();
    engine::Director::getInstance()->end();
}

void JniUtil::stat(int a, int b, int c, int d) {
    std::string path = engine::FileUtils::getInstance()->getWritablePath() + kStatsFile;
    FILE* f = std::fopen(path.c_str(), "ab");
    if (!f) {
        engine::log("JniUtil: [%s] cannot append the statistics line %d %d %d %d", path.c_str(), a, b, c, d);
        return;
    }
    std::fprintf(f, "%d %d %d %d %" PRId64 "\n", a, b, c, d, WallClock::now());
    // Buffered output may reach the disk only on closing, so a failed write can first show here.
    if (std::fclose(f) != 0) engine::log("JniUtil: [%s] the statistics line was not written", path.c_str());
}

int JniUtil::checkSoundStatus(int status) {
    Channel::send(CDT_SoundStatus, reinterpret_cast<void*>(static_cast<intptr_t>(status)));
    return 1;
}
