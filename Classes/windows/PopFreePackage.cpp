/*
 * Shows a notice whose title and picture depend on the current map, and on closing may go on to
 * the start window.
 */
#include "windows/PopFreePackage.h"

#include "app/Global.h"
#include "engine/ui/Widgets.h"
#include "windows/PublicPopWin.h"

using engine::ui::ImageView;
using engine::ui::Widget;

const std::vector<std::string>& PopFreePackage::widgetNames() {
    static const std::vector<std::string> list = {"btBuy", "btBack", "title1", "title2", "imgLeft2"};
    return list;
}

PopFreePackage* PopFreePackage::create() {
    return engine::createAutoreleased<PopFreePackage>();
}

bool PopFreePackage::init() {
    if (!BaseUI::init()) return false;
    initWidget(kLayout, 2);
    openPop(true);
    for (const char* name : {"btBack", "btBuy"}) {
        if (Widget* w = getWidgetByName(name)) w->setTouchEnabled(true);
        bindClose(name);
    }
    setDefaultButton("btBuy");
    auto* picture = dynamic_cast<ImageView*>(getWidgetByName("imgLeft2"));
    // The two titles are alternatives, so each branch shows one and hides the other. For any other
    // map the layout's own titles and picture stay untouched.
    if (Global::currMapId == 11) {
        visible("title1", false);
        visible("title2", true);
        if (picture) picture->loadTexture("item_2.png", Widget::TextureResType::PLIST);
    } else if (Global::currMapId == 12) {
        visible("title1", true);
        visible("title2", false);
        if (picture) picture->loadTexture("item_3.png", Widget::TextureResType::PLIST);
    }
    return true;
}

void PopFreePackage::btBackCallBack() {
    closePopWin();
    // The flag asks for the start window once: it is cleared before that window opens, so a later
    // close does not open it again.
    if (Global::is_EnterNextPoint) {
        Global::is_EnterNextPoint = false;
        PublicPopWin::showStartGameWin();
    }
}
