/*
 * Pages through help pictures, followed by one page for each level kind in kinds_. Opened as plain
 * help it has fixed pages plus the kinds already met; opened as an intro it has the given kinds
 * alone. page_ counts from 1 across both groups, and showPage draws whatever it points at. The
 * confirm button turns pages until the last one, where it is bound again as a close button, so
 * both buttons end in btBackCallBack.
 */
#include "windows/HelpPopWin.h"

#include <algorithm>

#include "engine/ui/Widgets.h"
#include "player/SeenKinds.h"
#include "player/UserData.h"
#include "windows/KindPage.h"

using engine::ui::ImageView;
using engine::ui::Widget;

namespace {

namespace names {
constexpr const char* content = "imgContent";
constexpr const char* btConfirm = "btConfirm";
constexpr const char* btBack = "btBack";
constexpr const char* title = "imgHelpTitle";
} // namespace names

constexpr const char* kPagePrefix = "UItex/help/tip";
constexpr const char* kNextCaption = "UItex/help/jixu.png";
constexpr const char* kOkCaption = "UItex/help/queding.png";
constexpr const char* kIntroTitle = "UItex/help/title_new.png";

} // namespace

const std::vector<std::string>& HelpPopWin::widgetNames() {
    static const std::vector<std::string> list = {names::content, names::btConfirm, names::btBack};
    return list;
}

std::vector<LevelKind> HelpPopWin::metKinds() {
    // The level before the next one to play is taken as the last passed. Walking all() keeps its
    // order and adds a kind once, even when it was both passed and seen.
    const std::vector<LevelKind> passed = LevelKinds::upTo(UserData::getInstance()->getNextMapId() - 1);
    std::vector<LevelKind> met;
    for (LevelKind k : LevelKinds::all())
        if (std::find(passed.begin(), passed.end(), k) != passed.end() ||
            SeenKinds::isSeen(LevelKinds::key(k)))
            met.push_back(k);
    return met;
}

HelpPopWin* HelpPopWin::create() {
    return engine::createAutoreleased<HelpPopWin>();
}

HelpPopWin* HelpPopWin::createIntro(const std::vector<LevelKind>& kinds,
                                    const std::function<void()>& onClosed) {
    return engine::createAutoreleased<HelpPopWin>(kinds, true, onClosed);
}

bool HelpPopWin::init() {
    return init(metKinds(), false, nullptr);
}

bool HelpPopWin::init(const std::vector<LevelKind>& kinds, bool intro,
                      const std::function<void()>& onClosed) {
    // The base class must be named here: a plain init() would pick the override above, which calls
    // this function again without end.
    if (!BaseUI::init()) return false;
    kinds_ = kinds;
    fixedPages_ = intro ? 0 : kPageCount;
    onClosed_ = onClosed;
    page_ = 1;
    initWidget(kLayout, 2);
    if (intro)
        if (auto* title = dynamic_cast<ImageView*>(getWidgetByName(names::title)))
            title->loadTexture(kIntroTitle);
    showPage();
    openPop(true);
    // The test also covers an intro without kinds, which has zero pages: it shows the first fixed
    // picture and closes on confirm.
    if (getPageCount() <= 1) {
        bindClose(names::btConfirm);
        setCaption(kOkCaption);
    } else {
        setCaption(kNextCaption);
        bindButton(names::btConfirm, [this](engine::Ref*, TouchEventType t) { onNext(t); });
    }
    bindClose(names::btBack);
    setDefaultButton(names::btConfirm);
    return true;
}

int HelpPopWin::getPageCount() const {
    return fixedPages_ + int(kinds_.size());
}

bool HelpPopWin::getPageKind(LevelKind& kind) const {
    if (page_ <= fixedPages_ || page_ > getPageCount()) return false;
    // Kind pages follow the fixed ones: with 4 fixed pages, page 5 is index 0. An intro has none,
    // so page 1 is index 0. When false is returned, `kind` is left unset and must not be read.
    kind = kinds_[size_t(page_ - fixedPages_ - 1)];
    return true;
}

void HelpPopWin::showPage() {
    auto* img = dynamic_cast<ImageView*>(getWidgetByName(names::content));
    if (!img) return;
    // The previous kind page is a child of the picture, so it would stay on top of the new texture
    // if it were not removed first.
    if (kindNode_) {
        kindNode_->removeFromParent();
        kindNode_ = nullptr;
    }
    LevelKind kind;
    if (!getPageKind(kind)) {
        img->loadTexture(kPagePrefix + std::to_string(page_) + ".png");
        return;
    }
    // The page's own picture and words lie on the blank page, inside the picture's frame.
    img->loadTexture(KindPage::kBackground);
    if (engine::Node* page = KindPage::create(kind, false)) {
        const engine::Size s = img->getContentSize();
        // Half of the spare room goes on each side: a frame 40 points wider than the page shifts
        // it by 20.
        page->setPosition((s.width - KindPage::kWidth) / 2, (s.height - KindPage::kHeight) / 2);
        img->addChild(page, 1);
        kindNode_ = page;
    }
}

void HelpPopWin::setCaption(const std::string& image) {
    Widget* button = getWidgetByName(names::btConfirm);
    // The caption is found by position, as the button's first child, so the layout must keep that
    // image first.
    if (!button || button->getChildren().empty()) return;
    if (auto* caption = dynamic_cast<ImageView*>(button->getChildren()[0])) caption->loadTexture(image);
}

void HelpPopWin::onNext(TouchEventType type) {
    if (type != TouchEventType::ENDED || page_ >= getPageCount()) return;
    ++page_;
    showPage();
    // With 3 pages, the first release shows page 2 and the second shows page 3 and rebinds the
    // button, so the third one closes. Enter and Space follow, since BaseUI remembers the bound
    // handler.
    if (page_ == getPageCount()) {
        bindClose(names::btConfirm);
        setCaption(kOkCaption);
    }
}

void HelpPopWin::btBackCallBack() {
    // Taking the callback out first means a second call finds nothing to run.
    std::function<void()> then = std::move(onClosed_);
    onClosed_ = nullptr;
    retain(); // closing removes the window; the callback runs after it has gone
    BaseUI::btBackCallBack();
    if (then) then();
    autorelease();
}
