/*
 * Delivers touch, keyboard and custom events to registered listeners. The dispatcher holds a
 * reference on each listener from registration until cleanRemoved() drops it. Handlers may add or
 * remove listeners while an event is being delivered: dispatching_ counts the nesting, additions
 * wait in pendingAdds_, removals only clear registered_, and the lists are brought up to date when
 * the count is back to zero. Each dispatch works on its own retained list of listeners and checks
 * every one again just before calling it. Touches are kept by id between began and ended or
 * cancelled.
 */
#include "engine/EventDispatcher.h"

#include <algorithm>
#include <cassert>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Scene.h"

namespace engine {

EventDispatcher::~EventDispatcher() {
    for (EventListener* l : listeners_)
        l->release();
    for (EventListener* l : pendingAdds_)
        l->release();
    // Touches still down hold the reference taken in touchBegan().
    for (auto& [id, t] : touches_)
        t->release();
}

void EventDispatcher::addListener(EventListener* listener) {
    assert(listener && !listener->registered_ && "listener already registered: use clone() for another node");
    // Where asserts are compiled out, a null or already registered listener is ignored.
    if (!listener || listener->registered_) return;
    listener->retain();
    listener->registered_ = true;
    // Serials grow with each registration and break ties when touch listeners are sorted.
    listener->serial_ = nextSerial_++;
    // A listener added from a handler goes to the waiting list, so it does not see the event being
    // delivered.
    if (dispatching_ > 0)
        pendingAdds_.push_back(listener);
    else
        listeners_.push_back(listener);
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    assert(node && "scene-graph listeners need a node");
    if (!listener || !node) return;
    listener->node_ = node;
    listener->fixedPriority_ = 0;
    // A node that is not running yet gets a paused listener, which resumeEventListenersForTarget()
    // wakes.
    listener->paused_ = !node->isRunning();
    addListener(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
    assert(priority != 0 && "fixed priority 0 is reserved for scene-graph listeners");
    if (!listener) return;
    listener->node_ = nullptr;
    // Zero is turned into 1 where the assert is compiled out, so the listener sorts after the
    // scene graph.
    listener->fixedPriority_ = priority == 0 ? 1 : priority;
    listener->paused_ = false;
    addListener(listener);
}

EventListenerCustom*
EventDispatcher::addCustomEventListener(const std::string& name,
                                        const std::function<void(EventCustom*)>& callback) {
    EventListenerCustom* l = EventListenerCustom::create(name, callback);
    // Registered with fixed priority 1. The returned pointer can be passed to
    // removeEventListener().
    addEventListenerWithFixedPriority(l, 1);
    return l;
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener || !listener->registered_) return;
    // Clearing the flag silences the listener at once, even for the rest of the current dispatch.
    // The entry itself leaves the list in cleanRemoved().
    listener->registered_ = false;
    needsClean_ = true;
    if (dispatching_ == 0) cleanRemoved();
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
    if (!node) return;
    for (EventListener* l : listeners_)
        if (l->node_ == node && l->registered_) {
            l->registered_ = false;
            needsClean_ = true;
        }
    // Listeners added during this dispatch are not in the main list yet, so both lists must be
    // searched.
    for (EventListener* l : pendingAdds_)
        if (l->node_ == node && l->registered_) {
            l->registered_ = false;
            needsClean_ = true;
        }
    if (recursive)
        for (Node* c : node->getChildren())
            removeEventListenersForTarget(c, true);
    if (dispatching_ == 0) cleanRemoved();
}

void EventDispatcher::removeCustomEventListeners(const std::string& name) {
    auto mark = [&](EventListener* l) {
        if (l->type_ == EventListener::Type::CUSTOM &&
            static_cast<EventListenerCustom*>(l)->getEventName() == name && l->registered_) {
            l->registered_ = false;
            needsClean_ = true;
        }
    };
    for (EventListener* l : listeners_)
        mark(l);
    for (EventListener* l : pendingAdds_)
        mark(l);
    if (dispatching_ == 0) cleanRemoved();
}

void EventDispatcher::removeAllEventListeners() {
    for (EventListener* l : listeners_)
        l->registered_ = false;
    for (EventListener* l : pendingAdds_)
        l->registered_ = false;
    needsClean_ = true;
    if (dispatching_ == 0) cleanRemoved();
}

void EventDispatcher::pauseEventListenersForTarget(Node* node, bool recursive) {
    // Only a flag changes, so this needs no cleanup and works in the middle of a dispatch.
    for (EventListener* l : listeners_)
        if (l->node_ == node) l->paused_ = true;
    for (EventListener* l : pendingAdds_)
        if (l->node_ == node) l->paused_ = true;
    if (recursive)
        for (Node* c : node->getChildren())
            pauseEventListenersForTarget(c, true);
}

void EventDispatcher::resumeEventListenersForTarget(Node* node, bool recursive) {
    for (EventListener* l : listeners_)
        if (l->node_ == node) l->paused_ = false;
    for (EventListener* l : pendingAdds_)
        if (l->node_ == node) l->paused_ = false;
    if (recursive)
        for (Node* c : node->getChildren())
            resumeEventListenersForTarget(c, true);
}

void EventDispatcher::cleanRemoved() {
    if (dispatching_ > 0) return;
    // Waiting listeners are merged before the sweep, so one that was added and removed within the
    // same dispatch is found and released too.
    if (!pendingAdds_.empty()) {
        listeners_.insert(listeners_.end(), pendingAdds_.begin(), pendingAdds_.end());
        pendingAdds_.clear();
    }
    if (!needsClean_) return;
    needsClean_ = false;
    // Dead listeners are collected first and released after the erase. A release may destroy a
    // listener and run further code, which must find the list already consistent.
    std::vector<EventListener*> dead;
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                    [&](EventListener* l) {
                                        if (l->registered_) return false;
                                        dead.push_back(l);
                                        return true;
                                    }),
                     listeners_.end());
    for (EventListener* l : dead) {
        // Someone else may still hold the listener, so its link to the node is cut here.
        l->node_ = nullptr;
        l->release();
    }
}

