#include "X11Window.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <type_traits>
#include <vector>

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

// The few Xlib calls needed, looked up in the library SDL runs on (declared by Xlib.h, never
// linked here).
struct Xlib {
    decltype(&::XInternAtom) internAtom = nullptr;
    decltype(&::XGetWindowProperty) getWindowProperty = nullptr;
    decltype(&::XFree) free = nullptr;
    decltype(&::XGetGeometry) getGeometry = nullptr;
    decltype(&::XSync) sync = nullptr;
    decltype(&::XSetErrorHandler) setErrorHandler = nullptr;
    bool ok = false;
};

const Xlib& xlib() {
    static const Xlib x = [] {
        Xlib l;
        void* so = SDL_LoadObject("libX11.so.6");
        if (!so) return l;
        auto get = [so](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(SDL_LoadFunction(so, name));
            return fn != nullptr;
        };
        l.ok = get(l.internAtom, "XInternAtom") && get(l.getWindowProperty, "XGetWindowProperty") &&
               get(l.free, "XFree") && get(l.getGeometry, "XGetGeometry") && get(l.sync, "XSync") &&
               get(l.setErrorHandler, "XSetErrorHandler");
        return l; // the library stays loaded: SDL uses it until the process ends
    }();
    return x;
}

bool x11Window(SDL_Window* window, Display*& display, Window& xwindow) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 || !xlib().ok)
        return false;
    display = info.info.x11.display;
    xwindow = info.info.x11.window;
    return true;
}

int ignoreXError(Display*, XErrorEvent*) {
    return 0; // a window manager's check window that has gone away is no error of ours
}

// The property's values as 32-bit items (Xlib hands them as longs); empty when it is not set.
std::vector<unsigned long> property(Display* d, Window w, Atom name, Atom type) {
    const Xlib& x = xlib();
    Atom realType = 0;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> out;
    if (x.getWindowProperty(d, w, name, 0, 1024, False, type, &realType, &format, &count, &left, &data) ==
            Success &&
        data && format == 32) {
        const auto* items = reinterpret_cast<const unsigned long*>(data);
        out.assign(items, items + count);
    }
    if (data) x.free(data);
    return out;
}

} // namespace

namespace engine::sdl {

bool windowManagerDoesFullscreen(SDL_Window* window) {
    Display* d = nullptr;
    Window w = 0;
    if (!x11Window(window, d, w)) return true;
    const Xlib& x = xlib();
    const Window root = DefaultRootWindow(d);
    const Atom check = x.internAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    x.sync(d, False);
    auto* previous = x.setErrorHandler(ignoreXError);
    // A running manager names a window of its own that names itself back.
    const std::vector<unsigned long> wm = property(d, root, check, XA_WINDOW);
    bool running = !wm.empty() && wm[0] != 0;
    if (running) {
        const std::vector<unsigned long> self = property(d, Window(wm[0]), check, XA_WINDOW);
        running = !self.empty() && self[0] == wm[0];
    }
    bool full = false;
    if (running) {
        const Atom fullscreen = x.internAtom(d, "_NET_WM_STATE_FULLSCREEN", False);
        for (unsigned long atom : property(d, root, x.internAtom(d, "_NET_SUPPORTED", False), XA_ATOM))
            full = full || atom == fullscreen;
    }
    x.sync(d, False);
    x.setErrorHandler(previous);
    return full;
}

void realWindowSize(SDL_Window* window, int& width, int& height) {
    SDL_GetWindowSize(window, &width, &height);
    Display* d = nullptr;
    Window w = 0;
    if (!x11Window(window, d, w)) return;
    Window root = 0;
    int x = 0, y = 0;
    unsigned int ww = 0, wh = 0, border = 0, depth = 0;
    if (xlib().getGeometry(d, w, &root, &x, &y, &ww, &wh, &border, &depth)) {
        width = int(ww);
        height = int(wh);
    }
}

} // namespace engine::sdl

#else // no X11 in this SDL: what SDL says is what the window is

namespace engine::sdl {

bool windowManagerDoesFullscreen(SDL_Window*) {
    return true;
}

void realWindowSize(SDL_Window* window, int& width, int& height) {
    SDL_GetWindowSize(window, &width, &height);
}

} // namespace engine::sdl

#endif
