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
    // The letters, in a row from A (W A S D arrive as the arrows: they steer on the board).
    KEY_A = 124,
    KEY_B = 125,
    KEY_C = 126,
    KEY_D = 127,
    KEY_E = 128,
    KEY_F = 129,
    KEY_G = 130,
    KEY_H = 131,
    KEY_I = 132,
    KEY_J = 133,
    KEY_K = 134,
    KEY_L = 135,
    KEY_M = 136,
    KEY_N = 137,
    KEY_O = 138,
    KEY_P = 139,
    KEY_Q = 140,
    KEY_R = 141,
    KEY_S = 142,
    KEY_T = 143,
    KEY_U = 144,
    KEY_V = 145,
    KEY_W = 146,
    KEY_X = 147,
    KEY_Y = 148,
    KEY_Z = 149,
};

/// Modifier keys held with a key, as bits of EventKeyboard::getModifiers.
enum KeyModifier : unsigned {
    KEYMOD_NONE = 0,
    KEYMOD_SHIFT = 1,
    KEYMOD_CTRL = 2,
    KEYMOD_ALT = 4,
    KEYMOD_GUI = 8, ///< the Command key on a Mac, the Windows key elsewhere
};

/// Which button of the mouse made a touch; fingers and the left button are the primary one.
enum class TouchButton : int { PRIMARY = 0, SECONDARY = 1, MIDDLE = 2 };

/// The custom event a platform sends when the mouse wheel turns; its user data is a MouseWheel.
inline constexpr const char* kMouseWheelEvent = "engine.mouseWheel";
struct MouseWheel {
    float notches = 0; ///< > 0: turned away from the user (show what lies above)
    Vec2 location;     ///< the pointer, design points
};

/// The custom event the director sends, once in a frame, when the visible area has changed
/// shape since the last frame (a resized window, full screen, a phone turned); its user data is a
/// ScreenShape. Scenes and windows lay themselves out again for the new area.
inline constexpr const char* kScreenShapeEvent = "engine.screenShape";
struct ScreenShape {
    Vec2 visibleOrigin; ///< the new visible area, design points
    Size visibleSize;
    Size frameSize; ///< the frame, pixels
};

/// The custom event a platform sends for a replay's `deal` line: the game deals its next level
/// from this seed, as the simulator dealt the game it replays. Its user data is a uint64_t.
inline constexpr const char* kDealEvent = "engine.deal";

class Touch : public Ref {
  public:
    static Touch* create(int id, const Vec2& location, TouchButton button = TouchButton::PRIMARY);
    int getId() const { return id_; }
    /// The mouse button held for this touch (the right one: SECONDARY).
    TouchButton getButton() const { return button_; }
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
    TouchButton button_ = TouchButton::PRIMARY;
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
    EventKeyboard(KeyCode code, bool pressed, unsigned modifiers = KEYMOD_NONE)
        : Event(Type::KEYBOARD), code_(code), pressed_(pressed), modifiers_(modifiers) {}
    KeyCode getKeyCode() const { return code_; }
    bool isPressed() const { return pressed_; }
    /// KeyModifier bits held with the key.
    unsigned getModifiers() const { return modifiers_; }

  private:
    KeyCode code_;
    bool pressed_;
    unsigned modifiers_;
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
    /// Touches of the mouse's other buttons (right, middle) reach only listeners that take them;
    /// the left button and fingers reach every listener.
    void setTakesOtherButtons(bool take) { otherButtons_ = take; }
    bool takesOtherButtons() const { return otherButtons_; }

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

  private:
    EventListenerTouchOneByOne() : EventListener(Type::TOUCH_ONE_BY_ONE) {}
    friend class EventDispatcher;
    bool swallow_ = false;
    bool otherButtons_ = false;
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
