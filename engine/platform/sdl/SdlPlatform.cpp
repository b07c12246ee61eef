/*
 * Connects SDL to the engine: opens a window or an offscreen surface, turns SDL events into input
 * for the game, and runs the game in fixed time steps. init must succeed before launch, since it
 * makes the renderer, the audio service and the view factory used while the game starts. Events go
 * from SDL's queue through handleEvent to deliver, which shows them to the observer and passes
 * them to dispatchInput; the push functions fill the same queue. runOneFrame follows the real
 * clock, while stepFrame and advance move the game by given amounts of time.
 */
#include "SdlPlatform.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "Png.h"
#include "SdlAudio.h"
#include "SdlRenderer.h"
#include "X11Window.h"
#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/GLView.h"
#include "engine/Log.h"
#include "engine/TextureCache.h"

namespace engine::sdl {

namespace {
// The frame the game asks for when it made no view itself (the launch steps' window).
constexpr float kDefaultFrameWidth = 540, kDefaultFrameHeight = 960;
// Displays faster than this are paced by the loop rather than by vsync.
constexpr int kMaxVsyncRefreshHz = 75;
// A window larger than this share of the usable desktop height is scaled down to fit.
constexpr float kMaxWindowShare = 0.9f;
constexpr int kMouseTouchId = 0; // fingers use 1, 2, ...

// Several physical keys share one engine key: W, A, S and D act as arrows and F1 as the menu key,
// so those four letters do not reach the game as letters. Other letters are computed by their
// distance from 'a' (z is 25 after it), which relies on KEY_A to KEY_Z being consecutive. KEY_NONE
// means the event is ignored.
KeyCode engineKey(SDL_Keycode sym) {
    switch (sym) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
        return KeyCode::KEY_BACK;
    case SDLK_MENU:
    case SDLK_APPLICATION:
    case SDLK_F1:
        return KeyCode::KEY_MENU;
    case SDLK_SPACE:
        return KeyCode::KEY_SPACE;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return KeyCode::KEY_ENTER;
    case SDLK_PAGEUP:
        return KeyCode::KEY_PAGE_UP;
    case SDLK_PAGEDOWN:
        return KeyCode::KEY_PAGE_DOWN;
    case SDLK_TAB:
        return KeyCode::KEY_TAB;
    case SDLK_LEFT:
    case SDLK_a:
        return KeyCode::KEY_LEFT_ARROW;
    case SDLK_RIGHT:
    case SDLK_d:
        return KeyCode::KEY_RIGHT_ARROW;
    case SDLK_UP:
    case SDLK_w:
        return KeyCode::KEY_UP_ARROW;
    case SDLK_DOWN:
    case SDLK_s:
        return KeyCode::KEY_DOWN_ARROW;
    case SDLK_1:
    case SDLK_KP_1:
        return KeyCode::KEY_1;
    case SDLK_2:
    case SDLK_KP_2:
        return KeyCode::KEY_2;
    case SDLK_3:
    case SDLK_KP_3:
        return KeyCode::KEY_3;
    case SDLK_4:
    case SDLK_KP_4:
        return KeyCode::KEY_4;
    case SDLK_h:
        return KeyCode::KEY_H;
    default:
        // The other letters as themselves (the editor's shortcuts: Ctrl+Z, Ctrl+Y).
        if (sym >= SDLK_a && sym <= SDLK_z) return KeyCode(int(KeyCode::KEY_A) + int(sym - SDLK_a));
        return KeyCode::KEY_NONE;
    }
}

// The modifier keys held, as engine KeyModifier bits.
unsigned engineModifiers(Uint16 mod) {
    // The SDL masks cover the left and right key of each kind, so either one sets the bit.
    unsigned m = KEYMOD_NONE;
    if (mod & KMOD_SHIFT) m |= KEYMOD_SHIFT;
    if (mod & KMOD_CTRL) m |= KEYMOD_CTRL;
    if (mod & KMOD_ALT) m |= KEYMOD_ALT;
    if (mod & KMOD_GUI) m |= KEYMOD_GUI;
    return m;
}

// The reverse of engineModifiers for queued keys. It picks the left key of each pair, which
// engineModifiers maps back to the same bit.
Uint16 sdlModifiers(unsigned mods) {
    Uint16 m = KMOD_NONE;
    if (mods & KEYMOD_SHIFT) m |= KMOD_LSHIFT;
    if (mods & KEYMOD_CTRL) m |= KMOD_LCTRL;
    if (mods & KEYMOD_ALT) m |= KMOD_LALT;
    if (mods & KEYMOD_GUI) m |= KMOD_LGUI;
    return m;
}

// The mouse buttons that make touches: the left one, the right one, the middle one.
bool touchButton(Uint8 sdlButton, TouchButton& out) {
    // For other buttons the result is false and out is left alone, and the caller drops the event.
    switch (sdlButton) {
    case SDL_BUTTON_LEFT:
        out = TouchButton::PRIMARY;
        return true;
    case SDL_BUTTON_RIGHT:
        out = TouchButton::SECONDARY;
        return true;
    case SDL_BUTTON_MIDDLE:
        out = TouchButton::MIDDLE;
        return true;
    default:
        return false;
    }
}

Uint8 sdlButton(TouchButton b) {
    return b == TouchButton::SECONDARY ? SDL_BUTTON_RIGHT
           : b == TouchButton::MIDDLE  ? SDL_BUTTON_MIDDLE
                                       : SDL_BUTTON_LEFT;
}

// An enumerator without a case gives SDLK_UNKNOWN, which engineKey turns into KEY_NONE, so such a
// key would be queued and then ignored.
SDL_Keycode sdlKey(PhysicalKey key) {
    switch (key) {
    case PhysicalKey::ESCAPE:
        return SDLK_ESCAPE;
    case PhysicalKey::AC_BACK:
        return SDLK_AC_BACK;
    case PhysicalKey::MENU:
        return SDLK_MENU;
    case PhysicalKey::APPLICATION:
        return SDLK_APPLICATION;
    case PhysicalKey::F1:
        return SDLK_F1;
    case PhysicalKey::F11:
        return SDLK_F11;
    case PhysicalKey::SPACE:
        return SDLK_SPACE;
    case PhysicalKey::RETURN:
        return SDLK_RETURN;
    case PhysicalKey::A:
        return SDLK_a;
    case PhysicalKey::LEFT:
        return SDLK_LEFT;
    case PhysicalKey::RIGHT:
        return SDLK_RIGHT;
    case PhysicalKey::UP:
        return SDLK_UP;
    case PhysicalKey::DOWN:
        return SDLK_DOWN;
    case PhysicalKey::TAB:
        return SDLK_TAB;
    case PhysicalKey::H:
        return SDLK_h;
    case PhysicalKey::P:
        return SDLK_p;
    case PhysicalKey::W:
        return SDLK_w;
    case PhysicalKey::S:
        return SDLK_s;
    case PhysicalKey::D:
        return SDLK_d;
    case PhysicalKey::NUM1:
        return SDLK_1;
    case PhysicalKey::NUM2:
        return SDLK_2;
    case PhysicalKey::NUM3:
        return SDLK_3;
    case PhysicalKey::NUM4:
        return SDLK_4;
    case PhysicalKey::Y:
        return SDLK_y;
    case PhysicalKey::Z:
        return SDLK_z;
    }
    return SDLK_UNKNOWN;
}
// The SDL2_mixer service; builds without the mixer (the browser) bring their own through the
// config, and get the recording one otherwise.
std::unique_ptr<AudioEngine> makeMixerAudio(bool mute) {
#if MERRYDEN_SDL_MIXER
    return std::make_unique<SdlAudio>(mute);
#else
    (void)mute;
    return std::make_unique<RecordingAudio>();
#endif
}
} // namespace

