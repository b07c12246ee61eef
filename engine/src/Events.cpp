/*
 * Creates touches and event listeners as autoreleased objects and copies listeners. Each clone
 * goes through the matching create, so a copy has the same ownership as a fresh listener and
 * shares nothing with its source but what the copied callbacks capture.
 */
#include "engine/Events.h"

namespace engine {

Touch* Touch::create(int id, const Vec2& location, TouchButton button) {
    auto* t = new Touch();
    t->id_ = id;
    t->button_ = button;
    // A new touch has not moved yet, so its start, previous and current positions agree.
    t->location_ = t->start_ = t->previous_ = location;
    t->autorelease();
    return t;
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* l = new EventListenerTouchOneByOne();
    l->autorelease();
    return l;
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::clone() const {
    // Starts from defaults and copies field by field; a setting not assigned here keeps its
    // default in the clone.
    auto* l = create();
    l->onTouchBegan = onTouchBegan;
    l->onTouchMoved = onTouchMoved;
    l->onTouchEnded = onTouchEnded;
    l->onTouchCancelled = onTouchCancelled;
    l->swallow_ = swallow_;
    l->otherButtons_ = otherButtons_;
    return l;
}

EventListenerKeyboard* EventListenerKeyboard::create() {
    auto* l = new EventListenerKeyboard();
    l->autorelease();
    return l;
}

EventListenerKeyboard* EventListenerKeyboard::clone() const {
    auto* l = create();
    l->onKeyPressed = onKeyPressed;
    l->onKeyReleased = onKeyReleased;
    return l;
}

EventListenerCustom* EventListenerCustom::create(const std::string& name,
                                                 const std::function<void(EventCustom*)>& fn) {
    auto* l = new EventListenerCustom();
    l->name_ = name;
    l->onEvent = fn;
    l->autorelease();
    return l;
}

EventListenerCustom* EventListenerCustom::clone() const {
    return create(name_, onEvent);
}

} // namespace engine
