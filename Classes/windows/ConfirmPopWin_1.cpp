/*
 * Puts a yes/no question on screen and acts on the reply. BaseUI plays the button's slide-out and
 * then calls btConfirmCallBack, which branches on kind_, or btBackCallBack. The stored answer
 * leaves through giveAnswer alone, reached from yes when quitting the game, from no, or from the
 * destructor.
 */
#include "windows/ConfirmPopWin_1.h"

#include "app/Global.h"
#include "windows/PublicPopWin.h"

const std::vector<std::string>& ConfirmPopWin_1::widgetNames() {
    static const std::vector<std::string> list = {"btConfirm", "btBack", "btBack2"};
    return list;
}

ConfirmPopWin_1* ConfirmPopWin_1::create(ConfirmKind kind, const Answer& answer) {
    return engine::createAutoreleased<ConfirmPopWin_1>(kind, answer);
}

ConfirmPopWin_1* ConfirmPopWin_1::create(int kind, const Answer& answer) {
    return create(static_cast<ConfirmKind>(kind), answer);
}

ConfirmPopWin_1::~ConfirmPopWin_1() {
    giveAnswer(false); // replaced with its screen before an answer: the question is over
}

bool ConfirmPopWin_1::init(ConfirmKind kind, const Answer& answer) {
    if (!BaseUI::init()) return false;
    kind_ = kind;
    answer_ = answer;
    initWidget(kLayout, 6);
    if (kind_ == kQuitGame) setTextValue("labelQuestion", kQuitGameQuestion);
    openPop(true);
    bindConfirm("btConfirm");
    bindClose("btBack");
    bindClose("btBack2");
    setDefaultButton("btConfirm");
    return true;
}

void ConfirmPopWin_1::giveAnswer(bool yes) {
    if (!answer_) return;
    // The member is emptied before the call, so if the caller's code destroys this window, the
    // destructor's giveAnswer(false) finds nothing and sends no second reply.
    Answer answer = std::move(answer_);
    answer_ = nullptr;
    answer(yes);
}

void ConfirmPopWin_1::btConfirmCallBack() {
    if (kind_ == kQuitGame) {
        retain(); // the answer may end the scene; finish this call first
        closePopWin();
        giveAnswer(true);
        autorelease();
        return;
    }
    if (kind_ == kPlayAgain) {
        // Closing reports that no window is open, so it must come before the start window goes up.
        closePopWin();
        PublicPopWin::showStartGameWin();
        return;
    }
    Global::changeScene(WOT_MAIN);
    closePopWin();
}

void ConfirmPopWin_1::btBackCallBack() {
    retain();
    closePopWin();
    giveAnswer(false);
    autorelease();
}