// The view the game's GLView::createWithRect returns: its frame is the renderer's output in
// pixels, kept up to date by the platform when the window changes size.
class SdlView : public GLView {
  public:
    // The design size starts equal to the frame, a scale of one to one, until the game sets its
    // own design resolution. updateScale needs both sizes, so it comes last.
    SdlView(Platform* platform, const std::string& title, int width, int height) : platform_(platform) {
        title_ = title;
        frameSize_ = Size(float(width), float(height));
        designSize_ = frameSize_;
        updateScale();
    }
    void end() override {
        if (platform_) platform_->requestQuit();
    }
    // The game may hold a reference to the view after the platform is gone. Cutting the pointer
    // makes a later end() do nothing instead of calling a destroyed platform.
    void detach() { platform_ = nullptr; }

  private:
    Platform* platform_;
};

// Sets only the default clock and sleep; SDL itself is started in init. The delay is cut to whole
// milliseconds, so a sleep of 0.0107 s lasts 10 ms.
Platform::Platform(const PlatformConfig& config) : config_(config) {
    clock_ = [] { return double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency()); };
    sleep_ = [](double seconds) { SDL_Delay(Uint32(seconds * 1000)); };
}

void Platform::setClock(Clock clock, Sleep sleep) {
    clock_ = std::move(clock);
    sleep_ = std::move(sleep);
    // Times from two clocks cannot be compared, so the last frame is stamped anew; otherwise the
    // next elapsed time would span both.
    lastFrame_ = clock_();
}

// Takes things down in reverse order of dependence: first the engine's pointers to objects owned
// here, then those objects, then SDL's renderer, surface and window, and SDL itself last. The null
// checks let it run after an init that stopped half way.
Platform::~Platform() {
    Director* d = Director::getInstance();
    // The engine's pointer is cleared only if it still refers to this platform's renderer; one set
    // by somebody else stays.
    if (d->getRenderer() == renderer_.get()) d->setRenderer(nullptr);
    // The factory made in init captures this, so it must not stay callable after the destructor.
    GLView::setFactory(nullptr);
    if (view_) {
        if (d->getOpenGLView() == view_) d->setOpenGLView(nullptr);
        view_->detach();
        view_->release();
        view_ = nullptr;
    }
    if (AudioEngine::getInstance() == audio_.get()) AudioEngine::setInstance(nullptr);
    audio_.reset();
    TextureCache::getInstance()->setDeterministic(true);
    for (auto& [id, pad] : pads_)
        SDL_GameControllerClose(static_cast<SDL_GameController*>(pad));
    pads_.clear();
    renderer_.reset(); // frees the SDL textures of every Texture2D still alive
    if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
    if (surface_) SDL_FreeSurface(surface_);
    if (window_) SDL_DestroyWindow(window_);
    if (sdlStarted_) SDL_Quit();
    // A variable that was not set before is removed again, not left behind as an empty one.
    for (const SavedEnv& e : savedEnv_) {
        if (e.wasSet)
            setenv(e.name.c_str(), e.value.c_str(), 1);
        else
            unsetenv(e.name.c_str());
    }
}

// Makes everything the game needs before launch. On failure it returns false and leaves what was
// already made to the destructor, so the platform should then only be destroyed.
bool Platform::init() {
    if (config_.offscreen) {
        // Must be set before SDL starts; given back when the platform ends, so that a window
        // made later in the same process finds the real driver.
        for (const char* name : {"SDL_VIDEODRIVER", "SDL_AUDIODRIVER"}) {
            const char* old = std::getenv(name);
            savedEnv_.push_back({name, old != nullptr, old ? old : ""});
        }
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 0); // a caller's own audio driver is kept
    }
    // The hints are set before SDL starts and before the window and renderer exist, since several
    // are read only at those moments.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
    // Touches arrive as fingers; mouse events SDL makes up from them are ignored.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    // The standard mapping database SDL ships knows the common game controllers.
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0 && !config_.offscreen)
        SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER); // no controller support is no error
    // Asks for the video subsystem itself, so a failure to start the controllers does not count as
    // a failed start.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        log("Platform: SDL cannot start: %s%s", SDL_GetError(),
            config_.offscreen ? "" : " (without a display, use --offscreen)");
        return false;
    }
    // Set before the display check, so that SDL is shut down by the destructor even when that
    // check fails.
    sdlStarted_ = true;
    if (!config_.offscreen && !hasDisplay()) return false;

    if (config_.offscreen) {
        const int w = std::max(1, config_.surfaceWidth), h = std::max(1, config_.surfaceHeight);
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (surface_) sdlRenderer_ = SDL_CreateSoftwareRenderer(surface_);
        if (!sdlRenderer_) {
            log("Platform: cannot make a %d x %d offscreen surface: %s", w, h, SDL_GetError());
            return false;
        }
    } else {
        // The window starts hidden because its title and final size are known only when the game
        // asks for its view; viewForGame shows it.
        Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        const int w = config_.windowWidth > 0 ? config_.windowWidth : int(kDefaultFrameWidth);
        const int h = config_.windowHeight > 0 ? config_.windowHeight : int(kDefaultFrameHeight);
        window_ = SDL_CreateWindow("MerryDen", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
        if (!window_) {
            log("Platform: cannot open a window: %s", SDL_GetError());
            return false;
        }
        Uint32 rflags = SDL_RENDERER_TARGETTEXTURE;
        if (config_.vsync) rflags |= SDL_RENDERER_PRESENTVSYNC;
        // SDL's dummy video driver has no GPU: asking for one would only probe the GL libraries.
        const char* driver = SDL_GetCurrentVideoDriver();
        const bool dummy = driver && std::string(driver) == "dummy";
        // Without a GPU the GL would draw on the processor: it keeps its compiler and a copy of every
        // texture in memory (some 70 MB more) and is no quicker than SDL's own software renderer,
        // which then draws straight into the window (no GL framebuffer under it either).
        const bool gpu = !SDL_GetHint(SDL_HINT_RENDER_DRIVER) ? hasGpuDevice() : true;
        if (!config_.softwareRenderer && !dummy && gpu)
            sdlRenderer_ = SDL_CreateRenderer(window_, -1, rflags | SDL_RENDERER_ACCELERATED);
        // The GL can be asked for its name only once a context exists, so the accelerated renderer
        // is made first and thrown away if it turns out to draw in software.
        if (sdlRenderer_ && !SDL_GetHint(SDL_HINT_RENDER_DRIVER) && isSoftwareGl(sdlRenderer_)) {
            log("Platform: the GL draws in software (%s): using SDL's software renderer", glRendererName());
            SDL_DestroyRenderer(sdlRenderer_);
            sdlRenderer_ = nullptr;
        }
        // Must come before the software renderer is made, because SDL reads the hint when it sets
        // up the window's framebuffer.
        if (!sdlRenderer_) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (!sdlRenderer_) sdlRenderer_ = SDL_CreateRenderer(window_, -1, rflags | SDL_RENDERER_SOFTWARE);
        if (!sdlRenderer_) {
            log("Platform: cannot make a renderer: %s", SDL_GetError());
            return false;
        }
        SDL_RendererInfo info;
        SDL_GetRendererInfo(sdlRenderer_, &info);
        SDL_DisplayMode mode;
        // 0 stands for an unknown rate; below it means that vsync is not relied on.
        int refresh =
            SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window_), &mode) == 0 ? mode.refresh_rate : 0;
        // At 60 Hz vsync stays on and sets the pace. At 144 Hz, or at an unknown rate, it is
        // switched off and pace() sleeps instead.
        vsyncPaced_ =
            (info.flags & SDL_RENDERER_PRESENTVSYNC) && refresh > 0 && refresh <= kMaxVsyncRefreshHz;
        if ((info.flags & SDL_RENDERER_PRESENTVSYNC) && !vsyncPaced_) SDL_RenderSetVSync(sdlRenderer_, 0);
        log("Platform: video driver %s, renderer %s%s", driver ? driver : "?", info.name,
            vsyncPaced_ ? ", vsync" : "");
    }
    renderer_ = std::make_unique<SdlRenderer>(sdlRenderer_);

    if (config_.makeAudio)
        audio_ = config_.makeAudio(config_.mute);
    else
        audio_ = makeMixerAudio(config_.mute);
    // The engine gets a plain pointer while audio_ keeps the ownership, so the destructor
    // withdraws it before the service is freed.
    AudioEngine::setInstance(audio_.get());
    // Real time delivers image loads as they finish; virtual time keeps them deterministic.
    TextureCache::getInstance()->setDeterministic(config_.offscreen);
    GLView::setFactory([this](const std::string& title, const Rect& frame, float zoom) {
        return viewForGame(title, frame, zoom);
    });
    // Read at the end, so the time spent starting up does not count as elapsed in the first frame.
    lastFrame_ = clock_();
    return true;
}

