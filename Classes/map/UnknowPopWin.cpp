/*
 * create hands out an auto-released window when init could set up the base and then the layout,
 * and null otherwise.
 */
#include "map/UnknowPopWin.h"

UnknowPopWin* UnknowPopWin::create() {
    auto* win = new UnknowPopWin();
    if (win->init()) {
        win->autorelease();
        return win;
    }
    delete win;
    return nullptr;
}

bool UnknowPopWin::init() {
    if (!BaseUI::init()) return false;
    if (!initWidget("PopUnknow", 2)) return false;
    openPop(true);
    bindClose("btConfirm");
    setDefaultButton("btConfirm");
    return true;
}
