// The SDL2 platform: the window (or an offscreen surface), the view factory the game's
// GLView::createWithRect goes through, the renderer and audio service, the per-frame loop, and
// the translation of SDL events into engine touches, keys and lifecycle calls. Nothing outside
// engine/platform/sdl/ sees SDL: this header only forward-declares its types.
//
// Real-time mode feeds wall-clock frame times (clamped) to Director::mainLoop; offscreen mode
// (SDL's dummy video driver, the software renderer on a surface) runs on virtual time only.
// The loop is one call per frame (runOneFrame / stepFrame); the caller decides how to repeat it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FullscreenSwitch.h"
#include "engine/Events.h"
#include "engine/Replay.h"
#include "engine/Types.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Window;
union SDL_Event;

namespace engine {
class Application;
class AudioEngine;
class GLView;
} // namespace engine

namespace engine::sdl {

class SdlAudio;
class SdlRenderer;
class SdlView;

struct PlatformConfig {
    /// No window: SDL's dummy video driver, the software renderer on a surface, virtual time.
    bool offscreen = false;
    /// Offscreen surface in pixels.
    int surfaceWidth = 640, surfaceHeight = 1136;
    /// Window size in screen units; 0 × 0 = the frame the game asks for.
    int windowWidth = 0, windowHeight = 0;
    bool fullscreen = false;
    /// Opens no audio device: sound calls are accepted and play nothing.
    bool mute = false;
    /// Window mode: wait for the display's refresh when presenting (off for benchmarks).
    bool vsync = true;
    /// Window mode: SDL's software renderer instead of the default one.
    bool softwareRenderer = false;
    /// Window mode: keep the window hidden (benchmarks).
    bool hiddenWindow = false;
    /// The host calls every frame in time with the display (a browser's animation frames): the
    /// loop never sleeps.
    bool hostPaced = false;
    /// Makes the audio service instead of the SDL2_mixer one (the browser build has its own);
    /// the platform owns what it returns. Called with `mute`.
    std::function<std::unique_ptr<AudioEngine>(bool mute)> makeAudio;
};

/// Keys a test can press through SDL's event queue (SDL's key codes stay in the backend).
enum class PhysicalKey {
    ESCAPE,
    AC_BACK,
    MENU,
    APPLICATION,
    F1,
    F11,
    SPACE,
    RETURN,
    A,
    LEFT,
    RIGHT,
    UP,
    DOWN,
    TAB,
    H,
    P,
    W,
    S,
    D,
    NUM1,
    NUM2,
    NUM3,
    NUM4,
    Y,
    Z,
};

/// Game controller buttons a test can press through SDL's event queue (the triggers as axes).
enum class PadButton {
    A,
    B,
    X,
    Y,
    BACK,
    START,
    LEFT_SHOULDER,
    RIGHT_SHOULDER,
    LEFT_TRIGGER,
    RIGHT_TRIGGER,
    DPAD_UP,
    DPAD_DOWN,
    DPAD_LEFT,
    DPAD_RIGHT
};

/// Window and application events a test can send through SDL's event queue.
enum class SystemEvent { MINIMIZED, RESTORED, WILL_ENTER_BACKGROUND, DID_ENTER_FOREGROUND, QUIT };

class Platform {
  public:
    /// The longest frame time fed to the director, in seconds: a dragged window or a stop in the
    /// debugger must not make every action jump to its end.
    static constexpr double MAX_FRAME_SECONDS = 0.1;
    /// The virtual frame of offscreen mode and scripts, in seconds.
    static constexpr double VIRTUAL_FRAME = 1.0 / 60;
    /// A real-time frame this close to a whole number of steps counts as that number, so that a
    /// 60 Hz display runs one step per frame despite its jitter, seconds.
    static constexpr double STEP_SLACK = 0.002;
    /// How often a minimised window looks for its way back, seconds.
    static constexpr double BACKGROUND_POLL_SECONDS = 0.05;

    /// The wall clock of real-time mode in seconds, and how to wait (SDL's by default).
    using Clock = std::function<double()>;
    using Sleep = std::function<void(double seconds)>;