// Without a display SDL falls back to a video driver that shows nothing; a game running there
// would be invisible (and play on the player's real save). Such a driver is only taken when it
// was asked for by name (SDL_VIDEODRIVER=dummy, as tests do).
bool Platform::hasDisplay() const {
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string current = driver ? driver : "";
    if (current != "offscreen" && current != "dummy" && current != "evdev") return true;
    const char* requested = std::getenv("SDL_VIDEODRIVER");
    // The names are compared without regard to case. Asking for another driver and ending up on
    // "dummy" or "offscreen" is still refused.
    if (requested && SDL_strcasecmp(requested, current.c_str()) == 0) return true;
    log("Platform: no display found (SDL could only start its \"%s\" video driver, which shows "
        "nothing); run with --offscreen --script FILE to play without one",
        current.c_str());
    return false;
}

GLView* Platform::viewForGame(const std::string& title, const Rect& frame, float zoom) {
    // There is one view per platform: the first call sizes and shows the window and makes the
    // view, and later calls return that view and ignore their arguments.
    if (!view_) {
        if (window_) {
            SDL_SetWindowTitle(window_, title.c_str());
            // The game's frame size is used unless both configured dimensions are given. A 540 x
            // 960 frame on a desktop with 800 usable rows is limited to 720 rows, so it is scaled
            // by 0.75 to 405 x 720.
            if (config_.windowWidth <= 0 || config_.windowHeight <= 0) {
                float w = frame.size.width * (zoom > 0 ? zoom : 1),
                      h = frame.size.height * (zoom > 0 ? zoom : 1);
                SDL_Rect usable;
                if (SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(window_), &usable) == 0 &&
                    usable.h > 0 && h > float(usable.h) * kMaxWindowShare) {
                    const float s = float(usable.h) * kMaxWindowShare / h;
                    w *= s;
                    h *= s;
                }
                if (w >= 1 && h >= 1) SDL_SetWindowSize(window_, int(w), int(h));
                SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
            }
            if (!config_.hiddenWindow) SDL_ShowWindow(window_);
            // Once shown: without a window manager, full screen is done on the mapped window.
            if (config_.fullscreen) toggleFullscreen();
        }
        // The view is measured in output pixels, which on a high-density display are more than the
        // window's own units.
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(sdlRenderer_, &w, &h);
        view_ = new SdlView(this, title, w, h);
        renderer_->setView(view_);
    }
    // The platform keeps the reference that came with new and releases it in its destructor. The
    // extra retain is balanced by the autorelease, so the caller gets a view it need not release.
    view_->retain();
    view_->autorelease();
    return view_;
}

SdlAudio* Platform::audio() const {
    // Null when the service is of another kind, as with one made by config_.makeAudio or in a
    // build without the mixer.
    return dynamic_cast<SdlAudio*>(audio_.get());
}

GLView* Platform::view() const {
    return view_;
}

std::string Platform::rendererName() const {
    SDL_RendererInfo info;
    return sdlRenderer_ && SDL_GetRendererInfo(sdlRenderer_, &info) == 0 ? info.name : "";
}

// The game starts first, so that it can make its own view; only if it made none is a default one
// supplied. The renderer is attached after that, and false means the game refused to start.
bool Platform::launch(Application& app) {
    if (!app.applicationDidFinishLaunching()) return false;
    Director* d = Director::getInstance();
    if (!d->getOpenGLView()) {
        GLView* v =
            GLView::createWithRect("MerryDen", Rect(0, 0, kDefaultFrameWidth, kDefaultFrameHeight), 1.0f);
        v->setDesignResolutionSize(640, 1136, ResolutionPolicy::CROP_TO_FILL);
        d->setOpenGLView(v);
    }
    d->setRenderer(renderer_.get());
    // Loading done during the launch is not counted as game time.
    lastFrame_ = clock_();
    return true;
}

// Output pixels per window unit, taken from the widths: a window 540 wide with an output 1080 wide
// gives 2. Offscreen the two are the same, so it is 1.
float Platform::pixelRatio() const {
    if (!window_ || !sdlRenderer_) return 1;
    int ww = 0, wh = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetRendererOutputSize(sdlRenderer_, &pw, &ph);
    return ww > 0 ? float(pw) / float(ww) : 1.0f;
}

void Platform::syncFrameSize() {
    // During a replay the frame keeps the recorded shape, whatever the real window does.
    if (!view_ || !sdlRenderer_ || userInputBlocked_ || shapeOverride_) return;
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(sdlRenderer_, &w, &h) != 0 || w <= 0 || h <= 0) return;
    const Size& f = view_->getFrameSize();
    // An unchanged size sends nothing, so calling this every frame does not flood the observer
    // with Shape events.
    if (f.width == float(w) && f.height == float(h)) return;
    InputEvent shape;
    shape.kind = InputEvent::Kind::Shape;
    shape.width = w;
    shape.height = h;
    // Going through deliver lets the observer see a change of the window's size like any other
    // input.
    deliver(shape);
}

