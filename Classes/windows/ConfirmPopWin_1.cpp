#include "windows/ConfirmPopWin_1.h"

#include "app/Global.h"
#include "windows/PublicPopWin.h"

const std::vector<std::string>& ConfirmPopWin_1::widgetNames() {
    static const std::vector<std::string> list = {"btConfirm", "btBack", "btBack2"};
    return list;
}

ConfirmPopWin_1* ConfirmPopWin_1::create(int kind) {
    return engine::createAutoreleased<ConfirmPopWin_1>(kind);
}

bool ConfirmPopWin_1::init(int kind) {
    if (!BaseUI::init()) return false;
    kind_ = kind;
    initWidget(kLayout, 6);
    openPop(true);
    bindConfirm("btConfirm");
    bindClose("btBack");
    bindClose("btBack2");
    setDefaultButton("btConfirm");
    return true;
}

void ConfirmPopWin_1::btConfirmCallBack() {
    if (kind_ == 1) {
        closePopWin();
        PublicPopWin::showStartGameWin();
        return;
    }
    Global::changeScene(WOT_MAIN);
    closePopWin();
}

void ConfirmPopWin_1::btBackCallBack() {
    closePopWin();
}
