// UI widgets: nodes that take touches themselves. A touch-enabled, visible, enabled widget whose
// rectangle holds the touch point claims it (swallowing by default) and reports BEGAN, MOVED,
// ENDED when released inside, CANCELED when released outside or taken away (the system cancels
// the touch, or a scroll view the widget sits on turns the touch into a drag).
//
// A widget's own look (a button's images, a text's label) is drawn by "renderer" nodes that the
// widget owns but that are not among its children, so getChildren() holds only what a layout or
// the game added.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Events.h"
#include "engine/Node.h"

namespace engine::ui {

class Widget : public Node {
  public:
    enum class TouchEventType { BEGAN, MOVED, ENDED, CANCELED };
    using TouchCallback = std::function<void(Ref* sender, TouchEventType type)>;
    /// Where a layout image comes from: LOCAL an image file, PLIST a frame of the sprite-frame cache.
    enum class TextureResType { LOCAL, PLIST };

    static Widget* create();
    bool init() override;
    ~Widget() override;

    /// Off by default (buttons and scroll views turn it on).
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    /// Disabled widgets ignore touches and show their disabled look (enabled also sets bright).
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    /// Bright = normal look; not bright = the grey, disabled look. Touches are not affected.
    virtual void setBright(bool bright);
    bool isBright() const { return bright_; }
    /// True while a touch that began on the widget is held inside it.
    bool isHighlighted() const { return highlighted_; }
    /// Swallowing is on by default: widgets behind never see a touch this widget claimed.
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const { return swallow_; }
    /// One callback per widget; a new one replaces the old. Null clears it.
    void addTouchEventListener(const TouchCallback& callback) { touchCallback_ = callback; }
    /// Called after ENDED, unless the ENDED handler took the widget out of the scene.
    void addClickEventListener(const std::function<void(Ref*)>& callback) { clickCallback_ = callback; }
    /// Whether touch phases are shown to the ancestors first (on by default; a scroll view uses
    /// them to take a drag away from a button on it).
    void setPropagateTouchEvents(bool on) { propagate_ = on; }
    bool isPropagateTouchEvents() const { return propagate_; }

    /// True when the world point lies in the widget's rectangle (edges included) and inside every
    /// clipping ancestor.
    virtual bool hitTest(const Vec2& worldPoint) const;
    /// Visible along the whole chain of ancestors.
    bool isVisibleInTree() const;
    const Vec2& getTouchBeganPosition() const { return touchBegan_; }
    const Vec2& getTouchMovePosition() const { return touchMoved_; }
    const Vec2& getTouchEndPosition() const { return touchEnded_; }
    /// Ends the press in progress with CANCELED; the rest of that touch is ignored. No-op when
    /// not pressed.
    void takeTouchAway();

    /// Depth-first search of this widget's subtree (itself included) for a widget of this name.
    Widget* getChildByNameDeep(const std::string& name);
    /// Whether children are clipped to this widget's rectangle (scroll views, clipping panels).
    virtual bool isClippingChildren() const { return false; }

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    /// Draws the widget's renderers.
    void draw(Renderer* renderer, const DrawContext& ctx) override;
    /// Not summed up: a cache never holds it.
    void summarizeDraw(DrawSummary& summary, const DrawContext&) override { summary.cacheable = false; }

  protected:
    virtual void onPressStateChanged() {}
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    void finishTouch(Touch* touch, bool cancelled);
    /// A descendant's touch phase, seen before the descendant reacts. The base passes it on to
    /// the nearest widget ancestor.
    virtual void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch);
    void propagateTouchEvent(TouchEventType type, Touch* touch);
    void setHighlighted(bool h);
    /// Calls the touch callback (and the click callback after ENDED), keeping this widget alive.
    void report(TouchEventType type);

    /// Renderers: owned (retained) nodes drawn in draw(), in order, as if they were children at
    /// z-order 0 drawn before the real ones; they follow the widget into and out of the scene.
    void addRenderer(Node* node);
    void removeRenderer(Node* node);

    bool touchEnabled_ = false;
    bool enabled_ = true;
    bool bright_ = true;
    bool highlighted_ = false;
    bool swallow_ = true;
    bool propagate_ = true;
    bool pressed_ = false;   // a touch we claimed is in progress
    bool takenAway_ = false; // ... but it was cancelled for us
    int touchId_ = -1;
    EventListenerTouchOneByOne* touchListener_ = nullptr;
    TouchCallback touchCallback_;
    std::function<void(Ref*)> clickCallback_;
    Vec2 touchBegan_, touchMoved_, touchEnded_;
    std::vector<Node*> renderers_;
};

/// Finds a widget by name anywhere under `root` (depth-first, root included); null if none.
Widget* seekWidgetByName(Node* root, const std::string& name);
/// Finds a node (widget or not) by name anywhere under `root`; null if none.
Node* seekNodeByName(Node* root, const std::string& name);

} // namespace engine::ui
