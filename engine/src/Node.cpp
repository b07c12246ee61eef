/*
 * Keeps the scene tree: parent links and draw order, each node's transform, its enter and exit
 * life cycle, and the walk that draws it. A parent retains its children. Actions and callbacks
 * started on a node that is not running begin paused; onEnter resumes them and onExit pauses them
 * again. Drawing goes down the tree through visit, with makeDrawContexts combining each node's
 * transform, opacity and colour with its parent's, while summarizeTree follows the same route but
 * hashes what would be drawn. Children are sorted lazily, when their order is needed.
 */
#include "engine/Node.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/Action.h"
#include "engine/ActionManager.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Events.h"
#include "engine/Scene.h"

namespace engine {

// Shared by all nodes; a later number puts a child after its siblings of equal z.
static unsigned g_arrivalCounter = 0;

Node::Node() = default;

Node* Node::create() {
    return createAutoreleased<Node>();
}

bool Node::init() {
    return true;
}

Node::~Node() {
    Director* d = Director::getInstance();
    d->getActionManager()->removeAllActionsFromTarget(this);
    // The callback from scheduleUpdate holds a bare this, so it must not outlive the node.
    d->getScheduler()->unscheduleAllForTarget(this);
    d->getEventDispatcher()->removeEventListenersForTarget(this);
    for (Node* child : children_) {
        // A child that someone else still retains lives on, so it must not keep a pointer to the
        // destroyed parent.
        child->parent_ = nullptr;
        child->release();
    }
    if (userObject_) userObject_->release();
}

// --- tree ---------------------------------------------------------------------------------------

void Node::addChild(Node* child) {
    addChild(child, child ? child->localZOrder_ : 0);
}

void Node::addChild(Node* child, int localZOrder) {
    assert(child && "addChild: the child is null");
    assert(child->parent_ == nullptr && "addChild: the child already has a parent; remove it first");
    assert(child != this && "addChild: a node cannot be its own child");
    if (!child || child->parent_) return;
    child->retain();
    child->localZOrder_ = localZOrder;
    child->orderOfArrival_ = ++g_arrivalCounter;
    child->parent_ = this;
    children_.push_back(child);
    childrenDirty_ = true;
    // The child is linked in before it enters, so its onEnter can already reach its parent and
    // scene. Under a parent that is not running, it waits for the parent's own onEnter.
    if (running_) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (child) child->tag_ = tag;
    addChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (child) child->name_ = name;
    addChild(child, localZOrder);
}

// Orders by z, then by arrival. Repeated calls cost nothing while childrenDirty_ is false, so a
// change to a child's z or arrival has to set it.
void Node::sortChildren() {
    if (!childrenDirty_) return;
    std::stable_sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
        if (a->localZOrder_ != b->localZOrder_) return a->localZOrder_ < b->localZOrder_;
        return a->orderOfArrival_ < b->orderOfArrival_;
    });
    childrenDirty_ = false;
}

const std::vector<Node*>& Node::getChildren() {
    sortChildren();
    return children_;
}

// With duplicate tags the first in the current vector order wins, and that order can change at the
// next sort.
Node* Node::getChildByTag(int tag) const {
    for (Node* c : children_)
        if (c->tag_ == tag) return c;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* c : children_)
        if (c->name_ == name) return c;
    return nullptr;
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->parent_ != this) return;
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    if (running_) child->onExit();
    // Node::onExit merely pauses actions and callbacks; cleanup is what removes them. Passing
    // false keeps both for a node that will be added again.
    if (cleanup) child->cleanup();
    child->parent_ = nullptr;
    // The child may already be gone from the vector if onExit removed it (re-entrancy).
    it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end()) children_.erase(it);
    child->release();
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* c = getChildByTag(tag)) removeChild(c, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* c = getChildByName(name)) removeChild(c, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    std::vector<Node*> old;
    // The list is emptied before any callback runs. If an onExit asks to remove a child of this
    // batch, removeChild no longer finds it and returns, so the reference is released once, here.
    old.swap(children_);
    for (Node* child : old) {
        if (running_) child->onExit();
        if (cleanup) child->cleanup();
        child->parent_ = nullptr;
        child->release();
    }
}

