/*
 * Shows one picture of three, chosen by the tip type's number, and removes itself on a timer
 * instead of waiting for a button. init starts the timer under a key; onDelay stops it by that
 * key, runs the callback while the tip is still up, and then closes the window.
 */
#include "windows/ConfirmPopWin_2.h"

#include <cstdio>

#include "player/UserData.h"

namespace {

constexpr const char* kHeartLabel = "labelTip";
constexpr const char* kCloseKey = "ConfirmPopWin_2::close";

} // namespace

const std::vector<std::string>& ConfirmPopWin_2::widgetNames() {
    static const std::vector<std::string> list = {"img1", "img2", "img3", kHeartLabel};
    return list;
}

ConfirmPopWin_2* ConfirmPopWin_2::create(TipType type, const std::function<void()>& callback) {
    return engine::createAutoreleased<ConfirmPopWin_2>(type, callback);
}

std::string ConfirmPopWin_2::nextHeartText(int seconds) {
    // Zero still gives a text: 0 becomes "0:00" and 65 becomes "1:05", while a negative count
    // means there is no time to show.
    if (seconds < 0) return "";
    char text[48];
    std::snprintf(text, sizeof text, "Next heart in %d:%02d.", seconds / 60, seconds % 60);
    return text;
}

bool ConfirmPopWin_2::init(TipType type, const std::function<void()>& callback) {
    if (!BaseUI::init()) return false;
    type_ = type;
    callback_ = callback;
    initWidget(kLayout, 6);
    for (int i = 1; i <= 3; ++i)
        visible("img" + std::to_string(i), i == int(type));
    const bool heart = type == TipNoHeart;
    visible(kHeartLabel, heart);
    if (heart) setTextValue(kHeartLabel, nextHeartText(UserData::getInstance()->getNextAddApTime()));
    openPop(false);
    schedule([this](float dt) { onDelay(dt); }, heart ? kHeartTipDelay : kCloseDelay, kCloseKey);
    return true;
}

void ConfirmPopWin_2::onDelay(float) {
    unschedule(kCloseKey);
    // The callback is taken out of the member first, so a repeated call would find none to run.
    std::function<void()> callback = std::move(callback_);
    callback_ = nullptr;
    retain(); // the callback may take the screen away
    if (callback) callback();
    closePopWin();
    autorelease();
}
