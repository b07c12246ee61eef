// The scene-graph node: a tree of children ordered by local z-order and order of arrival, with
// a 2D transform (anchor, position, scale, rotation in degrees clockwise), opacity and colour that
// can cascade to children, actions, scheduled callbacks and event listeners tied to it.
#pragma once

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/Scheduler.h"
#include "engine/Types.h"

namespace engine {

class Action;
class EventDispatcher;
class Renderer;
class Scene;
class Touch;

/// State handed down the tree while drawing.
struct DrawContext {
    AffineTransform transform; ///< node to world (design points)
    uint8_t opacity = 255;     ///< displayed opacity after cascading
    Color3B color;             ///< displayed colour after cascading
};

/// What a subtree would draw, summed up without drawing it (CachedNode): a hash of every
/// visible node's place, colour and picture, and the world bounds of what it covers.
struct DrawSummary {
    uint64_t hash = 14695981039346656037ull; ///< FNV-1a
    Rect bounds;                             ///< world design points; empty until something draws
    bool cacheable = true;                   ///< false: some node draws in a way no summary covers
    void add(const void* bytes, size_t size);
    template <typename T> void add(const T& value) { add(&value, sizeof value); }
    void cover(const Rect& worldRect);
};

class Node : public Ref {
  public:
    static constexpr int INVALID_TAG = -1;

    static Node* create();
    virtual bool init();
    ~Node() override;

    // --- tree ---------------------------------------------------------------------------------
    /// The parent retains the child. A child that already has a parent is a programming error.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    /// Children sorted by (local z-order, order of arrival).
    const std::vector<Node*>& getChildren();
    size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }
    /// First child with that tag / name (containers such as scroll views look inside).
    virtual Node* getChildByTag(int tag) const;
    virtual Node* getChildByName(const std::string& name) const;
    /// Detaches from the parent; with cleanup its actions and schedules (and its children's) stop.
    void removeFromParent() { removeFromParentAndCleanup(true); }
    virtual void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    void reorderChild(Node* child, int localZOrder);
    /// The scene this node is part of, or null.
    Scene* getScene() const;

    int getLocalZOrder() const { return localZOrder_; }
    virtual void setLocalZOrder(int z);
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    const std::string& getName() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    void* getUserData() const { return userData_; }
    void setUserData(void* data) { userData_ = data; }
    /// An object retained by the node until replaced or the node dies.
    Ref* getUserObject() const { return userObject_; }
    void setUserObject(Ref* object);

    // --- geometry -----------------------------------------------------------------------------
    virtual void setPosition(const Vec2& p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    /// Fractions of the content size: (0, 0) bottom-left, (0.5, 0.5) centre.
    virtual void setAnchorPoint(const Vec2& a);
    const Vec2& getAnchorPoint() const { return anchorPoint_; }
    Vec2 getAnchorPointInPoints() const;
    /// When set, the position is that of the bottom-left corner (scenes and layers do this).
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }
    virtual void setContentSize(const Size& s);
    const Size& getContentSize() const { return contentSize_; }
    void setScale(float s) {
        setScaleX(s);
        setScaleY(s);
    }
    void setScale(float sx, float sy) {
        setScaleX(sx);
        setScaleY(sy);
    }
    virtual void setScaleX(float s);
    virtual void setScaleY(float s);
    /// The x scale (the y scale may differ).
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    /// Degrees, clockwise.
    virtual void setRotation(float degrees);
    float getRotation() const { return rotation_; }

    AffineTransform getNodeToParentTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    Vec2 convertToNodeSpace(const Vec2& world) const;
    Vec2 convertToWorldSpace(const Vec2& local) const;
    /// Relative to the anchor point.
    Vec2 convertToNodeSpaceAR(const Vec2& world) const;
    Vec2 convertToWorldSpaceAR(const Vec2& local) const;
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    /// The content rectangle transformed into the parent's space (axis-aligned hull).
    Rect getBoundingBox() const;

    // --- look ---------------------------------------------------------------------------------
    virtual void setVisible(bool visible) { visible_ = visible; }
    bool isVisible() const { return visible_; }
    virtual void setOpacity(uint8_t opacity) { opacity_ = opacity; }
    uint8_t getOpacity() const { return opacity_; }
    /// When enabled (the default) the node's opacity multiplies into its children's.
    void setCascadeOpacityEnabled(bool on) { cascadeOpacity_ = on; }
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    /// The opacity after cascading from the ancestors.
    uint8_t getDisplayedOpacity() const;
    virtual void setColor(const Color3B& c) { color_ = c; }
    const Color3B& getColor() const { return color_; }
    void setCascadeColorEnabled(bool on) { cascadeColor_ = on; }
    bool isCascadeColorEnabled() const { return cascadeColor_; }

