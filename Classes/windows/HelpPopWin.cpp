#include "windows/HelpPopWin.h"

#include "engine/ui/Widgets.h"

using engine::ui::ImageView;
using engine::ui::Widget;

namespace {

namespace names {
constexpr const char* content = "imgContent";
constexpr const char* btConfirm = "btConfirm";
constexpr const char* btBack = "btBack";
} // namespace names

constexpr const char* kPagePrefix = "UItex/help/tip";
constexpr const char* kNextCaption = "UItex/help/jixu.png";
constexpr const char* kOkCaption = "UItex/help/queding.png";

} // namespace

const std::vector<std::string>& HelpPopWin::widgetNames() {
    static const std::vector<std::string> list = {names::content, names::btConfirm, names::btBack};
    return list;
}

HelpPopWin* HelpPopWin::create() {
    return engine::createAutoreleased<HelpPopWin>();
}

bool HelpPopWin::init() {
    if (!BaseUI::init()) return false;
    page_ = 1;
    initWidget(kLayout, 2);
    showPage();
    openPop(true);
    setCaption(kNextCaption);
    bindButton(names::btConfirm, [this](engine::Ref*, TouchEventType t) { onNext(t); });
    bindClose(names::btBack);
    setDefaultButton(names::btConfirm);
    return true;
}

void HelpPopWin::showPage() {
    if (auto* img = dynamic_cast<ImageView*>(getWidgetByName(names::content)))
        img->loadTexture(kPagePrefix + std::to_string(page_) + ".png");
}

void HelpPopWin::setCaption(const std::string& image) {
    Widget* button = getWidgetByName(names::btConfirm);
    if (!button || button->getChildren().empty()) return;
    if (auto* caption = dynamic_cast<ImageView*>(button->getChildren()[0])) caption->loadTexture(image);
}

void HelpPopWin::onNext(TouchEventType type) {
    if (type != TouchEventType::ENDED || page_ >= kPageCount) return;
    ++page_;
    showPage();
    if (page_ == kPageCount) {
        bindClose(names::btConfirm);
        setCaption(kOkCaption);
    }
}