void Node::reorderChild(Node* child, int localZOrder) {
    if (!child || child->parent_ != this) return;
    child->localZOrder_ = localZOrder;
    // A fresh arrival number moves the child to the end of its equals, so it is drawn over them:
    // with A, B, C at the same z, reordering A gives B, C, A.
    child->orderOfArrival_ = ++g_arrivalCounter;
    childrenDirty_ = true;
}

void Node::setLocalZOrder(int z) {
    if (parent_)
        parent_->reorderChild(this, z);
    else
        localZOrder_ = z;
}

Scene* Node::getScene() const {
    const Node* n = this;
    while (n->parent_)
        n = n->parent_;
    // Null when the topmost ancestor is not a Scene, as in a tree not yet attached to one.
    return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

void Node::setUserObject(Ref* object) {
    // Retain first: when the same object is set again, releasing first could destroy it.
    if (object) object->retain();
    if (userObject_) userObject_->release();
    userObject_ = object;
}

// --- geometry -----------------------------------------------------------------------------------

void Node::setPosition(const Vec2& p) {
    position_ = p;
}
void Node::setAnchorPoint(const Vec2& a) {
    anchorPoint_ = a;
}
void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    ignoreAnchor_ = ignore;
}
void Node::setContentSize(const Size& s) {
    contentSize_ = s;
}
void Node::setScaleX(float s) {
    scaleX_ = s;
}
void Node::setScaleY(float s) {
    scaleY_ = s;
}
void Node::setRotation(float degrees) {
    rotation_ = degrees;
}

Vec2 Node::getAnchorPointInPoints() const {
    return Vec2(anchorPoint_.x * contentSize_.width, anchorPoint_.y * contentSize_.height);
}

AffineTransform Node::getNodeToParentTransform() const {
    Vec2 anchor = getAnchorPointInPoints();
    // With the anchor ignored, position_ places the origin of the unscaled, unrotated node instead
    // of its anchor point; scaling and rotation still work about the anchor.
    Vec2 pos = ignoreAnchor_ ? position_ + anchor : position_;
    float rad = -rotation_ * 3.14159265358979323846f / 180.0f; // clockwise degrees
    float c = 1, s = 0;
    if (rotation_ != 0) {
        c = std::cos(rad);
        s = std::sin(rad);
    }
    AffineTransform t;
    t.a = c * scaleX_;
    t.b = s * scaleX_;
    t.c = -s * scaleY_;
    t.d = c * scaleY_;
    // Chosen so that the anchor point lands on pos. For a 100 by 50 node with anchor (0.5, 0.5),
    // scale 2, no rotation and position (200, 100), tx is 200 - 2 * 50 = 100 and ty is 100 - 2 *
    // 25 = 50.
    t.tx = pos.x - (t.a * anchor.x + t.c * anchor.y);
    t.ty = pos.y - (t.b * anchor.x + t.d * anchor.y);
    return t;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    for (const Node* p = parent_; p; p = p->parent_)
        t = p->getNodeToParentTransform().concat(t);
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const {
    return getNodeToWorldTransform().inverse();
}

Vec2 Node::convertToNodeSpace(const Vec2& world) const {
    return getWorldToNodeTransform().apply(world);
}
Vec2 Node::convertToWorldSpace(const Vec2& local) const {
    return getNodeToWorldTransform().apply(local);
}
Vec2 Node::convertToNodeSpaceAR(const Vec2& world) const {
    return convertToNodeSpace(world) - getAnchorPointInPoints();
}
Vec2 Node::convertToWorldSpaceAR(const Vec2& local) const {
    return convertToWorldSpace(local + getAnchorPointInPoints());
}
Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
    return convertToNodeSpace(touch->getLocation());
}

Rect Node::getBoundingBox() const {
    return transformedBounds(getNodeToParentTransform(), contentSize_);
}