    // --- life in the running scene ------------------------------------------------------------
    /// Called when the node (or an ancestor) enters the running scene; resumes its actions,
    /// schedules and listeners. Overrides must call the base.
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish() {}
    /// Called when leaving the running scene; pauses them. Overrides must call the base.
    virtual void onExit();
    /// Stops the node's actions and schedules, and its children's.
    virtual void cleanup();
    bool isRunning() const { return running_; }

    // --- actions ------------------------------------------------------------------------------
    /// Starts the action on this node; returns it.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;
    /// Pauses / resumes this node's actions, schedules and event listeners.
    virtual void pause();
    virtual void resume();

    // --- scheduled callbacks ------------------------------------------------------------------
    /// Calls `callback(dt)` every `interval` seconds (0 = every frame), `repeat` more times after
    /// the first (Scheduler::REPEAT_FOREVER for ever), first after `delay`. Scheduling a key
    /// that is already scheduled only updates its interval.
    void schedule(const Scheduler::Callback& callback, float interval, unsigned repeat, float delay,
                  const std::string& key);
    void schedule(const Scheduler::Callback& callback, float interval, const std::string& key);
    void scheduleOnce(const Scheduler::Callback& callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();
    /// Calls update(dt) every frame.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt) { (void)dt; }

    /// Member-function forms: `schedule(&MapBoard::update, 0.05f)`.
    template <class T> void schedule(void (T::*sel)(float), float interval = 0) {
        schedule(sel, interval, Scheduler::REPEAT_FOREVER, 0.0f);
    }
    template <class T> void schedule(void (T::*sel)(float), float interval, unsigned repeat, float delay) {
        T* self = static_cast<T*>(this);
        schedule([self, sel](float dt) { (self->*sel)(dt); }, interval, repeat, delay, selectorKey(sel));
    }
    template <class T> void scheduleOnce(void (T::*sel)(float), float delay) { schedule(sel, 0, 0, delay); }
    template <class T> void unschedule(void (T::*sel)(float)) { unschedule(selectorKey(sel)); }
    template <class T> bool isScheduled(void (T::*sel)(float)) const { return isScheduled(selectorKey(sel)); }

    /// A stable key for a member-function pointer.
    template <class S> static std::string selectorKey(S sel) {
        unsigned char bytes[sizeof(S)];
        std::memcpy(bytes, &sel, sizeof(S));
        std::string key = "sel:";
        static const char* hex = "0123456789abcdef";
        for (unsigned char b : bytes) {
            key += hex[b >> 4];
            key += hex[b & 15];
        }
        return key;
    }

    EventDispatcher* getEventDispatcher() const;
    Scheduler* getScheduler() const;

    // --- drawing ------------------------------------------------------------------------------
    /// Draws the node and its visible children, back to front.
    virtual void visit(Renderer* renderer, const DrawContext& parent);
    /// Draws this node only. The base draws nothing.
    virtual void draw(Renderer* renderer, const DrawContext& ctx) {
        (void)renderer;
        (void)ctx;
    }
    /// The context a visit from the running scene hands this node's children.
    DrawContext getChildrenDrawContext() const;
    /// Sums up what visit would draw (the same nodes, in the same order) into `summary`.
    void summarizeTree(DrawSummary& summary, const DrawContext& parent);
    /// Adds what draw would draw with `ctx`. The base draws nothing; a node whose drawing no
    /// summary can cover (labels made on the fly, clipping) sets summary.cacheable = false.
    virtual void summarizeDraw(DrawSummary& summary, const DrawContext& ctx) {
        (void)summary;
        (void)ctx;
    }
    /// Position of the node in the tree's drawing order at the last visit (for touch priority).
    unsigned getOrderOfArrival() const { return orderOfArrival_; }

    Node();

  protected:
    /// The context this node draws with, and the one its children inherit (after cascading).
    void makeDrawContexts(const DrawContext& parent, DrawContext& own, DrawContext& forChildren) const;
    void sortChildren();

    Node* parent_ = nullptr;
    std::vector<Node*> children_;
    bool childrenDirty_ = false;
    int localZOrder_ = 0;
    unsigned orderOfArrival_ = 0;
    int tag_ = INVALID_TAG;
    std::string name_;
    void* userData_ = nullptr;
    Ref* userObject_ = nullptr;

    Vec2 position_;
    Vec2 anchorPoint_;
    bool ignoreAnchor_ = false;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    bool visible_ = true;
    uint8_t opacity_ = 255;
    bool cascadeOpacity_ = true;
    Color3B color_;
    bool cascadeColor_ = false;
    bool running_ = false;

  private:
    friend class EventDispatcher;
    unsigned eventOrder_ = 0; // position in drawing order, refreshed by touch dispatch
};

} // namespace engine
