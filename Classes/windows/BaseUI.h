// The base of every pop-up window and of the two main screens: loads a layout by name, finds its
// widgets by name, writes label texts, slides the panel (the root's first child) in over a dimming
// layer and out again, gives buttons their press feedback, and calls one of two virtual callbacks
// (confirm, back) when a window's button is released. Also builds numbers from a digit strip.
// Depends on the engine's layout reader and widgets, the sound manager and the window manager.
#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "engine/Scene.h"
#include "engine/ui/Widget.h"

namespace engine {
class DrawNode;
class EventListenerCustom;
} // namespace engine

class BaseUI : public engine::Layer {
  public:
    using TouchEventType = engine::ui::Widget::TouchEventType;
    using TouchHandler = std::function<void(engine::Ref* sender, TouchEventType type)>;

    /// Slide-in: seconds, elastic period, opacity and fade of the dimming layer.
    static constexpr float kOpenTime = 0.6f;
    static constexpr float kOpenElasticPeriod = 0.55f;
    static constexpr float kDimFadeTime = 0.3f;
    static constexpr int kDimOpacity = 180;
    /// Slide-out of close (to H + 100) and confirm (to H + 300), seconds.
    static constexpr float kCloseTime = 0.2f;
    static constexpr float kCloseRise = 100;
    static constexpr float kConfirmRise = 300;
    /// Children of a pressed button grow to this scale.
    static constexpr float kPressScale = 1.16f;
    /// Root widget folder and file extension.
    static constexpr const char* kLayoutFolder = "merrydenUI/";
    static constexpr const char* kLayoutExtension = ".ExportJson";

    static BaseUI* create();
    bool init() override;
    ~BaseUI() override;

    /// Loads "merrydenUI/<name>.ExportJson" and adds its root at z-order `z` (and `tag`). False,
    /// with nothing added, when the layout cannot be read (the reader logs the path and reason).
    bool initWidget(const std::string& name, int z);
    bool initWidget(const std::string& name, int z, int tag);
    /// Larger text on (app/Comfort.h): every Text of the layout up to kSmallPrintSize points is
    /// drawn larger. initWidget does it for each layout it loads.
    static void enlargeSmallPrint(engine::Node* node);
    static constexpr float kSmallPrintSize = 26;
    /// Larger text on: these widgets (the HUD's numbers) are scaled up.
    void enlargeLabels(std::initializer_list<const char*> names);
    /// The name passed to initWidget, even when the load failed; empty before.
    const std::string& getLayoutName() const { return layoutName_; }
    /// Null until a layout is loaded.
    engine::ui::Widget* getRootWidget() const { return rootWidget_; }
    /// The root's first child, the window's visible frame; null without a layout or children.
    engine::ui::Widget* getPanel() const;
    /// Null unless openPop (or a window's own slide-in) made one.
    engine::LayerColor* getDimLayer() const { return dimLayer_; }

    // Named widgets; each does nothing when there is no layout or no widget of that name.
    engine::ui::Widget* getWidgetByName(const std::string& name) const;
    void setValue(const std::string& name, const std::string& text);
    std::string getValue(const std::string& name) const;
    void setTextValue(const std::string& name, const std::string& text);
    void visible(const std::string& name, bool flag);
    void enabled(const std::string& name, bool flag);

    /// The panel's resting position: centred across the visible area, its middle at 5/9 of the
    /// visible height (on a phone narrower than the design the visible area starts right of 0).
    virtual engine::Vec2 getPos();
    virtual float getPosX();
    virtual float getPosY();

    /// Slides the panel in from above the screen, optionally over a dimming layer. False without
    /// a layout (the dimming layer is made anyway when asked).
    bool openPop(bool dim);
    /// Back buttons: press feedback; on release the panel rises and btBackCallBack runs.
    void close(engine::Ref* sender, TouchEventType type);
    /// Confirm buttons: press feedback; on release the panel rises further and btConfirmCallBack runs.
    void confirm(engine::Ref* sender, TouchEventType type);
    /// Both default to closing the window.
    virtual void btConfirmCallBack();
    virtual void btBackCallBack();
    /// Removes this window and tells the window manager that no window is open; then the
    /// window's onDone runs, once.
    void closePopWin();
    /// What runs once when the window closes itself (closePopWin), whichever way out it took,
    /// before what that way leads to (another window, the map); none: nothing.
    void setOnDone(const std::function<void()>& onDone) { doneCallback_ = onDone; }