// SDL gives positions in window units, but the view works in output pixels, so they are scaled
// first. Without a view the pixel position itself is returned.
Vec2 Platform::eventToDesign(float windowX, float windowY) const {
    const float r = pixelRatio();
    const Vec2 pixel(windowX * r, windowY * r);
    GLView* v = Director::getInstance()->getOpenGLView();
    return v ? v->frameToDesign(pixel) : pixel;
}

bool Platform::inGameArea(float windowX, float windowY) const {
    const float r = pixelRatio();
    GLView* v = Director::getInstance()->getOpenGLView();
    return !v || v->isInGameArea(Vec2(windowX * r, windowY * r));
}

// The reverse of eventToDesign. The push functions use it so that handleEvent arrives back at the
// design point they were given, apart from rounding.
Vec2 Platform::designToWindow(const Vec2& p) const {
    GLView* v = Director::getInstance()->getOpenGLView();
    const Vec2 pixel = v ? v->designToFrame(p) : p;
    const float r = pixelRatio();
    return Vec2(pixel.x / r, pixel.y / r);
}

// Maps SDL's finger ids to small touch ids. Without create, an unknown finger gives -1, which
// tells the caller to ignore it.
int Platform::fingerSlot(int64_t fingerId, bool create) {
    auto it = fingers_.find(fingerId);
    if (it != fingers_.end()) return it->second;
    if (!create) return -1;
    // Counting starts at 1 because 0 is the mouse. With ids 1 and 3 in use, the next finger gets
    // 2.
    int id = 1;
    for (;;) { // the smallest free id, so that ids stay small
        bool used = false;
        for (auto& [f, slot] : fingers_)
            used = used || slot == id;
        if (!used) break;
        ++id;
    }
    fingers_[fingerId] = id;
    return id;
}

void Platform::enterBackground() {
    // A system may report both a minimised window and an app going to the background; the flag
    // makes sure the game is told once.
    if (background_) return;
    background_ = true;
    if (Application* app = Application::getInstance()) app->applicationDidEnterBackground();
}

void Platform::enterForeground() {
    if (!background_) return;
    background_ = false;
    // Without this the time spent in the background would show up as elapsed time in the next
    // frame.
    lastFrame_ = clock_();
    if (Application* app = Application::getInstance()) app->applicationWillEnterForeground();
}

// Gathers the window's and the display's boxes and lets fullscreen_ decide the steps; this
// function only measures and carries them out.
void Platform::toggleFullscreen() {
    if (!window_) return;
    WindowBox now, display;
    SDL_GetWindowPosition(window_, &now.x, &now.y);
    SDL_GetWindowSize(window_, &now.w, &now.h);
    // Starts as the window's own size, so that there is a usable box even if SDL cannot give the
    // display's bounds.
    SDL_Rect bounds{0, 0, now.w, now.h};
    SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &bounds);
    display = {bounds.x, bounds.y, bounds.w, bounds.h};
    // The window manager is asked only when entering full screen; on the way out the answer is not
    // needed from it.
    const bool wm = fullscreen_.isFullscreen() || windowManagerDoesFullscreen(window_);
    runWindowSteps(fullscreen_.toggle(wm, now, display));
    if (fullscreen_.mode() == FullscreenSwitch::Mode::DESKTOP) {
        // SDL waits a moment for the manager; what the server then has is what the window got.
        int w = 0, h = 0;
        realWindowSize(window_, w, h);
        // The size the window really got is handed back, and confirm may answer with further
        // steps, which are run as well.
        runWindowSteps(fullscreen_.confirm(w, h));
    }
    syncFrameSize();
}

// Carries out the steps strictly in the order given. It uses window_ without a test, so the caller
// must have made sure that there is a window.
void Platform::runWindowSteps(const std::vector<FullscreenSwitch::Step>& steps) {
    using Kind = FullscreenSwitch::StepKind;
    for (const FullscreenSwitch::Step& s : steps) {
        switch (s.kind) {
        case Kind::DESKTOP_ON:
            SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
            break;
        case Kind::DESKTOP_OFF:
            SDL_SetWindowFullscreen(window_, 0);
            break;
        case Kind::BORDERLESS:
        case Kind::BORDERED:
            SDL_SetWindowBordered(window_, s.kind == Kind::BORDERED ? SDL_TRUE : SDL_FALSE);
            break;
        case Kind::PLACE:
            SDL_SetWindowPosition(window_, s.box.x, s.box.y);
            // A box without a size moves the window and keeps its present dimensions.
            if (s.box.w > 0 && s.box.h > 0) SDL_SetWindowSize(window_, s.box.w, s.box.h);
            SDL_RaiseWindow(window_);
            break;
        }
    }
}

void Platform::resizeWindow(int width, int height) {
    if (window_ && width > 0 && height > 0) SDL_SetWindowSize(window_, width, height);
}

// With a window, only the window is resized and the frame follows when SDL reports the new size.
// Offscreen there is no such report, so the Shape event is delivered directly.
void Platform::resizeFrame(int width, int height) {
    if (width <= 0 || height <= 0) return;
    if (window_) {
        resizeWindow(width, height);
        return;
    }
    InputEvent shape;
    shape.kind = InputEvent::Kind::Shape;
    shape.width = width;
    shape.height = height;
    deliver(shape);
}

// The software renderer draws into one surface for good: a new shape takes a new surface and a
// new renderer. The old renderer's textures go with it; each image is uploaded again when it is
// next drawn.
void Platform::resizeSurface(int width, int height) {
    if (!surface_ || (surface_->w == width && surface_->h == height)) return;
    const int shorter = std::min(width, height), longer = std::max(width, height);
    // The aspect limit is written as a product, which needs no division; the test for a side below
    // 1 comes first. A refused size leaves the old surface in use.
    if (shorter < 1 || longer > kMaxSurfaceSide || longer > kMaxSurfaceAspect * shorter) {
        log("Platform: the offscreen surface keeps its %d x %d pixels (a %d x %d one is too large or "
            "too thin)",
            surface_->w, surface_->h, width, height);
        return;
    }
    // The new surface and renderer are made before the old ones are touched, so a failure here
    // leaves a working pair.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sdlRenderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!sdlRenderer) {
        log("Platform: cannot make a %d x %d offscreen surface: %s; the old one stays", width, height,
            SDL_GetError());
        if (surface) SDL_FreeSurface(surface);
        return;
    }
    Director* d = Director::getInstance();
    const bool attached = renderer_ && d->getRenderer() == renderer_.get();
    // The engine must not hold the old renderer while it is destroyed. The wrapper goes next,
    // while its SDL renderer still exists, then that renderer, and the surface it draws into last.
    if (attached) d->setRenderer(nullptr);
    renderer_.reset();
    SDL_DestroyRenderer(sdlRenderer_);
    SDL_FreeSurface(surface_);
    surface_ = surface;
    sdlRenderer_ = sdlRenderer;
    renderer_ = std::make_unique<SdlRenderer>(sdlRenderer_);
    if (view_) renderer_->setView(view_);
    // The new renderer is attached only if the old one was, so a resize before launch does not
    // attach one early.
    if (attached) d->setRenderer(renderer_.get());
}

