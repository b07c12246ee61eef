/*
 * Base for windows built from a layout file: it loads the widget tree, fits the panel to the
 * visible area and slides it in, answers touches and keys, and slides the panel out before the
 * window is removed. A derived window calls init, then initWidget, then openPop, and binds its
 * buttons by name once the layout is there. A released button goes through pressFeedback, close or
 * confirm, slideOut and moveThen to a callback that by default ends in closePopWin. Keys reuse the
 * bound touch handlers through pressButton, and closing_ stops a second release while the panel
 * leaves.
 */
#include "windows/BaseUI.h"

#include <algorithm>
#include <cmath>

#include "app/Comfort.h"
#include "app/SoundMgr.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/DrawNode.h"
#include "engine/EventDispatcher.h"
#include "engine/Events.h"
#include "engine/LabelAtlas.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Widgets.h"
#include "windows/PublicPopWin.h"

using engine::Vec2;
using engine::ui::Widget;

namespace {

// Scales the children and not the button itself, so the rectangle used for the inside test in
// pressFeedback keeps its size. The scale is set, not multiplied, so repeated moves don't add up.
void scaleChildren(engine::Node* node, float scale) {
    for (engine::Node* child : node->getChildren())
        child->setScale(scale);
}

} // namespace

BaseUI* BaseUI::create() {
    return engine::createAutoreleased<BaseUI>();
}