    /// A node showing `value` as digit sprites cut from a strip of ten equal cells (0-9), each
    /// cut `extraWidth` points wider. Auto-released; the caller positions and parents it.
    static engine::Node* MakeNumbers(int value, const std::string& stripImage, float extraWidth);

    /// Binds a named button's touch handler (remembered so Enter / Space can press it).
    void bindButton(const std::string& name, const TouchHandler& handler);
    void bindClose(const std::string& name);
    void bindConfirm(const std::string& name);
    /// The button Enter / Space press while this window is the one the back key would close.
    void setDefaultButton(const std::string& name) { defaultButton_ = name; }
    const std::string& getDefaultButton() const { return defaultButton_; }
    /// Presses and releases the default button; false when there is none or it is hidden.
    bool pressDefaultButton();

    // Keys in a window: Tab and the arrows move a visible focus among its bound buttons and
    // switches in reading order (top to bottom, left to right); Enter or Space presses the
    // focused one. The focus starts on the default button, so Enter alone does what it always did.
    /// Moves the focus `step` places on (negative: back), wrapping round; shows its frame.
    void moveFocus(int step);
    /// The focused button's name ("" when the window has none it could focus).
    std::string getFocusedButton() const;
    /// Presses and releases the focused button; false when there is none.
    bool pressFocusedButton();
    /// The bound buttons that can be pressed now, in reading order.
    std::vector<std::string> focusOrder() const;

    /// Keyboard focus: buttons whose centres lie this close in height share a row; the frame's
    /// width and z-order; design points.
    static constexpr float kFocusRowTolerance = 24;
    static constexpr float kFocusFrameWidth = 4;
    static constexpr int kFocusFrameZ = 1000;

    /// Space kept free around a fitted panel, design points.
    static constexpr float kFitMargin = 8;
    /// Scales the panel down (never up) so that it and everything on it (a close button on its
    /// corner) fit the visible area with kFitMargin to spare; 1 where the design fits as drawn.
    void fitPanel();
    /// The scale fitPanel gives the panel.
    float getFitScale() const;
    /// The screen changed shape (engine::kScreenShapeEvent, at most once a frame): the visible
    /// area is read again and a window's panel is fitted and moved by as much as its resting
    /// place moved, so a slide in or out goes on towards the new place. The two main screens and
    /// windows with pieces of their own override it and call it first.
    virtual void onScreenShape();
    /// The panel and its descendants in the panel's own space (what fitPanel fits).
    engine::Rect getPanelExtent() const;

  protected:
    /// Dimming layer, open sound and the elastic slide to `target` (the steps windows with their
    /// own resting point repeat).
    void slideIn(bool dim, const engine::Vec2& target);
    void addDimLayer();
    /// Press feedback shared by close, confirm and the windows' own confirm-like buttons. True
    /// when the touch was released inside and a layout is loaded (the caller then acts).
    bool pressFeedback(engine::Ref* sender, TouchEventType type);
    /// Click and window sounds, then the panel rises by `rise` over 0.2 s and `then` runs.
    void slideOut(float rise, const std::function<void()>& then);
    /// Moves `node` to `target` over 0.2 s, then runs `then`; the window stays alive meanwhile and
    /// counts as closing (further releases are ignored).
    void moveThen(engine::Node* node, const engine::Vec2& target, const std::function<void()>& then);
    /// True once a slide-out has begun.
    bool isClosing() const { return closing_; }
    void onKeyReleased(engine::KeyCode key);

    engine::ui::Widget* rootWidget_ = nullptr;
    engine::LayerColor* dimLayer_ = nullptr;
    engine::Size winSize_;
    engine::Vec2 visibleOrigin_; // bottom-left of the visible area, read with winSize_
    std::string layoutName_;
    std::string defaultButton_;
    bool closing_ = false;     // the panel is sliding out: further releases are ignored
    bool panelPlaced_ = false; // a window's panel rests at getPos(): a new shape moves it
    engine::EventListenerCustom* shapeListener_ = nullptr; // one reference
    std::function<void()> doneCallback_;
    std::map<std::string, TouchHandler> handlers_;
    std::string focus_;                      // "" until a key moves it: the default button
    engine::DrawNode* focusFrame_ = nullptr; // a child, shown once a key moved the focus
    bool pressButton(const std::string& name);
    void showFocusFrame();
};