// Without a window, or if the box cannot be shown, the answer is no. Escape also means no, and
// Return means yes.
bool Platform::askYesNo(const std::string& title, const std::string& question) {
    if (!window_) return false;
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
    };
    const SDL_MessageBoxData box{
        SDL_MESSAGEBOX_INFORMATION, window_, title.c_str(), question.c_str(), 2, buttons, nullptr};
    int pressed = 0;
    if (SDL_ShowMessageBox(&box, &pressed) != 0) {
        log("Platform: cannot ask \"%s\": %s", question.c_str(), SDL_GetError());
        return false;
    }
    lastFrame_ = clock_(); // the time spent answering is not game time
    return pressed == 1;
}

// Empties the queue, so everything pushed beforehand has been handled on return. A quit request
// does not stop the loop; callers look at the flag afterwards.
void Platform::processEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e))
        handleEvent(e);
}

// Whether the machine has a GPU the GL could use: on Linux a device under /dev/dri (none in a
// container or a virtual machine without one); elsewhere taken as yes.
bool Platform::hasGpuDevice() {
#if defined(__linux__) && !defined(__ANDROID__)
    // The error code variants report a missing or unreadable directory without throwing.
    std::error_code ec;
    return std::filesystem::is_directory("/dev/dri", ec) && !std::filesystem::is_empty("/dev/dri", ec);
#else
    return true;
#endif
}

// The GL_RENDERER string of the current GL context, or "" (no GL, or on the web).
const char* Platform::glRendererName() {
#ifdef __EMSCRIPTEN__
    return "";
#else
    using GetString = const unsigned char* (*)(unsigned);
    // The function is looked up at run time, so the program need not link against a GL library.
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!SDL_GL_GetCurrentContext() || !getString) return "";
    const unsigned char* name = getString(0x1F01); // GL_RENDERER
    return name ? reinterpret_cast<const char*>(name) : "";
#endif
}

bool Platform::isSoftwareGl(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    // Only SDL's "opengl" driver is examined. Another driver, or one that cannot be queried,
    // counts as not being software GL.
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::string(info.name) != "opengl")
        return false;
    const std::string name = glRendererName();
    // These are names under which Mesa's software drivers appear in the GL_RENDERER string;
    // finding one anywhere in the string is enough.
    for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"})
        if (name.find(soft) != std::string::npos) return true;
    return false;
}

// Translates one SDL event. Touches, keys and wheel turns from the user are dropped while input is
// blocked, but going to the background and quitting still take effect.
void Platform::handleEvent(const SDL_Event& e) {
    auto deliverUser = [this](const InputEvent& in) {
        if (!userInputBlocked_) deliver(in);
    };
    auto touch = [](InputEvent::Kind kind, int id, const Vec2& p) {
        InputEvent in;
        in.kind = kind;
        in.id = id;
        in.x = p.x;
        in.y = p.y;
        return in;
    };
    switch (e.type) {
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
        quit_ = true;
        break;
    case SDL_APP_WILLENTERBACKGROUND:
        deliver(InputEvent{InputEvent::Kind::Background});
        break;
    case SDL_APP_DIDENTERFOREGROUND:
        deliver(InputEvent{InputEvent::Kind::Foreground});
        break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        if (renderer_) renderer_->dropCaches(); // their pictures are gone: drawn anew
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
            deliver(InputEvent{InputEvent::Kind::Background});
            break;
        case SDL_WINDOWEVENT_RESTORED:
            deliver(InputEvent{InputEvent::Kind::Foreground});
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            syncFrameSize();
            break;
        default:
            break;
        }
        break;
    case SDL_MOUSEBUTTONDOWN: {
        // One mouse touch at a time: the button that began it ends it; others pressed meanwhile
        // do nothing.
        TouchButton button = TouchButton::PRIMARY;
        // Mouse events that SDL derived from a finger are skipped, since the finger event itself
        // is handled below.
        if (e.button.which == SDL_TOUCH_MOUSEID || !touchButton(e.button.button, button) || mouseDown_) break;
        if (!inGameArea(float(e.button.x), float(e.button.y))) break; // a press in a band goes nowhere
        // The press is remembered even while input is blocked, so the state still matches the real
        // button when the block ends.
        mouseDown_ = true;
        mouseButton_ = button;
        InputEvent in = touch(InputEvent::Kind::TouchBegan, kMouseTouchId,
                              eventToDesign(float(e.button.x), float(e.button.y)));
        in.button = int(button);
        deliverUser(in);
        break;
    }
    case SDL_MOUSEMOTION: {
        // Motion without a press is dropped, so the game gets no hover events.
        if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
        InputEvent in = touch(InputEvent::Kind::TouchMoved, kMouseTouchId,
                              eventToDesign(float(e.motion.x), float(e.motion.y)));
        in.button = int(mouseButton_);
        deliverUser(in);
        break;
    }
    case SDL_MOUSEBUTTONUP: {
        TouchButton button = TouchButton::PRIMARY;
        // Only the button that began the touch ends it. The position is not tested against the
        // game area, so a release over a band still ends the touch.
        if (e.button.which == SDL_TOUCH_MOUSEID || !touchButton(e.button.button, button) || !mouseDown_ ||
            button != mouseButton_)
            break;
        mouseDown_ = false;
        InputEvent in = touch(InputEvent::Kind::TouchEnded, kMouseTouchId,
                              eventToDesign(float(e.button.x), float(e.button.y)));
        in.button = int(button);
        deliverUser(in);
        break;
    }
    case SDL_MOUSEWHEEL: {
        if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
        InputEvent in;
        in.kind = InputEvent::Kind::Wheel;
        // A flipped direction means the system has reversed the wheel, and the sign undoes that: 1
        // notch reported as flipped becomes -1.
        in.notches = e.wheel.preciseY * (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f);
        int mx = 0, my = 0;
        // The position comes from the present mouse state, which is the point the wheel turns at.
        SDL_GetMouseState(&mx, &my);
        const Vec2 at = eventToDesign(float(mx), float(my));
        in.x = at.x;
        in.y = at.y;
        deliverUser(in);
        break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        // Finger positions are fractions of the window.
        int ww = 1, wh = 1;
        // Without a window the offscreen surface takes its place, so queued fingers are scaled by
        // the same size that pushFinger divided by.
        if (window_)
            SDL_GetWindowSize(window_, &ww, &wh);
        else if (surface_)
            ww = surface_->w, wh = surface_->h;
        const float wx = e.tfinger.x * float(ww), wy = e.tfinger.y * float(wh);
        const Vec2 p = eventToDesign(wx, wy);
        // A finger that lands in a band goes nowhere, and neither do its moves and lift.
        const bool lands = e.type == SDL_FINGERDOWN && inGameArea(wx, wy);
        // An id is given out only for a finger that lands in the game area. One that did not is
        // unknown to its later moves and its lift, which end at the next test.
        const int id = fingerSlot(int64_t(e.tfinger.fingerId), lands);
        if (id < 0) break; // a move or lift of a finger we never saw go down
        if (e.type == SDL_FINGERDOWN)
            deliverUser(touch(InputEvent::Kind::TouchBegan, id, p));
        else if (e.type == SDL_FINGERMOTION)
            deliverUser(touch(InputEvent::Kind::TouchMoved, id, p));
        else {
            deliverUser(touch(InputEvent::Kind::TouchEnded, id, p));
            // Erased after the end was delivered; the id is then free for the next finger.
            fingers_.erase(int64_t(e.tfinger.fingerId));
        }
        break;
    }
    case SDL_KEYDOWN:
        // The system's key repeat is dropped, so holding a key gives the game a single KeyDown.
        if (e.key.repeat) break;
        // F11 belongs to the platform and is not passed on to the game.
        if (e.key.keysym.sym == SDLK_F11) {
            if (!userInputBlocked_) toggleFullscreen();
            break;
        }
        if (KeyCode k = engineKey(e.key.keysym.sym); k != KeyCode::KEY_NONE) {
            InputEvent in;
            in.kind = InputEvent::Kind::KeyDown;
            in.key = int(k);
            in.modifiers = engineModifiers(e.key.keysym.mod);
            deliverUser(in);
        }
        break;
    case SDL_KEYUP:
        if (KeyCode k = engineKey(e.key.keysym.sym); k != KeyCode::KEY_NONE) {
            InputEvent in;
            in.kind = InputEvent::Kind::KeyUp;
            in.key = int(k);
            in.modifiers = engineModifiers(e.key.keysym.mod);
            deliverUser(in);
        }
        break;
    // Here SDL's which is a device index, but on removal it is an instance id. The map is
    // therefore keyed by the instance id of the opened pad.
    case SDL_CONTROLLERDEVICEADDED:
        if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which))
            pads_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad))] = pad;
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        if (auto it = pads_.find(e.cdevice.which); it != pads_.end()) {
            SDL_GameControllerClose(static_cast<SDL_GameController*>(it->second));
            pads_.erase(it);
        }
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        // The triggers are not listed because SDL reports them as axes; stickAxis handles them.
        static const std::pair<int, PadButton> buttons[] = {
            {SDL_CONTROLLER_BUTTON_A, PadButton::A},
            {SDL_CONTROLLER_BUTTON_B, PadButton::B},
            {SDL_CONTROLLER_BUTTON_X, PadButton::X},
            {SDL_CONTROLLER_BUTTON_Y, PadButton::Y},
            {SDL_CONTROLLER_BUTTON_BACK, PadButton::BACK},
            {SDL_CONTROLLER_BUTTON_START, PadButton::START},
            {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PadButton::LEFT_SHOULDER},
            {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PadButton::RIGHT_SHOULDER},
            {SDL_CONTROLLER_BUTTON_DPAD_UP, PadButton::DPAD_UP},
            {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PadButton::DPAD_DOWN},
            {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PadButton::DPAD_LEFT},
            {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PadButton::DPAD_RIGHT},
        };
        for (const auto& [sdl, button] : buttons)
            if (e.cbutton.button == sdl) padKeyEvent(padKey(button), e.type == SDL_CONTROLLERBUTTONDOWN);
        break;
    }
    case SDL_CONTROLLERAXISMOTION:
        stickAxis(e.caxis.axis, e.caxis.value);
        break;
    default:
        break;
    }
}