bool BaseUI::init() {
    if (!Layer::init()) return false;
    winSize_ = engine::Director::getInstance()->getVisibleSize();
    visibleOrigin_ = engine::Director::getInstance()->getVisibleOrigin();
    // Tied to this node: active only while it is in the running scene, gone with it.
    auto* keys = engine::EventListenerKeyboard::create();
    keys->onKeyReleased = [this](engine::KeyCode key, engine::Event*) { onKeyReleased(key); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
    shapeListener_ = getEventDispatcher()->addCustomEventListener(
        engine::kScreenShapeEvent, [this](engine::EventCustom*) { onScreenShape(); });
    // This listener isn't tied to the node, so the destructor removes it; the extra reference
    // keeps the pointer valid for the isRegistered() check there.
    shapeListener_->retain();
    return true;
}

void BaseUI::onScreenShape() {
    // Until slideIn has placed the panel there is nothing to move, and only the stored sizes are
    // refreshed.
    Widget* panel = panelPlaced_ ? getPanel() : nullptr;
    // Must be read before the sizes below are overwritten. The panel later moves by the difference
    // between the new and old getPos(): a 400 wide panel at scale 1 goes from x 200 to 300 when
    // the width grows from 800 to 1000, a shift of 100.
    const Vec2 before = panel ? getPos() : Vec2();
    winSize_ = engine::Director::getInstance()->getVisibleSize();
    visibleOrigin_ = engine::Director::getInstance()->getVisibleOrigin();
    if (!panel) return;
    // Comes before the second getPos(), which depends on the panel's scale.
    fitPanel();
    // Moves compose with a running slide: it ends at the new place.
    panel->setPosition(panel->getPosition() + (getPos() - before));
    if (focusFrame_ && focusFrame_->isVisible()) showFocusFrame();
}

BaseUI::~BaseUI() {
    if (shapeListener_) {
        if (shapeListener_->isRegistered()) getEventDispatcher()->removeEventListener(shapeListener_);
        shapeListener_->release();
    }
    // The back key must never reach a window that is gone.
    PublicPopWin::forgetWin(this);
    if (rootWidget_) rootWidget_->removeFromParentAndCleanup(true);
    if (dimLayer_) dimLayer_->removeFromParentAndCleanup(true);
}

bool BaseUI::initWidget(const std::string& name, int z) {
    return initWidget(name, z, -1);
}

bool BaseUI::initWidget(const std::string& name, int z, int tag) {
    // Kept even when loading fails, so the name requested can still be read.
    layoutName_ = name;
    Widget* root = engine::ui::LayoutReader::widgetFromJsonFile(kLayoutFolder + name + kLayoutExtension);
    if (!root) {
        engine::log("BaseUI: cannot find valid layout \"%s\"", name.c_str());
        return false;
    }
    rootWidget_ = root;
    // Font sizes change before the panel is measured in openPop, so the fit allows for the larger
    // text.
    if (Comfort::largerText) enlargeSmallPrint(root);
    // A negative z-order draws the leaf behind its siblings at 0 or above.
    if (Widget* leaf = engine::ui::seekWidgetByName(root, "imgLeaf")) leaf->setLocalZOrder(-1);
    // A negative tag means none was asked for; the shorter overload passes -1.
    if (tag >= 0)
        addChild(root, z, tag);
    else
        addChild(root, z);
    return true;
}

// Walks the whole subtree and multiplies the current font size, so it is meant to run once per
// loaded layout. Text above kSmallPrintSize keeps its size.
void BaseUI::enlargeSmallPrint(engine::Node* node) {
    if (auto* text = dynamic_cast<engine::ui::Text*>(node))
        if (text->getFontSize() <= kSmallPrintSize)
            text->setFontSize(text->getFontSize() * Comfort::textScale());
    for (engine::Node* child : node->getChildren())
        enlargeSmallPrint(child);
}

// Scales the whole widget rather than its font, on top of the scale it already has, so each call
// enlarges the named widgets again.
void BaseUI::enlargeLabels(std::initializer_list<const char*> names) {
    if (!Comfort::largerText) return;
    for (const char* name : names)
        if (Widget* w = getWidgetByName(name)) w->setScale(w->getScale() * Comfort::textScale());
}

// The panel is the first Widget among the root's direct children. Fitting, placing and sliding act
// on it and not on the root, and callers must expect null when there is no layout.
Widget* BaseUI::getPanel() const {
    if (!rootWidget_) return nullptr;
    for (engine::Node* child : rootWidget_->getChildren())
        if (auto* w = dynamic_cast<Widget*>(child)) return w;
    return nullptr;
}

Widget* BaseUI::getWidgetByName(const std::string& name) const {
    if (!rootWidget_) return nullptr;
    return engine::ui::seekWidgetByName(rootWidget_, name);
}

// Takes effect only on a TextAtlas; a missing widget or one of another kind is ignored, so a
// layout may leave the label out.
void BaseUI::setValue(const std::string& name, const std::string& text) {
    if (auto* atlas = dynamic_cast<engine::ui::TextAtlas*>(getWidgetByName(name))) atlas->setString(text);
}

std::string BaseUI::getValue(const std::string& name) const {
    if (auto* atlas = dynamic_cast<engine::ui::TextAtlas*>(getWidgetByName(name))) return atlas->getString();
    return "";
}

void BaseUI::setTextValue(const std::string& name, const std::string& text) {
    if (auto* label = dynamic_cast<engine::ui::Text*>(getWidgetByName(name))) label->setString(text);
}

void BaseUI::visible(const std::string& name, bool flag) {
    if (Widget* w = getWidgetByName(name)) w->setVisible(flag);
}

void BaseUI::enabled(const std::string& name, bool flag) {
    if (Widget* w = getWidgetByName(name)) w->setEnabled(flag);
}

// The left edge that centres the panel at its current scale: with origin 0, a width of 720 and a
// 600 wide panel at scale 1 it is (720 - 600) * 0.5 = 60.
float BaseUI::getPosX() {
    Widget* panel = getPanel();
    if (!panel) return 0;
    return visibleOrigin_.x + (winSize_.width - panel->getContentSize().width * panel->getScaleX()) * 0.5f;
}

// The bottom edge that puts the panel's centre at 5/9 of the height, a little above the middle.
// With origin 0, a height of 1080 and an 800 tall panel at scale 1 it is 600 - 400 = 200.
float BaseUI::getPosY() {
    Widget* panel = getPanel();
    if (!panel) return 0;
    return visibleOrigin_.y + winSize_.height * 5 / 9 -
           panel->getContentSize().height * panel->getScaleY() * 0.5f;
}

Vec2 BaseUI::getPos() {
    return Vec2(getPosX(), getPosY());
}

engine::Rect BaseUI::getPanelExtent() const {
    Widget* panel = getPanel();
    if (!panel) return engine::Rect();
    const engine::Size& size = panel->getContentSize();
    // Starting from the panel's own rectangle means the result is never smaller than the panel;
    // children that stick out to the left or below make the origin negative.
    float x0 = 0, y0 = 0, x1 = size.width, y1 = size.height;
    // Every descendant's rectangle, taken through the world into the panel's space, so nested
    // scales and positions count whatever the panel's own scale is now.
    std::function<void(engine::Node*)> visit = [&](engine::Node* node) {
        for (engine::Node* child : node->getChildren()) {
            const engine::Size& s = child->getContentSize();
            // A hidden or empty node adds nothing itself, but its children are still visited. All
            // four corners are taken because a rotated child may reach furthest with any of them.
            if (child->isVisible() && s.width > 0 && s.height > 0)
                for (const Vec2& corner :
                     {Vec2(0, 0), Vec2(s.width, 0), Vec2(0, s.height), Vec2(s.width, s.height)}) {
                    const Vec2 p = panel->convertToNodeSpace(child->convertToWorldSpace(corner));
                    x0 = std::min(x0, p.x);
                    y0 = std::min(y0, p.y);
                    x1 = std::max(x1, p.x);
                    y1 = std::max(y1, p.y);
                }
            visit(child);
        }
    };
    visit(panel);
    return engine::Rect(x0, y0, x1 - x0, y1 - y0);
}

// The tighter direction decides, and the panel is never enlarged. With 700 by 900 left inside the
// margins and an extent of 1000 by 1000, the ratios are 0.7 and 0.9 and the scale is 0.7.
float BaseUI::getFitScale() const {
    const engine::Rect extent = getPanelExtent();
    // Guards the divisions below; this is also the result when there is no panel.
    if (extent.size.width <= 0 || extent.size.height <= 0) return 1;
    const float room = std::min((winSize_.width - 2 * kFitMargin) / extent.size.width,
                                (winSize_.height - 2 * kFitMargin) / extent.size.height);
    return std::min(1.0f, room);
}

void BaseUI::fitPanel() {
    if (Widget* panel = getPanel()) panel->setScale(getFitScale());
}

// Starts fully clear and fades to kDimOpacity. It sits at z 1, so a layout must be added with a
// higher z to draw above it, as AboutPopWin does with 2.
void BaseUI::addDimLayer() {
    dimLayer_ = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0));
    dimLayer_->runAction(engine::FadeTo::create(kDimFadeTime, kDimOpacity));
    addChild(dimLayer_, 1);
}

