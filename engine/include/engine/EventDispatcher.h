// Delivers touches, keys and custom events to listeners. Scene-graph listeners are ordered
// front-most first (the reverse of drawing order); fixed-priority listeners with a negative
// priority come before them and positive ones after, lower values first. Listeners may be added
// or removed from inside callbacks: additions take effect after the current dispatch, removals
// at once.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Events.h"

namespace engine {

class EventDispatcher {
  public:
    ~EventDispatcher();
    /// Ties the listener to `node`: it is paused while the node is not in the running scene and
    /// removed when the node dies. One listener object serves one node; use clone() for more.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    /// Priority 0 is reserved for scene-graph listeners.
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    EventListenerCustom* addCustomEventListener(const std::string& name,
                                                const std::function<void(EventCustom*)>& callback);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node, bool recursive = false);
    void removeCustomEventListeners(const std::string& name);
    void removeAllEventListeners();
    void pauseEventListenersForTarget(Node* node, bool recursive = false);
    void resumeEventListenersForTarget(Node* node, bool recursive = false);
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

    void dispatchEvent(Event* event);
    void dispatchCustomEvent(const std::string& name, void* userData = nullptr);

    /// Entry points for the platform (and tests): touches in design points; a touch of the
    /// mouse's other buttons goes only to listeners that take them.
    void touchBegan(int id, const Vec2& location, TouchButton button = TouchButton::PRIMARY);
    void touchMoved(int id, const Vec2& location);
    void touchEnded(int id, const Vec2& location);
    void touchCancelled(int id, const Vec2& location);
    /// `modifiers`: the KeyModifier bits held with the key.
    void keyPressed(KeyCode code, unsigned modifiers = KEYMOD_NONE);
    void keyReleased(KeyCode code, unsigned modifiers = KEYMOD_NONE);

    size_t listenerCount() const;
    /// Touches currently down.
    size_t activeTouchCount() const { return touches_.size(); }

  private:
    void addListener(EventListener* listener);
    void sortedTouchListeners(std::vector<EventListener*>& out);
    void dispatchTouch(EventTouch::Phase phase, Touch* touch);
    void dispatchKeyboard(EventKeyboard* event);
    void cleanRemoved();
    bool isListenerActive(const EventListener* l) const;
    static void numberInDrawOrder(Node* node, unsigned& next);

    std::vector<EventListener*> listeners_;
    std::vector<EventListener*> pendingAdds_;
    std::unordered_map<int, Touch*> touches_;
    std::vector<EventListener*> scratch_;
    int dispatching_ = 0;
    bool needsClean_ = false;
    bool enabled_ = true;
    unsigned nextSerial_ = 1;
};

} // namespace engine