KeyCode Platform::padKey(PadButton button) {
    // A presses and picks up, B is back, X the hint, Start pauses, the shoulders and triggers
    // are the four props; the pad's arrows move the cursor or the focus.
    switch (button) {
    case PadButton::A:
        return KeyCode::KEY_ENTER;
    case PadButton::B:
    case PadButton::BACK:
        return KeyCode::KEY_BACK;
    case PadButton::X:
        return KeyCode::KEY_H;
    case PadButton::Y:
        return KeyCode::KEY_TAB;
    case PadButton::START:
        return KeyCode::KEY_P;
    case PadButton::LEFT_SHOULDER:
        return KeyCode::KEY_1;
    case PadButton::RIGHT_SHOULDER:
        return KeyCode::KEY_2;
    case PadButton::LEFT_TRIGGER:
        return KeyCode::KEY_3;
    case PadButton::RIGHT_TRIGGER:
        return KeyCode::KEY_4;
    case PadButton::DPAD_UP:
        return KeyCode::KEY_UP_ARROW;
    case PadButton::DPAD_DOWN:
        return KeyCode::KEY_DOWN_ARROW;
    case PadButton::DPAD_LEFT:
        return KeyCode::KEY_LEFT_ARROW;
    case PadButton::DPAD_RIGHT:
        return KeyCode::KEY_RIGHT_ARROW;
    }
    return KeyCode::KEY_NONE;
}

// A pad's input reaches the game as key events, without modifiers. The block on user input is
// tested here because these events go straight to deliver.
void Platform::padKeyEvent(KeyCode key, bool down) {
    if (key == KeyCode::KEY_NONE || userInputBlocked_) return;
    InputEvent in;
    in.kind = down ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
    in.key = int(key);
    deliver(in);
}

// Turns an axis into key presses with two thresholds, so that a stick resting near one limit does
// not flicker. For example 17000 presses, 12000 keeps the key held, and 7000 lets it go.
void Platform::stickAxis(int axis, int value) {
    // A stick pushed past about half way is an arrow held; back under a quarter, let go.
    constexpr int kPressed = 16000, kReleased = 8000;
    auto direction = [&](int held) {
        if (value > kPressed) return 1;
        if (value < -kPressed) return -1;
        if (value > -kReleased && value < kReleased) return 0;
        return held;
    };
    auto move = [&](int& held, KeyCode less, KeyCode more) {
        const int now = direction(held);
        if (now == held) return;
        // The old direction is let go before the new one is pressed, so a stick thrown from left
        // to right gives left up, then right down.
        if (held) padKeyEvent(held < 0 ? less : more, false);
        if (now) padKeyEvent(now < 0 ? less : more, true);
        held = now;
    };
    if (axis == SDL_CONTROLLER_AXIS_LEFTX) move(stickX_, KeyCode::KEY_LEFT_ARROW, KeyCode::KEY_RIGHT_ARROW);
    if (axis == SDL_CONTROLLER_AXIS_LEFTY) move(stickY_, KeyCode::KEY_UP_ARROW, KeyCode::KEY_DOWN_ARROW);
    for (int t = 0; t < 2; ++t) {
        if (axis != (t == 0 ? SDL_CONTROLLER_AXIS_TRIGGERLEFT : SDL_CONTROLLER_AXIS_TRIGGERRIGHT)) continue;
        // The same two thresholds for a trigger, in one direction: it goes down above 16000 and
        // stays down until the value is 8000 or less.
        const bool down = value > kPressed || (triggerDown_[t] && value > kReleased);
        if (down != triggerDown_[t])
            padKeyEvent(padKey(t == 0 ? PadButton::LEFT_TRIGGER : PadButton::RIGHT_TRIGGER), down);
        triggerDown_[t] = down;
    }
}

// The observer is called before the event takes effect, with the number of steps done so far,
// which places the event between two steps. Calling dispatchInput directly bypasses it.
void Platform::deliver(const InputEvent& e) {
    if (inputObserver_) inputObserver_(steps_, e);
    dispatchInput(e);
}