void BaseUI::slideIn(bool dim, const Vec2& target) {
    if (dim) addDimLayer();
    Widget* panel = getPanel();
    if (!panel) return;
    SoundMgr::getInstance()->playSound(SoundOpenWin);
    // getPosX and getPosY give the lower left corner, so the anchor has to be there too.
    panel->setAnchorPoint(Vec2(0, 0));
    // Starts with its bottom edge at the top of the visible area, already at the x given by
    // getPosX().
    panel->setPosition(getPosX(), visibleOrigin_.y + winSize_.height);
    // From here on onScreenShape moves the panel as well.
    panelPlaced_ = true;
    // Reduced motion: a short glide without the bounce.
    if (Comfort::reducedMotion)
        panel->runAction(
            engine::EaseOut::create(engine::MoveTo::create(Comfort::flightTime(kOpenTime), target), 2));
    else
        panel->runAction(
            engine::EaseElasticOut::create(engine::MoveTo::create(kOpenTime, target), kOpenElasticPeriod));
}

// The dim layer is added here, even without a layout, so slideIn gets false and doesn't add a
// second one. Fitting comes before getPos(), whose result depends on the scale.
bool BaseUI::openPop(bool dim) {
    if (dim) addDimLayer();
    if (!rootWidget_) return false;
    fitPanel();
    slideIn(false, getPos());
    return true;
}

