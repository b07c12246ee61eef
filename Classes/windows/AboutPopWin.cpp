/*
 * Builds the about window on top of BaseUI: it loads the layout, slides the panel in, lets either
 * of two buttons close it and fills the labels from a property list. The list is optional, and the
 * labels change only when it yields entries. Binding and text setting look widgets up by name, so
 * they come after the layout is loaded.
 */
#include "windows/AboutPopWin.h"

#include "app/Global.h"
#include "engine/FileUtils.h"
#include "engine/Value.h"
#include "engine/ui/Widgets.h"

namespace {

std::string label(const char* side, int i) {
    return std::string("label") + side + std::to_string(i);
}

} // namespace

const std::vector<std::string>& AboutPopWin::widgetNames() {
    static const std::vector<std::string> list = [] {
        std::vector<std::string> v = {"btBack", "btConfirm"};
        for (int i = 1; i <= 5; ++i) {
            v.push_back(label("Left", i));
            v.push_back(label("Right", i));
        }
        return v;
    }();
    return list;
}

AboutPopWin* AboutPopWin::create() {
    return engine::createAutoreleased<AboutPopWin>();
}

bool AboutPopWin::init() {
    if (!BaseUI::init()) return false;
    initWidget(kLayout, 2);
    openPop(true);
    bindClose("btBack");
    bindClose("btConfirm");
    setDefaultButton("btConfirm");
    showTexts();
    return true;
}

void AboutPopWin::showTexts() {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    if (!files->isFileExist(kAboutFile)) return;
    engine::ValueMap texts = files->getValueMapFromFile(kAboutFile);
    // Leaving before the first change keeps the layout's fonts, texts and rows together.
    if (texts.empty()) return;
    for (int i = 1; i <= 5; ++i)
        for (const char* side : {"Left", "Right"})
            if (auto* text = dynamic_cast<engine::ui::Text*>(getWidgetByName(label(side, i))))
                text->setFontName(Global::fontName);
    for (int i = 1; i <= 3; ++i)
        for (const char* side : {"Left", "Right"}) {
            // For i = 2 and "Left" the key is "labelLeft2"; a missing key leaves that label's
            // layout text.
            auto it = texts.find(label(side, i));
            if (it != texts.end()) setTextValue(label(side, i), it->second.asString());
        }
    for (int i = 4; i <= 5; ++i)
        for (const char* side : {"Left", "Right"})
            visible(label(side, i), false);
}