void Platform::dispatchInput(const InputEvent& e) {
    EventDispatcher* input = Director::getInstance()->getEventDispatcher();
    switch (e.kind) {
    case InputEvent::Kind::TouchBegan:
        input->touchBegan(e.id, Vec2(e.x, e.y), TouchButton(e.button));
        break;
    case InputEvent::Kind::TouchMoved:
        input->touchMoved(e.id, Vec2(e.x, e.y));
        break;
    case InputEvent::Kind::TouchEnded:
        input->touchEnded(e.id, Vec2(e.x, e.y));
        break;
    case InputEvent::Kind::KeyDown:
        input->keyPressed(KeyCode(e.key), e.modifiers);
        break;
    case InputEvent::Kind::KeyUp:
        input->keyReleased(KeyCode(e.key), e.modifiers);
        break;
    case InputEvent::Kind::Wheel: {
        // The wheel record lives on the stack and is passed by address, so listeners must copy
        // what they need and not keep the pointer. The same goes for the seed below.
        MouseWheel wheel;
        wheel.notches = e.notches;
        wheel.location = Vec2(e.x, e.y);
        input->dispatchCustomEvent(kMouseWheelEvent, &wheel);
        break;
    }
    case InputEvent::Kind::Shape:
        if (config_.offscreen) {
            // From now on the frame has a shape that was asked for, and syncFrameSize no longer
            // replaces it with the size of the output.
            shapeOverride_ = true;
            resizeSurface(e.width, e.height);
        }
        if (view_ && e.width > 0 && e.height > 0) view_->setFrameSize(float(e.width), float(e.height));
        break;
    case InputEvent::Kind::Background:
        enterBackground();
        break;
    case InputEvent::Kind::Foreground:
        enterForeground();
        break;
    case InputEvent::Kind::Quit:
        quit_ = true;
        break;
    case InputEvent::Kind::Clock:
        break; // the game's wall clock is the caller's
    case InputEvent::Kind::Deal: {
        uint64_t seed = e.seed;
        input->dispatchCustomEvent(kDealEvent, &seed);
        break;
    }
    }
}

// Gives the view's frame if there is one, otherwise the renderer's output size, and 0 x 0 before
// either exists.
void Platform::frameShape(int& width, int& height) const {
    width = height = 0;
    if (view_) {
        width = int(view_->getFrameSize().width);
        height = int(view_->getFrameSize().height);
    } else if (sdlRenderer_) {
        SDL_GetRendererOutputSize(sdlRenderer_, &width, &height);
    }
}

// Runs one step and draws it. The result says whether a frame was presented, because only then can
// vsync have done the waiting that pace would otherwise do.
bool Platform::renderFrame(float dt) {
    Director* d = Director::getInstance();
    // A new size must be known before beginFrame, so that the whole frame is drawn in one shape.
    syncFrameSize();
    if (!d->getRenderer() || !d->isAnimating()) {
        d->mainLoop(dt); // a stopped director does nothing; the last frame stays on screen
        stepDone();
        return false;
    }
    renderer_->beginFrame();
    d->mainLoop(dt); // draws the scene through the renderer
    renderer_->endFrame();
    SDL_RenderPresent(sdlRenderer_);
    stepDone();
    return true;
}

// The renderer is taken away for the length of the step, so the main loop moves the game on
// without drawing, and is put back afterwards.
void Platform::stepWithoutDrawing(float dt) {
    Director* d = Director::getInstance();
    Renderer* r = d->getRenderer();
    d->setRenderer(nullptr);
    d->mainLoop(dt);
    d->setRenderer(r);
    stepDone();
}

void Platform::stepDone() {
    // Counted before the observer is called, so after the first step it gets 1. Drawn and undrawn
    // steps count alike, which keeps the numbers in deliver in line with game time.
    ++steps_;
    if (frameObserver_) frameObserver_(steps_);
}

// Sleeps for the rest of the frame interval, unless vsync has already waited, the run is offscreen
// or the host sets the pace. With an interval of 16.7 ms and 6 ms used, about 10.7 ms are left;
// under 1 ms is not slept.
void Platform::pace(double frameStart, bool presented) {
    if ((vsyncPaced_ && presented) || config_.offscreen || config_.hostPaced) return;
    const double left = Director::getInstance()->getAnimationInterval() - (clock_() - frameStart);
    if (left > 0.001) sleep_(left);
}

bool Platform::runOneFrame() {
    const double start = clock_();
    processEvents();
    if (quit_) return false;
    // A clock that went backwards counts as 0, and a long stall is cut to MAX_FRAME_SECONDS so
    // that the game does not try to catch up on all of it.
    const double elapsed = std::clamp(start - lastFrame_, 0.0, MAX_FRAME_SECONDS);
    lastFrame_ = start;
    if (background_) {
        // Nothing to draw while minimised; look for the way back a few times a second.
        pendingTime_ = 0;
        if (!config_.hostPaced) sleep_(BACKGROUND_POLL_SECONDS);
        return !quit_;
    }
    // Game time runs in whole steps; what is left of a step waits for the next frame.
    pendingTime_ += elapsed;
    // If time for 2.5 steps has gathered, steps is 2: the first runs undrawn, the second is drawn,
    // and half a step is kept. STEP_SLACK lets time that falls just short of a step still count,
    // and the max below keeps the remainder from going negative because of it.
    const int steps = int(std::floor((pendingTime_ + STEP_SLACK) / VIRTUAL_FRAME));
    pendingTime_ = std::max(0.0, pendingTime_ - steps * VIRTUAL_FRAME);
    for (int i = 1; i < steps; ++i)
        stepWithoutDrawing(float(VIRTUAL_FRAME));
    // The frame is drawn while the arguments are worked out, so pace measures the drawing too.
    // With no step due nothing is presented, and pace sleeps even when vsync is on.
    pace(start, steps > 0 && renderFrame(float(VIRTUAL_FRAME)));
    return !quit_ && !Director::getInstance()->isEndRequested();
}

// Runs a step of the given length without reading the clock or sleeping, so scripts play as fast
// as the machine allows. False means that the game has ended.
bool Platform::stepFrame(double dt, bool draw) {
    processEvents();
    if (quit_) return false;
    if (!background_) { // minimised, no time passes for the game
        if (draw)
            renderFrame(float(dt));
        else
            stepWithoutDrawing(float(dt));
    }
    return !quit_ && !Director::getInstance()->isEndRequested();
}

bool Platform::advance(double seconds) {
    // Rounded to the nearest whole step, so less than half a step runs nothing and still returns
    // true.
    const long frames = std::lround(seconds / VIRTUAL_FRAME);
    for (long i = 0; i < frames; ++i)
        if (!stepFrame(VIRTUAL_FRAME)) return false;
    return true;
}

// Draws the scene again without running the main loop, so taking a picture moves no game time and
// adds no step.
bool Platform::capture(std::vector<uint8_t>& rgba, int& width, int& height) {
    if (!renderer_) return false;
    Director* d = Director::getInstance();
    syncFrameSize();
    renderer_->beginFrame();
    // Before launch the renderer is not yet attached to the director, and the picture then holds
    // no scene.
    if (d->getRenderer() == renderer_.get()) d->drawScene();
    renderer_->endFrame();
    return renderer_->readPixels(rgba, width, height);
}