// Returns true just once per accepted press, on the release; the other phases only change the
// look. Callers start their action on true and ignore the rest.
bool BaseUI::pressFeedback(engine::Ref* sender, TouchEventType type) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    if (!node) return false;
    switch (type) {
    case TouchEventType::BEGAN:
        scaleChildren(node, kPressScale);
        return false;
    case TouchEventType::MOVED: {
        auto* widget = dynamic_cast<Widget*>(node);
        if (!widget) return false;
        Vec2 p = widget->convertToNodeSpace(widget->getTouchMovePosition());
        const engine::Size& size = widget->getContentSize();
        bool inside = p.x >= 0 && p.x <= size.width && p.y >= 0 && p.y <= size.height;
        // Dragging off the button shows it unpressed, and dragging back presses it again.
        scaleChildren(node, inside ? kPressScale : 1.0f);
        return false;
    }
    case TouchEventType::CANCELED:
        scaleChildren(node, 1.0f);
        return false;
    case TouchEventType::ENDED:
        // A second release while the panel already leaves would run the callback twice.
        if (!rootWidget_ || closing_) return false;
        scaleChildren(node, 1.0f);
        return true;
    }
    return false;
}

void BaseUI::slideOut(float rise, const std::function<void()>& then) {
    SoundMgr::getInstance()->playSound(SoundClickBtn);
    SoundMgr::getInstance()->playSound(SoundOpenWin);
    // The target is for the panel's bottom edge, so one visible height up takes the panel past the
    // top, and rise adds to that.
    moveThen(getPanel(), Vec2(getPosX(), visibleOrigin_.y + winSize_.height + rise), then);
}

void BaseUI::moveThen(engine::Node* node, const Vec2& target, const std::function<void()>& then) {
    // Set before anything else so that pressFeedback refuses further releases, also while the
    // callback runs.
    closing_ = true;
    // With nothing to animate the callback runs at once, so the window still closes.
    if (!node) {
        then();
        return;
    }
    // Keep the window alive until the callback has run, whoever removes it meanwhile.
    retain();
    node->runAction(engine::Sequence::create(
        {engine::MoveTo::create(kCloseTime, target), engine::CallFunc::create([this, then] {
             then();
             // Balances the retain() above. The release is deferred because this lambda still runs
             // inside an action, and the window may have no other owner left.
             autorelease();
         })}));
}

void BaseUI::close(engine::Ref* sender, TouchEventType type) {
    if (!pressFeedback(sender, type)) return;
    if (Widget* panel = getPanel()) panel->setTouchEnabled(true);
    slideOut(kCloseRise, [this] { btBackCallBack(); });
}

void BaseUI::confirm(engine::Ref* sender, TouchEventType type) {
    if (!pressFeedback(sender, type)) return;
    slideOut(kConfirmRise, [this] { btConfirmCallBack(); });
}

void BaseUI::btConfirmCallBack() {
    closePopWin();
}

void BaseUI::btBackCallBack() {
    closePopWin();
}

// The window is unscheduled, removed and reported closed before the done callback runs, so that
// callback can already open the next window.
void BaseUI::closePopWin() {
    retain(); // removal may drop the last reference; finish this call first
    unscheduleAllCallbacks();
    removeFromParentAndCleanup(true);
    PublicPopWin::setOpenWinEmpty(this);
    if (doneCallback_) {
        // Moved out and cleared before the call, so the callback can't run twice and may set a new
        // one itself.
        const std::function<void()> done = std::move(doneCallback_);
        doneCallback_ = nullptr;
        done();
    }
    autorelease();
}