// Multiplies up the ancestors and stops at the first that does not cascade, which matches the 255
// that makeDrawContexts hands to the children of such a node. Opacity 128 under a cascading parent
// of 128 gives 64.
uint8_t Node::getDisplayedOpacity() const {
    unsigned o = opacity_;
    for (const Node *child = this, *p = parent_; p; child = p, p = p->parent_) {
        if (!p->cascadeOpacity_) break;
        o = o * p->opacity_ / 255;
        (void)child;
    }
    return static_cast<uint8_t>(o);
}

// --- life in the running scene --------------------------------------------------------------------

void Node::onEnter() {
    // Set before the children enter, so that a child added from one of their onEnter calls is
    // entered by addChild at once; it is not in the snapshot and would otherwise be missed.
    running_ = true;
    resume();
    // Children may be added or removed by their onEnter: walk a snapshot.
    std::vector<Node*> snapshot = children_;
    for (Node* c : snapshot)
        c->retain();
    for (Node* c : snapshot) {
        if (c->parent_ == this && !c->running_) c->onEnter();
        c->release();
    }
}

void Node::onExit() {
    pause();
    running_ = false;
    std::vector<Node*> snapshot = children_;
    for (Node* c : snapshot)
        c->retain();
    for (Node* c : snapshot) {
        if (c->running_) c->onExit();
        c->release();
    }
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    for (Node* c : children_)
        c->cleanup();
}

// --- actions ------------------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    assert(action && "runAction: the action is null");
    if (!action) return nullptr;
    Director::getInstance()->getActionManager()->addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() {
    Director::getInstance()->getActionManager()->removeAllActionsFromTarget(this);
}
void Node::stopAction(Action* action) {
    Director::getInstance()->getActionManager()->removeAction(action);
}
void Node::stopActionByTag(int tag) {
    Director::getInstance()->getActionManager()->removeActionByTag(tag, this);
}
Action* Node::getActionByTag(int tag) const {
    return Director::getInstance()->getActionManager()->getActionByTag(tag, this);
}
size_t Node::getNumberOfRunningActions() const {
    return Director::getInstance()->getActionManager()->getNumberOfRunningActionsInTarget(this);
}

void Node::pause() {
    Director* d = Director::getInstance();
    d->getActionManager()->pauseTarget(this);
    d->getScheduler()->pauseTarget(this);
    d->getEventDispatcher()->pauseEventListenersForTarget(this);
}

void Node::resume() {
    Director* d = Director::getInstance();
    d->getActionManager()->resumeTarget(this);
    d->getScheduler()->resumeTarget(this);
    d->getEventDispatcher()->resumeEventListenersForTarget(this);
}

// --- scheduled callbacks --------------------------------------------------------------------------

void Node::schedule(const Scheduler::Callback& callback, float interval, unsigned repeat, float delay,
                    const std::string& key) {
    getScheduler()->schedule(callback, this, interval, repeat, delay, !running_, key);
}

void Node::schedule(const Scheduler::Callback& callback, float interval, const std::string& key) {
    schedule(callback, interval, Scheduler::REPEAT_FOREVER, 0.0f, key);
}

void Node::scheduleOnce(const Scheduler::Callback& callback, float delay, const std::string& key) {
    schedule(callback, 0.0f, 0, delay, key);
}

void Node::unschedule(const std::string& key) {
    getScheduler()->unschedule(key, this);
}
bool Node::isScheduled(const std::string& key) const {
    return getScheduler()->isScheduled(key, this);
}
void Node::unscheduleAllCallbacks() {
    getScheduler()->unscheduleAllForTarget(this);
}

void Node::scheduleUpdate() {
    // An ordinary keyed callback, so isScheduled and unschedule also work with this key, and other
    // callbacks on the node need different ones.
    schedule([this](float dt) { update(dt); }, 0.0f, "__update");
}
void Node::unscheduleUpdate() {
    unschedule("__update");
}

EventDispatcher* Node::getEventDispatcher() const {
    return Director::getInstance()->getEventDispatcher();
}
Scheduler* Node::getScheduler() const {
    return Director::getInstance()->getScheduler();
}