bool Platform::saveScreenshot(const std::string& path) {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!capture(rgba, w, h)) {
        log("Platform: [%s] no frame to save", path.c_str());
        return false;
    }
    // The pixels are four bytes each, with alpha as the fourth, so the loop starts at 3.
    for (size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255; // the screen is opaque
    // Presented only after the pixels were read, since SDL does not promise to keep the back
    // buffer once it has been shown.
    if (window_) SDL_RenderPresent(sdlRenderer_);
    return writePng(path, w, h, rgba);
}

// --- input through SDL's queue ------------------------------------------------------------------

void Platform::pushMouseButton(const Vec2& designPoint, bool down, TouchButton button) {
    const Vec2 w = designToWindow(designPoint);
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.timestamp = SDL_GetTicks();
    e.button.windowID = window_ ? SDL_GetWindowID(window_) : 0;
    // Marks an ordinary mouse, so handleEvent does not skip the event as one made from a finger.
    e.button.which = 0;
    e.button.button = sdlButton(button);
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    // Window positions are whole numbers, so the point that reaches the game can differ slightly
    // from the one asked for.
    e.button.x = int(std::lround(w.x));
    e.button.y = int(std::lround(w.y));
    SDL_PushEvent(&e);
}

void Platform::pushMouseMotion(const Vec2& designPoint) {
    const Vec2 w = designToWindow(designPoint);
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.timestamp = SDL_GetTicks();
    e.motion.windowID = window_ ? SDL_GetWindowID(window_) : 0;
    e.motion.which = 0;
    // The state names the left button whatever is held; handleEvent does not read it and uses the
    // button that began the touch.
    e.motion.state = SDL_BUTTON_LMASK;
    e.motion.x = int(std::lround(w.x));
    e.motion.y = int(std::lround(w.y));
    SDL_PushEvent(&e);
}

// phase 0 puts the finger down, 1 moves it, and any other value lifts it. As with a real finger, a
// move or lift without an earlier landing is ignored.
void Platform::pushFinger(int finger, const Vec2& designPoint, int phase) {
    const Vec2 w = designToWindow(designPoint);
    int ww = 1, wh = 1;
    if (window_)
        SDL_GetWindowSize(window_, &ww, &wh);
    else if (surface_)
        ww = surface_->w, wh = surface_->h;
    SDL_Event e{};
    e.type = phase == 0 ? SDL_FINGERDOWN : phase == 1 ? SDL_FINGERMOTION : SDL_FINGERUP;
    e.tfinger.timestamp = SDL_GetTicks();
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = finger;
    // SDL gives finger positions as fractions of the window, so the point is divided by the size
    // handleEvent multiplies by.
    e.tfinger.x = w.x / float(ww);
    e.tfinger.y = w.y / float(wh);
    e.tfinger.pressure = phase == 2 ? 0.0f : 1.0f;
    e.tfinger.windowID = window_ ? SDL_GetWindowID(window_) : 0;
    SDL_PushEvent(&e);
}

void Platform::pushKey(PhysicalKey key, bool down, unsigned modifiers) {
    // The zeroed event has repeat at 0, so handleEvent does not discard it as a repeated key.
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.timestamp = SDL_GetTicks();
    e.key.windowID = window_ ? SDL_GetWindowID(window_) : 0;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sdlKey(key);
    e.key.keysym.scancode = SDL_GetScancodeFromKey(e.key.keysym.sym);
    e.key.keysym.mod = sdlModifiers(modifiers);
    SDL_PushEvent(&e);
}

void Platform::pushPadButton(PadButton button, bool down) {
    SDL_Event e{};
    // Triggers are queued as axis movements, as SDL reports real ones. The values 32767 and 0 lie
    // clearly beyond both thresholds in stickAxis, so each push changes the trigger's state.
    if (button == PadButton::LEFT_TRIGGER || button == PadButton::RIGHT_TRIGGER) {
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.axis = button == PadButton::LEFT_TRIGGER ? SDL_CONTROLLER_AXIS_TRIGGERLEFT
                                                         : SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
        e.caxis.value = down ? 32767 : 0;
    } else {
        static const std::pair<PadButton, int> buttons[] = {
            {PadButton::A, SDL_CONTROLLER_BUTTON_A},
            {PadButton::B, SDL_CONTROLLER_BUTTON_B},
            {PadButton::X, SDL_CONTROLLER_BUTTON_X},
            {PadButton::Y, SDL_CONTROLLER_BUTTON_Y},
            {PadButton::BACK, SDL_CONTROLLER_BUTTON_BACK},
            {PadButton::START, SDL_CONTROLLER_BUTTON_START},
            {PadButton::LEFT_SHOULDER, SDL_CONTROLLER_BUTTON_LEFTSHOULDER},
            {PadButton::RIGHT_SHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER},
            {PadButton::DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_UP},
            {PadButton::DPAD_DOWN, SDL_CONTROLLER_BUTTON_DPAD_DOWN},
            {PadButton::DPAD_LEFT, SDL_CONTROLLER_BUTTON_DPAD_LEFT},
            {PadButton::DPAD_RIGHT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
        };
        e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
        for (const auto& [pad, sdl] : buttons)
            if (pad == button) e.cbutton.button = Uint8(sdl);
        e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    }
    e.common.timestamp = SDL_GetTicks();
    SDL_PushEvent(&e);
}

// Queues both axes each time, so (0, 0) lets go of whatever was held; positive y is down. A value
// of 0.25 becomes 8192, between the two thresholds, and so leaves the present direction as it is.
void Platform::pushPadStick(float x, float y) {
    for (int axis : {int(SDL_CONTROLLER_AXIS_LEFTX), int(SDL_CONTROLLER_AXIS_LEFTY)}) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.axis = Uint8(axis);
        const float v = std::clamp(axis == SDL_CONTROLLER_AXIS_LEFTX ? x : y, -1.0f, 1.0f);
        e.caxis.value = Sint16(std::lround(v * 32767));
        e.common.timestamp = SDL_GetTicks();
        SDL_PushEvent(&e);
    }
}

void Platform::pushSystemEvent(SystemEvent event) {
    SDL_Event e{};
    switch (event) {
    case SystemEvent::MINIMIZED:
    case SystemEvent::RESTORED:
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = window_ ? SDL_GetWindowID(window_) : 0;
        e.window.event =
            event == SystemEvent::MINIMIZED ? SDL_WINDOWEVENT_MINIMIZED : SDL_WINDOWEVENT_RESTORED;
        break;
    case SystemEvent::WILL_ENTER_BACKGROUND:
        e.type = SDL_APP_WILLENTERBACKGROUND;
        break;
    case SystemEvent::DID_ENTER_FOREGROUND:
        e.type = SDL_APP_DIDENTERFOREGROUND;
        break;
    case SystemEvent::QUIT:
        e.type = SDL_QUIT;
        break;
    }
    // SDL's event structures begin with the same type and timestamp, so the time can be set here
    // for whichever kind was chosen.
    e.common.timestamp = SDL_GetTicks();
    SDL_PushEvent(&e);
}

// Copies the path before giving SDL's buffer back, and makes sure it ends in a separator so that a
// file name can be appended. Empty when SDL cannot tell.
std::string Platform::executableDir() {
    char* base = SDL_GetBasePath();
    if (!base) return "";
    std::string dir = base;
    SDL_free(base);
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

} // namespace engine::sdl