bool EventDispatcher::isListenerActive(const EventListener* l) const {
    if (!l->registered_ || !l->enabled_ || l->paused_) return false;
    // Fixed-priority listeners have no node and skip this test.
    if (l->node_ && !l->node_->isRunning()) return false;
    return true;
}

size_t EventDispatcher::listenerCount() const {
    size_t n = 0;
    // Listeners marked as removed but not yet swept are left out, and waiting ones are counted.
    for (EventListener* l : listeners_)
        if (l->registered_) ++n;
    for (EventListener* l : pendingAdds_)
        if (l->registered_) ++n;
    return n;
}

// Numbers every node of the running scene in drawing order (1 = drawn first).
void EventDispatcher::numberInDrawOrder(Node* node, unsigned& next) {
    const auto& children = node->getChildren();
    size_t i = 0;
    // Children with negative z are numbered before their parent. This relies on the children being
    // sorted by z, as the loop stops at the first one that is not negative.
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
        numberInDrawOrder(children[i], next);
    // With children at z -1 and z 2, the first gets 1, this node 2 and the last 3.
    node->eventOrder_ = ++next;
    for (; i < children.size(); ++i)
        numberInDrawOrder(children[i], next);
}

void EventDispatcher::sortedTouchListeners(std::vector<EventListener*>& out) {
    out.clear();
    bool anySceneGraph = false;
    for (EventListener* l : listeners_)
        if (l->type_ == EventListener::Type::TOUCH_ONE_BY_ONE && isListenerActive(l)) {
            out.push_back(l);
            if (l->node_) anySceneGraph = true;
        }
    // Walking the whole scene is skipped when no active touch listener is tied to a node.
    if (anySceneGraph) {
        unsigned next = 0;
        if (Scene* s = Director::getInstance()->getRunningScene()) numberInDrawOrder(s, next);
    }
    auto orderOf = [&](const EventListener* l) -> unsigned { return l->node_ ? l->node_->eventOrder_ : 0; };
    // For example, fixed -5, a node numbered 9, a node numbered 3 and fixed 2 are called in
    // exactly that order.
    std::stable_sort(out.begin(), out.end(), [&](const EventListener* a, const EventListener* b) {
        // Groups: negative fixed priorities, then the scene graph (front-most first), then positive.
        auto group = [](const EventListener* l) { return l->node_ ? 1 : (l->fixedPriority_ < 0 ? 0 : 2); };
        int ga = group(a), gb = group(b);
        if (ga != gb) return ga < gb;
        if (ga == 1) {
            unsigned oa = orderOf(a), ob = orderOf(b);
            if (oa != ob) return oa > ob;
            // On the same node the newest listener goes first. Equal fixed priorities below work
            // the other way, oldest first.
            return a->serial_ > b->serial_;
        }
        if (a->fixedPriority_ != b->fixedPriority_) return a->fixedPriority_ < b->fixedPriority_;
        return a->serial_ < b->serial_;
    });
}

