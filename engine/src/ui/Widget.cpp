// Widget: the touch life cycle shared by every UI widget, hit testing against the widget's
// rectangle and its clipping ancestors, and the renderer nodes that draw a widget's own look.
#include "engine/ui/Widget.h"

#include <algorithm>

#include "engine/EventDispatcher.h"
#include "engine/Ref.h"

namespace engine::ui {

Widget* Widget::create() {
    return createAutoreleased<Widget>();
}

bool Widget::init() {
    anchorPoint_ = Vec2(0.5f, 0.5f);
    return true;
}

Widget::~Widget() {
    // The listener's callbacks hold a plain pointer to this widget, so it has to be unregistered
    // before the widget is gone.
    if (touchListener_) {
        getEventDispatcher()->removeEventListener(touchListener_);
        touchListener_->release();
    }
    for (Node* r : renderers_) {
        if (r->isRunning()) r->onExit();
        r->release();
    }
}

// --- flags --------------------------------------------------------------------------------------

void Widget::setTouchEnabled(bool enabled) {
    // Without this test a second enable would register a second listener and drop the pointer to
    // the first.
    if (enabled == touchEnabled_) return;
    touchEnabled_ = enabled;
    if (enabled) {
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow_);
        l->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
        l->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
        l->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
        l->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
        if (touchListener_) touchListener_->release();
        touchListener_ = l;
        // This is the widget's own reference, given back wherever touchListener_ is replaced,
        // cleared or destroyed.
        l->retain();
        getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, this);
    } else {
        // A press in progress ends quietly: no more phases will arrive.
        pressed_ = false;
        takenAway_ = false;
        touchId_ = -1;
        setHighlighted(false);
        if (touchListener_) {
            getEventDispatcher()->removeEventListener(touchListener_);
            touchListener_->release();
            touchListener_ = nullptr;
        }
    }
}

void Widget::setEnabled(bool enabled) {
    enabled_ = enabled;
    setBright(enabled);
}

void Widget::setBright(bool bright) {
    bright_ = bright;
    // Runs even when the value is the same, unlike setHighlighted, so onPressStateChanged has to
    // cope with repeated calls.
    onPressStateChanged();
}

void Widget::setSwallowTouches(bool swallow) {
    swallow_ = swallow;
    if (touchListener_) touchListener_->setSwallowTouches(swallow);
}

void Widget::setHighlighted(bool h) {
    if (h == highlighted_) return;
    highlighted_ = h;
    onPressStateChanged();
}

// --- hit testing --------------------------------------------------------------------------------

// Whether the world point lies in the node's content rectangle (edges included). A node scaled
// to nothing contains no point.
static bool containsWorldPoint(const Node* node, const Vec2& world) {
    AffineTransform t = node->getNodeToWorldTransform();
    if (t.a * t.d - t.b * t.c == 0) return false;
    Vec2 p = t.inverse().apply(world);
    const Size& s = node->getContentSize();
    return Rect(0, 0, s.width, s.height).containsPoint(p);
}

bool Widget::hitTest(const Vec2& worldPoint) const {
    if (!containsWorldPoint(this, worldPoint)) return false;
    // The walk goes up to the root and doesn't stop at the nearest clipping widget, since each
    // enclosing one can hide a further part.
    for (const Node* n = parent_; n; n = n->getParent()) {
        auto* w = dynamic_cast<const Widget*>(n);
        if (w && w->isClippingChildren() && !containsWorldPoint(w, worldPoint)) return false;
    }
    return true;
}