    explicit Platform(const PlatformConfig& config);
    /// Gives the director back its headless state (no renderer, no view, recording audio) and
    /// shuts SDL down.
    ~Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    /// Starts SDL and makes the window (hidden until the game asks for its view) or the
    /// offscreen surface, the renderer and the audio service, and installs the view factory.
    /// False, with a log line, when SDL cannot start or, without offscreen, finds no display.
    bool init();
    /// Runs the application's launch hook; if it made no view, makes the default one.
    bool launch(Application& app);

    /// Real time: handles pending events, runs the elapsed time (at most MAX_FRAME_SECONDS) as
    /// whole steps of VIRTUAL_FRAME, the same steps as virtual time (so a recorded session plays
    /// back exactly), draws, presents and waits out the rest of the animation interval when the
    /// display does not. False once the program should end.
    bool runOneFrame();
    /// Virtual time: handles pending events, then one frame of exactly `dt` seconds, drawn and
    /// presented (or, without `draw`, only run). False once the program should end.
    bool stepFrame(double dt = VIRTUAL_FRAME, bool draw = true);
    /// Replaces the wall clock and the wait of real-time mode (tests use a clock they move).
    void setClock(Clock clock, Sleep sleep);
    /// Runs VIRTUAL_FRAME frames until `seconds` have passed (rounded to whole frames).
    bool advance(double seconds);
    /// Translates every queued SDL event into engine input and lifecycle calls.
    void processEvents();

    /// Draws the running scene as it is now (no time passes) and reads the frame back:
    /// RGBA rows from the top, alpha as drawn.
    bool capture(std::vector<uint8_t>& rgba, int& width, int& height);
    /// capture() written to a PNG (opaque). False, with a log line, when it cannot be written.
    bool saveScreenshot(const std::string& path);

    // Input through SDL's own event queue, as a user's mouse, fingers and keys arrive. Points are
    // design points; they are taken to window coordinates and back by the real translation.
    // Pushed events take effect at the next processEvents (every frame starts with one).
    /// `button`: which mouse button (the right one makes a SECONDARY touch).
    void pushMouseButton(const Vec2& designPoint, bool down, TouchButton button = TouchButton::PRIMARY);
    void pushMouseMotion(const Vec2& designPoint);
    void pushFinger(int finger, const Vec2& designPoint, int phase /* 0 down, 1 move, 2 up */);
    /// `modifiers`: KeyModifier bits held with it (Ctrl+Z: KEYMOD_CTRL).
    void pushKey(PhysicalKey key, bool down, unsigned modifiers = KEYMOD_NONE);
    void pushPadButton(PadButton button, bool down);
    /// The left stick moved to (x, y), each -1..1 (y > 0 down, as SDL counts).
    void pushPadStick(float x, float y);
    /// Game controllers: how a button reaches the game, as the key it stands for.
    static KeyCode padKey(PadButton button);
    void pushSystemEvent(SystemEvent event);

    bool isQuitRequested() const { return quit_; }
    /// Ends the program after the current frame (closing the window does the same).
    void requestQuit() { quit_ = true; }
    bool isInBackground() const { return background_; }
    bool isOffscreen() const { return config_.offscreen; }
    /// The view the factory made, or null before the game asked for one.
    GLView* view() const;
    SdlRenderer* renderer() const { return renderer_.get(); }
    /// SDL's name for the renderer in use ("software", "opengl", ...); "" before init.
    std::string rendererName() const;
    /// The SDL2_mixer audio service, or null when the config made another one.
    SdlAudio* audio() const;
    /// Window mode: switches between a window and full screen (F11 does it too): the window
    /// manager's desktop-sized full screen, or without one a borderless window over the display;
    /// leaving gives the window back its place and size. The frame follows the size the window
    /// really gets.
    void toggleFullscreen();
    bool isFullscreen() const { return fullscreen_.isFullscreen(); }
    /// Window mode: asks SDL for a new window size; the resize event follows.
    void resizeWindow(int width, int height);
    /// A new frame shape in pixels: the window is asked for it (what the window manager gives
    /// counts), or offscreen the surface takes it at once, as a window's resize would.
    void resizeFrame(int width, int height);
    /// Offscreen surfaces: the longest side and the longest side over the shortest a shape may
    /// have (as for --size); a larger shape leaves the surface as it is.
    static constexpr int kMaxSurfaceSide = 16384, kMaxSurfaceAspect = 4;
    /// Window mode: a modal yes / no question over the window. Offscreen: false, nothing asked.
    bool askYesNo(const std::string& title, const std::string& question);
    /// Window coordinates to frame pixels (greater than one on high-DPI screens).
    float pixelRatio() const;