void EventDispatcher::dispatchTouch(EventTouch::Phase phase, Touch* touch) {
    if (!enabled_) return;
    ++dispatching_;
    std::vector<EventListener*> ordered;
    // Borrows the capacity of scratch_ to avoid an allocation per touch. A handler that dispatches
    // another touch finds scratch_ empty and so cannot disturb this list.
    ordered.swap(scratch_);
    sortedTouchListeners(ordered);
    // Handlers may remove listeners, so each is kept alive until the loop is over.
    for (EventListener* l : ordered)
        l->retain();
    EventTouch event(phase);
    for (EventListener* base : ordered) {
        auto* l = static_cast<EventListenerTouchOneByOne*>(base);
        if (!isListenerActive(l)) {
            // A listener that goes away while it holds the touch forgets it.
            if (phase != EventTouch::Phase::BEGAN) {
                auto it = std::find(l->claimed_.begin(), l->claimed_.end(), touch->getId());
                if (it != l->claimed_.end()) l->claimed_.erase(it);
            }
            continue;
        }
        event.setCurrentTarget(l->node_);
        if (phase == EventTouch::Phase::BEGAN) {
            // Buttons other than the primary one reach only listeners that asked for them.
            if (touch->getButton() != TouchButton::PRIMARY && !l->otherButtons_) continue;
            // Without an onTouchBegan handler a listener never claims a touch, and so gets no
            // later phase of it either.
            bool claimed = l->onTouchBegan ? l->onTouchBegan(touch, &event) : false;
            // A listener that removed itself inside the callback must not claim the touch.
            if (claimed && l->registered_) {
                l->claimed_.push_back(touch->getId());
                // Listeners further back never see the start, so they claim nothing and hear
                // nothing more of this touch.
                if (l->swallow_) break;
            }
        } else {
            auto it = std::find(l->claimed_.begin(), l->claimed_.end(), touch->getId());
            // Moves, ends and cancels go only to listeners that claimed this id.
            if (it == l->claimed_.end()) continue;
            if (phase == EventTouch::Phase::MOVED) {
                if (l->onTouchMoved) l->onTouchMoved(touch, &event);
            } else {
                // The claim is dropped before the callback, so the listener no longer owns the
                // touch when its handler runs.
                l->claimed_.erase(std::find(l->claimed_.begin(), l->claimed_.end(), touch->getId()));
                if (phase == EventTouch::Phase::ENDED) {
                    if (l->onTouchEnded) l->onTouchEnded(touch, &event);
                } else if (l->onTouchCancelled) {
                    l->onTouchCancelled(touch, &event);
                }
            }
            if (l->swallow_ && l->registered_) {
                // A swallowing owner keeps the touch to itself.
                if (event.isStopped()) break;
            }
        }
        if (event.isStopped()) break;
    }
    for (EventListener* l : ordered)
        l->release();
    ordered.clear();
    // Hands the emptied buffer back for the next touch.
    scratch_.swap(ordered);
    // The count must drop first, because cleanRemoved() does nothing while it is above zero.
    --dispatching_;
    cleanRemoved();
}

void EventDispatcher::dispatchKeyboard(EventKeyboard* event) {
    if (!enabled_) return;
    ++dispatching_;
    std::vector<EventListener*> active;
    // Keyboard listeners are called in the order they were registered. Priority plays no part
    // here.
    for (EventListener* l : listeners_)
        if (l->type_ == EventListener::Type::KEYBOARD && isListenerActive(l)) active.push_back(l);
    for (EventListener* l : active)
        l->retain();
    for (EventListener* base : active) {
        // An earlier handler may have removed, paused or disabled this one.
        if (!isListenerActive(base)) continue;
        auto* l = static_cast<EventListenerKeyboard*>(base);
        event->setCurrentTarget(l->node_);
        if (event->isPressed()) {
            if (l->onKeyPressed) l->onKeyPressed(event->getKeyCode(), event);
        } else if (l->onKeyReleased) {
            l->onKeyReleased(event->getKeyCode(), event);
        }
        if (event->isStopped()) break;
    }
    for (EventListener* l : active)
        l->release();
    --dispatching_;
    cleanRemoved();
}