// --- drawing ------------------------------------------------------------------------------------

void Node::makeDrawContexts(const DrawContext& parent, DrawContext& own, DrawContext& forChildren) const {
    own.transform = parent.transform.concat(getNodeToParentTransform());
    // What this node shows: its own opacity and colour times what its parent cascades down.
    own.opacity = static_cast<uint8_t>(unsigned(opacity_) * parent.opacity / 255);
    own.color = Color3B(uint8_t(unsigned(color_.r) * parent.color.r / 255),
                        uint8_t(unsigned(color_.g) * parent.color.g / 255),
                        uint8_t(unsigned(color_.b) * parent.color.b / 255));
    // The transform is passed down in every case. Only opacity and colour can be cut off, and the
    // children then start again from opaque or white.
    forChildren = own;
    if (!cascadeOpacity_) forChildren.opacity = 255;
    if (!cascadeColor_) forChildren.color = Color3B::WHITE;
}

void Node::visit(Renderer* renderer, const DrawContext& parent) {
    if (!visible_) return;
    DrawContext ctx, forChildren;
    makeDrawContexts(parent, ctx, forChildren);
    sortChildren();
    size_t i = 0;
    // Children with negative z are drawn first and so lie behind this node; i carries over, and
    // the second loop draws the rest in front. This relies on the sort just above.
    for (; i < children_.size() && children_[i]->localZOrder_ < 0; ++i)
        children_[i]->visit(renderer, forChildren);
    draw(renderer, ctx);
    for (; i < children_.size(); ++i)
        children_[i]->visit(renderer, forChildren);
}

// Replays makeDrawContexts from the root down to this node, starting from a default context, to
// get what visit would pass to its children without drawing. visible_ is not looked at.
DrawContext Node::getChildrenDrawContext() const {
    std::vector<const Node*> chain;
    for (const Node* n = this; n; n = n->parent_)
        chain.push_back(n);
    DrawContext ctx, own, forChildren;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        (*it)->makeDrawContexts(ctx, own, forChildren);
        ctx = forChildren;
    }
    return ctx;
}

// Keeps to the order of visit, with summarizeDraw in the place of draw, because the hash depends
// on order. A hidden node adds nothing itself, though its parent still counts it. Once cacheable
// is false, nodes not yet reached add nothing.
void Node::summarizeTree(DrawSummary& summary, const DrawContext& parent) {
    if (!visible_ || !summary.cacheable) return;
    DrawContext ctx, forChildren;
    makeDrawContexts(parent, ctx, forChildren);
    sortChildren();
    const Node* self = this;
    summary.add(self);
    summary.add(ctx.transform);
    summary.add(ctx.opacity);
    summary.add(ctx.color);
    summary.add(children_.size());
    size_t i = 0;
    for (; i < children_.size() && children_[i]->localZOrder_ < 0; ++i)
        children_[i]->summarizeTree(summary, forChildren);
    summarizeDraw(summary, ctx);
    for (; i < children_.size(); ++i)
        children_[i]->summarizeTree(summary, forChildren);
}

void DrawSummary::add(const void* bytes, size_t size) {
    const auto* p = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < size; ++i) {
        // Mixing each byte in before the multiplication makes the result depend on byte order.
        hash ^= p[i];
        hash *= 1099511628211ull;
    }
}

void DrawSummary::cover(const Rect& r) {
    if (r.size.width <= 0 || r.size.height <= 0) return;
    // Empty bounds mean nothing has been covered yet, so the first real rectangle replaces them; a
    // union would stretch the area to wherever the empty one lies.
    if (bounds.size.width <= 0 || bounds.size.height <= 0) {
        bounds = r;
        return;
    }
    const float x0 = std::min(bounds.getMinX(), r.getMinX()), y0 = std::min(bounds.getMinY(), r.getMinY());
    const float x1 = std::max(bounds.getMaxX(), r.getMaxX()), y1 = std::max(bounds.getMaxY(), r.getMaxY());
    bounds = Rect(x0, y0, x1 - x0, y1 - y0);
}

} // namespace engine