bool Widget::isVisibleInTree() const {
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

// --- touch life cycle ---------------------------------------------------------------------------

bool Widget::onTouchBegan(Touch* touch, Event*) {
    if (pressed_) return false; // one touch at a time
    if (!touchEnabled_ || !enabled_ || !isRunning() || !isVisibleInTree()) return false;
    const Vec2 p = touch->getLocation();
    if (!hitTest(p)) return false;
    RefPtr<Widget> keep(this); // handlers may remove this widget
    pressed_ = true;
    takenAway_ = false;
    touchId_ = touch->getId();
    touchBegan_ = touchMoved_ = p;
    // Ancestors hear of each phase before this widget's own callback, so a scroll view can start
    // tracking, or take the touch, first.
    propagateTouchEvent(TouchEventType::BEGAN, touch);
    // A handler may have disabled the widget or taken the touch. The touch is still claimed, but
    // there is no highlight and no BEGAN callback.
    if (!pressed_ || takenAway_) return true;
    setHighlighted(true);
    report(TouchEventType::BEGAN);
    return true;
}

void Widget::onTouchMoved(Touch* touch, Event*) {
    if (!pressed_ || touch->getId() != touchId_) return;
    RefPtr<Widget> keep(this);
    touchMoved_ = touch->getLocation();
    // Moves are passed up even after a take-away, because the scroll view that took the touch
    // scrolls by them.
    propagateTouchEvent(TouchEventType::MOVED, touch);
    if (!pressed_ || takenAway_) return;
    // The highlight goes off when the finger slides out and comes back when it returns, while the
    // press itself lasts until release.
    setHighlighted(hitTest(touchMoved_));
    report(TouchEventType::MOVED);
}

void Widget::onTouchEnded(Touch* touch, Event*) {
    finishTouch(touch, false);
}

void Widget::onTouchCancelled(Touch* touch, Event*) {
    finishTouch(touch, true);
}

// The end of a press: ENDED when released inside, else CANCELED; nothing after a take-away.
void Widget::finishTouch(Touch* touch, bool cancelled) {
    if (!pressed_ || touch->getId() != touchId_) return;
    RefPtr<Widget> keep(this);
    touchEnded_ = touch->getLocation();
    // Sent while the press still stands and also after a take-away, so a scroll view following
    // this touch learns that the drag is over.
    propagateTouchEvent(cancelled ? TouchEventType::CANCELED : TouchEventType::ENDED, touch);
    // A handler above may have ended the press by disabling the widget or removing it from the
    // scene; nothing more is reported then.
    if (!pressed_) return;
    const bool taken = takenAway_;
    // The press is cleared before the callback runs, so the callback sees a widget that is ready
    // for a new touch.
    pressed_ = false;
    takenAway_ = false;
    touchId_ = -1;
    // takeTouchAway has already reported CANCELED, and a press must not end twice.
    if (taken) return;
    // Checked after the ancestors were told, so a widget they hid or disabled ends with CANCELED,
    // as does a finger lifted outside; neither gives a click.
    const bool inside = !cancelled && enabled_ && touchEnabled_ && isVisibleInTree() && hitTest(touchEnded_);
    setHighlighted(false);
    report(inside ? TouchEventType::ENDED : TouchEventType::CANCELED);
}

// Ends the press for the widget's own callbacks but leaves pressed_ set, so the touch stays bound
// to this widget and its later phases still reach the ancestors.
void Widget::takeTouchAway() {
    if (!pressed_ || takenAway_) return;
    RefPtr<Widget> keep(this);
    takenAway_ = true;
    setHighlighted(false);
    report(TouchEventType::CANCELED);
}

static Widget* widgetAncestor(Node* node) {
    // Plain nodes in between are passed over, so a button inside an ordinary Node still finds the
    // scroll view around it.
    for (Node* n = node->getParent(); n; n = n->getParent())
        if (auto* w = dynamic_cast<Widget*>(n)) return w;
    return nullptr;
}

void Widget::propagateTouchEvent(TouchEventType type, Touch* touch) {
    if (!propagate_) return;
    if (Widget* w = widgetAncestor(this)) w->interceptTouchEvent(type, this, touch);
}

// By default the event travels on upwards with the original sender, until an override handles it
// or a widget with propagate_ off stops it.
void Widget::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    if (!propagate_) return;
    if (Widget* w = widgetAncestor(this)) w->interceptTouchEvent(type, sender, touch);
}