void EventDispatcher::dispatchEvent(Event* event) {
    if (!event) return;
    switch (event->getType()) {
    case Event::Type::KEYBOARD:
        dispatchKeyboard(static_cast<EventKeyboard*>(event));
        break;
    case Event::Type::CUSTOM: {
        auto* custom = static_cast<EventCustom*>(event);
        // Custom events do not look at enabled_, so they still go out while touches and keys are
        // switched off.
        ++dispatching_;
        std::vector<EventListener*> matching;
        for (EventListener* l : listeners_)
            if (l->type_ == EventListener::Type::CUSTOM && isListenerActive(l) &&
                static_cast<EventListenerCustom*>(l)->getEventName() == custom->getEventName())
                matching.push_back(l);
        for (EventListener* l : matching)
            l->retain();
        for (EventListener* l : matching) {
            if (!isListenerActive(l)) continue;
            auto* c = static_cast<EventListenerCustom*>(l);
            if (c->onEvent) c->onEvent(custom);
            if (custom->isStopped()) break;
        }
        for (EventListener* l : matching)
            l->release();
        --dispatching_;
        cleanRemoved();
        break;
    }
    case Event::Type::TOUCH:
        break; // touches come in through touchBegan / touchMoved / ...
    }
}

void EventDispatcher::dispatchCustomEvent(const std::string& name, void* userData) {
    // The event lives on the stack and all handlers finish before this returns, so they must not
    // keep the pointer.
    EventCustom event(name);
    event.setUserData(userData);
    dispatchEvent(&event);
}

void EventDispatcher::touchBegan(int id, const Vec2& location, TouchButton button) {
    // An id that is still down is cancelled first at its last known place, so its listeners give
    // up their claims and the old Touch is released.
    if (touches_.count(id)) touchCancelled(id, touches_[id]->getLocation());
    Touch* t = Touch::create(id, location, button);
    // This reference belongs to the touches_ map. touchEnded() or touchCancelled() gives it back.
    t->retain();
    touches_[id] = t;
    dispatchTouch(EventTouch::Phase::BEGAN, t);
}

void EventDispatcher::touchMoved(int id, const Vec2& location) {
    auto it = touches_.find(id);
    // Moves for an id that is not down are ignored.
    if (it == touches_.end()) return;
    Touch* t = it->second;
    t->moveTo(location);
    dispatchTouch(EventTouch::Phase::MOVED, t);
}

void EventDispatcher::touchEnded(int id, const Vec2& location) {
    auto it = touches_.find(id);
    if (it == touches_.end()) return;
    Touch* t = it->second;
    // Erased before dispatch, so a handler that starts a new touch with the same id does not
    // cancel this one. The map's reference passes to t and is released at the end.
    touches_.erase(it);
    t->moveTo(location);
    dispatchTouch(EventTouch::Phase::ENDED, t);
    t->release();
}

void EventDispatcher::touchCancelled(int id, const Vec2& location) {
    auto it = touches_.find(id);
    if (it == touches_.end()) return;
    Touch* t = it->second;
    // Same order as in touchEnded(): forget the id, deliver, then release.
    touches_.erase(it);
    t->moveTo(location);
    dispatchTouch(EventTouch::Phase::CANCELLED, t);
    t->release();
}

void EventDispatcher::keyPressed(KeyCode code, unsigned modifiers) {
    // Handlers get a pointer to this local event, which is gone once the call returns.
    EventKeyboard e(code, true, modifiers);
    dispatchKeyboard(&e);
}

void EventDispatcher::keyReleased(KeyCode code, unsigned modifiers) {
    EventKeyboard e(code, false, modifiers);
    dispatchKeyboard(&e);
}

} // namespace engine
