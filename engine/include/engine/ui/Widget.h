// UI widgets: nodes that take touches themselves. A touch-enabled, visible, enabled widget whose
// rectangle holds the touch point claims it (swallowing) and reports BEGAN, MOVED, ENDED when
// released inside, CANCELED when released outside or taken away.
#pragma once

#include <functional>
#include <string>

#include "engine/Events.h"
#include "engine/Node.h"

namespace engine::ui {

class Widget : public Node {
public:
    enum class TouchEventType { BEGAN, MOVED, ENDED, CANCELED };
    using TouchCallback = std::function<void(Ref* sender, TouchEventType type)>;
    /// Where a layout image comes from.
    enum class TextureResType { LOCAL, PLIST };

    static Widget* create();
    bool init() override;
    ~Widget() override;

    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    /// Disabled widgets ignore touches and show their disabled look.
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    /// Bright = normal look; not bright = the grey, disabled look.
    virtual void setBright(bool bright);
    bool isBright() const { return bright_; }
    bool isHighlighted() const { return highlighted_; }
    /// Swallowing is on by default.
    void setSwallowTouches(bool swallow);
    void addTouchEventListener(const TouchCallback& callback) { touchCallback_ = callback; }
    /// Also called on release inside.
    void addClickEventListener(const std::function<void(Ref*)>& callback) { clickCallback_ = callback; }

    /// True when the world point lies in the widget's rectangle and inside every clipping ancestor.
    virtual bool hitTest(const Vec2& worldPoint) const;
    /// Visible along the whole chain of ancestors.
    bool isVisibleInTree() const;
    const Vec2& getTouchBeganPosition() const { return touchBegan_; }
    const Vec2& getTouchMovePosition() const { return touchMoved_; }
    const Vec2& getTouchEndPosition() const { return touchEnded_; }

    /// Depth-first search of this widget's subtree (itself included) for a node of this name.
    Widget* getChildByNameDeep(const std::string& name);
    /// Whether children are clipped to this widget's rectangle (scroll views, clipping panels).
    virtual bool isClippingChildren() const { return false; }

    void onEnter() override;
    void onExit() override;

protected:
    virtual void onPressStateChanged() {}
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    void setHighlighted(bool h);
    void report(TouchEventType type);

    bool touchEnabled_ = false;
    bool enabled_ = true;
    bool bright_ = true;
    bool highlighted_ = false;
    bool swallow_ = true;
    EventListenerTouchOneByOne* touchListener_ = nullptr;
    TouchCallback touchCallback_;
    std::function<void(Ref*)> clickCallback_;
    Vec2 touchBegan_, touchMoved_, touchEnded_;
};

/// Finds a widget by name anywhere under `root` (depth-first, root included); null if none.
Widget* seekWidgetByName(Node* root, const std::string& name);
/// Finds a node (widget or not) by name anywhere under `root`; null if none.
Node* seekNodeByName(Node* root, const std::string& name);

} // namespace engine::ui