engine::Node* BaseUI::MakeNumbers(int value, const std::string& stripImage, float extraWidth) {
    const std::string digits = std::to_string(value);
    engine::Texture2D* strip = engine::TextureCache::getInstance()->addImage(stripImage);
    // The strip holds ten cells of equal width, for the digits 0 to 9 from left to right.
    float cell = strip ? strip->getContentSize().width / 10 : 0;
    float height = strip ? strip->getContentSize().height : 0;

    engine::Node* node = engine::Node::create();
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    node->setContentSize(engine::Size(cell * float(digits.size()), height));
    if (!strip) {
        engine::log("BaseUI: MakeNumbers: cannot load the digit strip %s", stripImage.c_str());
        return node;
    }
    // Each digit is cut to its own ink and the next follows a small gap after it (as digit labels
    // do), so a narrow 1 leaves no hole; a cell without ink keeps its whole width.
    const int gap = engine::LabelAtlas::glyphGap(int(cell));
    float pen = 0, end = 0;
    for (size_t i = 0; i < digits.size(); ++i) {
        int d = (digits[i] >= '0' && digits[i] <= '9') ? digits[i] - '0' : 0;
        int left = 0, ink = int(cell);
        if (!engine::LabelAtlas::inkSpan(*strip, int(cell * float(d)), 0, int(cell), int(height), left,
                                         ink)) {
            left = 0;
            ink = int(cell);
        }
        engine::Sprite* sprite = engine::Sprite::createWithTexture(
            strip, engine::Rect(cell * float(d) + float(left), 0, float(ink) + extraWidth, height));
        sprite->setAnchorPoint(Vec2(0, 0.5f));
        sprite->setPosition(pen, height * 0.5f);
        // Tags run from 10 in digit order, so a single digit can be found again.
        node->addChild(sprite, 2, 10 + int(i));
        // The right edge of this digit without the gap that follows, so the final width has no
        // empty tail.
        end = pen + sprite->getContentSize().width;
        // The step is capped at the cell width. With a cell of 20, a gap of 2 and no extra width,
        // an ink of 8 moves the pen by 10, while an ink of 19 moves it by 20 and not 21.
        pen += std::min(cell, float(ink + gap)) + extraWidth;
    }
    node->setContentSize(engine::Size(end, height));
    return node;
}

// The handler is stored as well as attached, because pressButton calls it from the map for keys. A
// name missing from the layout is skipped and gets no entry.
void BaseUI::bindButton(const std::string& name, const TouchHandler& handler) {
    Widget* w = getWidgetByName(name);
    if (!w) return;
    handlers_[name] = handler;
    w->addTouchEventListener(handler);
}

void BaseUI::bindClose(const std::string& name) {
    bindButton(name, [this](engine::Ref* s, TouchEventType t) { close(s, t); });
}

void BaseUI::bindConfirm(const std::string& name) {
    bindButton(name, [this](engine::Ref* s, TouchEventType t) { confirm(s, t); });
}

bool BaseUI::pressDefaultButton() {
    return pressButton(defaultButton_);
}

// Plays a touch by sending BEGAN and ENDED to the bound handler, so a key press gets the same
// feedback and the same closing_ check as a finger. False means nothing was pressed: no such
// button, no handler, hidden or disabled.
bool BaseUI::pressButton(const std::string& name) {
    if (name.empty()) return false;
    Widget* w = getWidgetByName(name);
    auto it = handlers_.find(name);
    if (!w || it == handlers_.end() || !w->isVisibleInTree() || !w->isEnabled()) return false;
    TouchHandler handler = it->second; // the handler may rebind the button
    // The handler may close the window, so it is held until both calls have returned.
    retain();
    handler(w, TouchEventType::BEGAN);
    handler(w, TouchEventType::ENDED);
    autorelease();
    return true;
}

void BaseUI::onKeyReleased(engine::KeyCode key) {
    // Only the window the back key would close answers, so one key press presses one button.
    if (PublicPopWin::openWin != this) return;
    using K = engine::KeyCode;
    switch (key) {
    case K::KEY_ENTER:
    case K::KEY_SPACE:
        pressFocusedButton();
        break;
    case K::KEY_TAB:
    case K::KEY_RIGHT_ARROW:
    case K::KEY_DOWN_ARROW:
        moveFocus(1);
        break;
    case K::KEY_LEFT_ARROW:
    case K::KEY_UP_ARROW:
        moveFocus(-1);
        break;
    default:
        break;
    }
}

