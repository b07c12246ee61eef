/*
 * Maps the game's named events onto the engine's custom events, keeping no listener list of its
 * own. Sending goes through the bus node's dispatcher and registration through the owner's, so a
 * listener is reached when both are the same dispatcher.
 */
#include "app/GameEvent.h"

#include "engine/Director.h"
#include "engine/EventDispatcher.h"

GameEvent* GameEvent::getInstance() {
    static GameEvent* instance = [] {
        auto* bus = new GameEvent();
        bus->init(); // the one reference is the bus's own, never released
        return bus;
    }();
    return instance;
}

// A null owner falls back to the director's dispatcher.
static engine::EventDispatcher* dispatcherOf(engine::Node* owner) {
    return owner ? owner->getEventDispatcher() : engine::Director::getInstance()->getEventDispatcher();
}

void GameEvent::dispatch(const std::string& name, void* payload) {
    dispatcherOf(getInstance())->dispatchCustomEvent(name, payload);
}

void GameEvent::addEventListener(engine::Node* owner, const std::string& name, const Callback& callback) {
    dispatcherOf(owner)->addCustomEventListener(name, callback);
}

void GameEvent::removeEventListener(engine::Node* owner, const std::string& name) {
    dispatcherOf(owner)->removeCustomEventListeners(name);
}
