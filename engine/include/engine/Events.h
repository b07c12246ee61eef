// Touches, keys and custom events, and their listeners. Touch listeners are one-by-one: a
// listener that returns true from onTouchBegan claims the touch and gets its moves and end; with
// swallowing on, listeners behind it never see the touch.
#pragma once

#include <functional>
#include <string>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace engine {

class Node;

/// Key codes keep the game's numbers: back = 6, menu = 15.
enum class KeyCode : int {
    KEY_NONE = 0,
    KEY_BACK = 6,
    KEY_MENU = 15,
    KEY_SPACE = 59,
    KEY_ENTER = 164,
    KEY_F11 = 57,
    KEY_PAGE_UP = 38,
    KEY_PAGE_DOWN = 44,
    // Playing without a pointer: arrows (and W A S D), Tab, the hint and pause keys, the props.
    KEY_TAB = 37,
    KEY_LEFT_ARROW = 26,
    KEY_RIGHT_ARROW = 27,
    KEY_UP_ARROW = 28,
    KEY_DOWN_ARROW = 29,
    KEY_1 = 77,
    KEY_2 = 78,
    KEY_3 = 79,
    KEY_4 = 80,
    KEY_H = 131,
    KEY_P = 139,
};

/// The custom event a platform sends when the mouse wheel turns; its user data is a MouseWheel.
inline constexpr const char* kMouseWheelEvent = "engine.mouseWheel";
struct MouseWheel {
    float notches = 0; ///< > 0: turned away from the user (show what lies above)
    Vec2 location;     ///< the pointer, design points
};

class Touch : public Ref {
  public:
    static Touch* create(int id, const Vec2& location);
    int getId() const { return id_; }
    /// Design points, y up.
    Vec2 getLocation() const { return location_; }
    Vec2 getStartLocation() const { return start_; }
    Vec2 getPreviousLocation() const { return previous_; }
    Vec2 getDelta() const { return location_ - previous_; }
    void moveTo(const Vec2& location) {
        previous_ = location_;
        location_ = location;
    }

  private:
    int id_ = 0;
    Vec2 location_, start_, previous_;
};

class Event {
  public:
    enum class Type { TOUCH, KEYBOARD, CUSTOM };
    explicit Event(Type type) : type_(type) {}
    virtual ~Event() = default;
    Type getType() const { return type_; }
    /// The node of the listener being called, if it has one.
    Node* getCurrentTarget() const { return currentTarget_; }
    void setCurrentTarget(Node* n) { currentTarget_ = n; }
    void stopPropagation() { stopped_ = true; }
    bool isStopped() const { return stopped_; }

  private:
    Type type_;
    Node* currentTarget_ = nullptr;
    bool stopped_ = false;
};

class EventTouch : public Event {
  public:
    enum class Phase { BEGAN, MOVED, ENDED, CANCELLED };
    explicit EventTouch(Phase phase) : Event(Type::TOUCH), phase_(phase) {}
    Phase getPhase() const { return phase_; }

  private:
    Phase phase_;
};

class EventKeyboard : public Event {
  public:
    EventKeyboard(KeyCode code, bool pressed) : Event(Type::KEYBOARD), code_(code), pressed_(pressed) {}
    KeyCode getKeyCode() const { return code_; }
    bool isPressed() const { return pressed_; }

  private:
    KeyCode code_;
    bool pressed_;
};

class EventCustom : public Event {
  public:
    explicit EventCustom(std::string name) : Event(Type::CUSTOM), name_(std::move(name)) {}
    const std::string& getEventName() const { return name_; }
    void setUserData(void* data) { data_ = data; }
    /// The pointer-sized payload given to dispatchCustomEvent.
    void* getUserData() const { return data_; }

  private:
    std::string name_;
    void* data_ = nullptr;
};

class EventListener : public Ref {
  public:
    enum class Type { TOUCH_ONE_BY_ONE, KEYBOARD, CUSTOM };
    Type getType() const { return type_; }
    /// A fresh, unregistered, auto-released copy with the same callbacks.
    virtual EventListener* clone() const = 0;
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    bool isRegistered() const { return registered_; }
    Node* getAssociatedNode() const { return node_; }
    int getFixedPriority() const { return fixedPriority_; }

  protected:
    explicit EventListener(Type type) : type_(type) {}
    friend class EventDispatcher;
    Type type_;
    bool enabled_ = true;
    bool registered_ = false;
    bool paused_ = false;
    Node* node_ = nullptr;  // scene-graph priority when set
    int fixedPriority_ = 0; // used when node_ is null
    unsigned serial_ = 0;   // registration order among equal priorities
};

class EventListenerTouchOneByOne : public EventListener {
  public:
    static EventListenerTouchOneByOne* create();
    EventListenerTouchOneByOne* clone() const override;
    void setSwallowTouches(bool swallow) { swallow_ = swallow; }
    bool isSwallowTouches() const { return swallow_; }

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

  private:
    EventListenerTouchOneByOne() : EventListener(Type::TOUCH_ONE_BY_ONE) {}
    friend class EventDispatcher;
    bool swallow_ = false;
    std::vector<int> claimed_; // touch ids this listener took
};

class EventListenerKeyboard : public EventListener {
  public:
    static EventListenerKeyboard* create();
    EventListenerKeyboard* clone() const override;
    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;

  private:
    EventListenerKeyboard() : EventListener(Type::KEYBOARD) {}
};

class EventListenerCustom : public EventListener {
  public:
    static EventListenerCustom* create(const std::string& name, const std::function<void(EventCustom*)>& fn);
    EventListenerCustom* clone() const override;
    const std::string& getEventName() const { return name_; }
    std::function<void(EventCustom*)> onEvent;

  private:
    EventListenerCustom() : EventListener(Type::CUSTOM) {}
    std::string name_;
};

} // namespace engine