std::vector<std::string> BaseUI::focusOrder() const {
    struct Place {
        std::string name;
        engine::Vec2 at;
    };
    std::vector<Place> places;
    for (const auto& [name, handler] : handlers_) {
        Widget* w = getWidgetByName(name);
        // Leaves out buttons a finger couldn't press either, so the focus can't land on them.
        if (!w || !w->isVisibleInTree() || !w->isEnabled() || !w->isTouchEnabled()) continue;
        const engine::Size size = w->getContentSize();
        // Centres are compared in world space because the buttons may have different parents.
        places.push_back({name, w->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2))});
    }
    // Reading order: rows from the top (buttons within kFocusRowTolerance share a row), then
    // left to right.
    std::sort(places.begin(), places.end(), [](const Place& a, const Place& b) {
        if (std::fabs(a.at.y - b.at.y) > kFocusRowTolerance) return a.at.y > b.at.y;
        return a.at.x < b.at.x;
    });
    std::vector<std::string> names;
    for (const Place& p : places)
        names.push_back(p.name);
    return names;
}

// The chosen button wins, then the default one while nothing is chosen. If that button is hidden
// or disabled by now, the first in reading order takes its place; empty means there is nothing to
// press.
std::string BaseUI::getFocusedButton() const {
    const std::vector<std::string> order = focusOrder();
    const std::string& wanted = focus_.empty() ? defaultButton_ : focus_;
    if (std::find(order.begin(), order.end(), wanted) != order.end()) return wanted;
    return order.empty() ? "" : order.front();
}

void BaseUI::moveFocus(int step) {
    const std::vector<std::string> order = focusOrder();
    if (order.empty()) return;
    const std::string now = getFocusedButton();
    const auto it = std::find(order.begin(), order.end(), now);
    const int at = it == order.end() ? 0 : int(it - order.begin());
    const int n = int(order.size());
    // The first key shows where the focus is before it moves it.
    const bool firstKey = !focusFrame_ || !focusFrame_->isVisible();
    // The double modulo wraps both ways: with three buttons, at 0 and step -1 it gives (-1 + 3) %
    // 3 = 2, and at 2 with step 1 it gives 0.
    focus_ = order[size_t(firstKey && !now.empty() ? at : ((at + step) % n + n) % n)];
    showFocusFrame();
}

bool BaseUI::pressFocusedButton() {
    return pressButton(getFocusedButton());
}

void BaseUI::showFocusFrame() {
    Widget* w = getWidgetByName(focus_);
    if (!w) return;
    if (!focusFrame_) {
        focusFrame_ = engine::DrawNode::create();
        addChild(focusFrame_, kFocusFrameZ);
    }
    // One node is reused, so the old frame is wiped before the new one is drawn.
    focusFrame_->clear();
    const engine::Size size = w->getContentSize();
    // The button's corners go through world space into this window's space, where the frame is a
    // child, so the panel's scale and position are included.
    const engine::Vec2 a = convertToNodeSpace(w->convertToWorldSpace(engine::Vec2(0, 0)));
    const engine::Vec2 b = convertToNodeSpace(w->convertToWorldSpace(engine::Vec2(size.width, size.height)));
    const engine::Color4F colour(1.0f, 0.93f, 0.35f, 1.0f);
    // The line is thickened by nested rectangles, each one unit further out, so the frame grows
    // away from the button and doesn't cover it.
    for (float inset = 0; inset < kFocusFrameWidth; inset += 1)
        focusFrame_->drawRect(engine::Vec2(std::min(a.x, b.x) - inset, std::min(a.y, b.y) - inset),
                              engine::Vec2(std::max(a.x, b.x) + inset, std::max(a.y, b.y) + inset), colour);
    focusFrame_->setVisible(true);
}