    /// The folder of the executable, ending with '/'; "" when SDL cannot tell.
    static std::string executableDir();

    // Every input reaches the game as an InputEvent through deliver(): SDL's events once
    // translated, and a replay's recorded ones. Recording listens here.
    /// Called with each input handed to the game and the frame it arrives in.
    using InputObserver = std::function<void(uint64_t frame, const InputEvent& e)>;
    void setInputObserver(InputObserver observer) { inputObserver_ = std::move(observer); }
    /// Called after each step of game time with the number of steps run so far.
    using FrameObserver = std::function<void(uint64_t framesDone)>;
    void setFrameObserver(FrameObserver observer) { frameObserver_ = std::move(observer); }
    /// Hands one input to the game now.
    void deliver(const InputEvent& e);
    /// While on, the user's own mouse, touches, keys and window size do not reach the game (a
    /// replay plays; closing the window still ends it). The frame keeps the shape replayed.
    void setUserInputBlocked(bool blocked) { userInputBlocked_ = blocked; }
    /// Steps of game time run so far: the frame number of the next inputs.
    uint64_t frameNumber() const { return steps_; }
    /// The frame's shape in pixels now.
    void frameShape(int& width, int& height) const;

  private:
    /// Window mode: false, with a log line, when SDL found no display and fell back to a driver
    /// that shows nothing.
    bool hasDisplay() const;
    GLView* viewForGame(const std::string& title, const Rect& frame, float zoom);
    void handleEvent(const SDL_Event& e);
    /// Whether an accelerated renderer is a GL that draws on the processor (Mesa's llvmpipe).
    static bool isSoftwareGl(SDL_Renderer* renderer);
    static const char* glRendererName();
    static bool hasGpuDevice();
    /// One frame of the director; true when a picture was presented.
    bool renderFrame(float dt);
    /// One step of game time without drawing (real time catching up).
    void stepWithoutDrawing(float dt);
    void stepDone();
    void dispatchInput(const InputEvent& e);
    void syncFrameSize();
    void resizeSurface(int width, int height);
    void enterBackground();
    void enterForeground();
    void pace(double frameStart, bool presented);
    Vec2 eventToDesign(float windowX, float windowY) const;
    /// Whether a window point lies in the game area (not in a band beside it).
    bool inGameArea(float windowX, float windowY) const;
    Vec2 designToWindow(const Vec2& designPoint) const;
    int fingerSlot(int64_t fingerId, bool create);

    struct SavedEnv {
        std::string name;
        bool wasSet;
        std::string value;
    };
    std::vector<SavedEnv> savedEnv_; // driver variables as they were before offscreen mode

    PlatformConfig config_;
    bool sdlStarted_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr; // offscreen target
    SDL_Renderer* sdlRenderer_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
    std::unique_ptr<AudioEngine> audio_;
    SdlView* view_ = nullptr; // retained
    bool vsyncPaced_ = false;
    bool quit_ = false;
    bool background_ = false;
    bool mouseDown_ = false;
    TouchButton mouseButton_ = TouchButton::PRIMARY; // the button of the mouse touch while down
    std::map<int64_t, int> fingers_;                 // SDL finger id -> engine touch id
    Clock clock_;
    Sleep sleep_;
    double lastFrame_ = 0;   // clock_() at the start of the last real-time frame
    double pendingTime_ = 0; // real time not yet run as whole steps
    uint64_t steps_ = 0;
    InputObserver inputObserver_;
    FrameObserver frameObserver_;
    bool userInputBlocked_ = false;
    std::map<int, void*> pads_;   // SDL joystick instance id -> its SDL_GameController
    int stickX_ = 0, stickY_ = 0; // the left stick's held direction (-1, 0, 1)
    bool triggerDown_[2] = {false, false};
    void padKeyEvent(KeyCode key, bool down);
    void stickAxis(int axis, int value);
    FullscreenSwitch fullscreen_;
    void runWindowSteps(const std::vector<FullscreenSwitch::Step>& steps);
    bool shapeOverride_ = false; // offscreen: a delivered shape stays (the surface keeps its size)
};

} // namespace engine::sdl