void Widget::report(TouchEventType type) {
    RefPtr<Widget> keep(this);
    // Copies: a handler may replace or clear its own callback.
    if (touchCallback_) {
        TouchCallback cb = touchCallback_;
        cb(this, type);
    }
    // The click follows the ENDED callback, which may have removed the widget from its scene; in
    // that case the click is dropped.
    if (type == TouchEventType::ENDED && clickCallback_ && isRunning()) {
        auto cb = clickCallback_;
        cb(this);
    }
}

// --- scene life ---------------------------------------------------------------------------------

void Widget::onEnter() {
    Node::onEnter();
    // Renderers are kept apart from the child list, so enter, exit, cleanup and drawing have to be
    // passed on to them by hand.
    for (Node* r : renderers_)
        if (!r->isRunning()) r->onEnter();
    // Someone removed every listener of this node (a reset): register a fresh one.
    if (touchEnabled_ && touchListener_ && !touchListener_->isRegistered()) {
        // The flag is turned off first because setTouchEnabled returns early on an unchanged
        // value; it then also releases the old listener.
        touchEnabled_ = false;
        setTouchEnabled(true);
    }
}

void Widget::onExit() {
    // A press in progress is forgotten without a callback: the widget is leaving the scene.
    pressed_ = false;
    takenAway_ = false;
    touchId_ = -1;
    setHighlighted(false);
    for (Node* r : renderers_)
        if (r->isRunning()) r->onExit();
    Node::onExit();
}

void Widget::cleanup() {
    Node::cleanup();
    for (Node* r : renderers_)
        r->cleanup();
}

// --- renderers ----------------------------------------------------------------------------------

void Widget::addRenderer(Node* node) {
    // A node is held at most once, so a single removeRenderer gives back the one reference taken
    // here.
    if (!node || std::find(renderers_.begin(), renderers_.end(), node) != renderers_.end()) return;
    node->retain();
    renderers_.push_back(node);
    // A renderer added while the widget is in a scene enters at once; otherwise onEnter does it
    // later.
    if (running_) node->onEnter();
}

void Widget::removeRenderer(Node* node) {
    auto it = std::find(renderers_.begin(), renderers_.end(), node);
    if (it == renderers_.end()) return;
    renderers_.erase(it);
    if (node->isRunning()) node->onExit();
    // This may destroy the node, so a caller that keeps a pointer to it has to clear or replace
    // that pointer afterwards.
    node->release();
}

void Widget::draw(Renderer* renderer, const DrawContext& ctx) {
    if (!renderer) return;
    // Renderers draw in the order they were added, later ones over earlier ones.
    for (Node* r : renderers_)
        r->visit(renderer, ctx);
}

// --- lookup -------------------------------------------------------------------------------------

Widget* Widget::getChildByNameDeep(const std::string& name) {
    return seekWidgetByName(this, name);
}

// Searches depth first, starting with the root itself, so the first match in child order wins. A
// plain node with the right name is not returned, but the search goes on among its children.
Widget* seekWidgetByName(Node* root, const std::string& name) {
    if (!root) return nullptr;
    if (root->getName() == name)
        if (auto* w = dynamic_cast<Widget*>(root)) return w;
    for (Node* c : root->getChildren())
        if (Widget* w = seekWidgetByName(c, name)) return w;
    return nullptr;
}

// Uses the same order as seekWidgetByName but accepts a node of any type, so the two can return
// different nodes for one name.
Node* seekNodeByName(Node* root, const std::string& name) {
    if (!root) return nullptr;
    if (root->getName() == name) return root;
    for (Node* c : root->getChildren())
        if (Node* n = seekNodeByName(c, name)) return n;
    return nullptr;
}

} // namespace engine::ui
