// Full screen on and off, as a plan of window steps (no SDL here, so it can be tested without a
// display). With a window manager that does full screen, SDL's desktop-sized full screen is used;
// without one (a bare X server, a kiosk) nobody would act on that request, so the window itself
// becomes a borderless window over the display. A window manager that takes the request but leaves
// the window smaller is treated the same way once the size the window really got is known. Leaving
// full screen puts the window back where and how large it was.
#pragma once

#include <ostream>
#include <vector>

namespace engine::sdl {

/// A window's place and size in screen units.
struct WindowBox {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const WindowBox&) const = default;
};

class FullscreenSwitch {
  public:
    enum class Mode {
        WINDOW,  ///< a normal window
        DESKTOP, ///< the window manager's full screen (SDL's desktop-sized mode)
        COVER,   ///< our own: a borderless window placed over the whole display
    };
    enum class StepKind { DESKTOP_ON, DESKTOP_OFF, BORDERLESS, BORDERED, PLACE };
    /// One thing to do to the window, in order; `box` is used by PLACE only.
    struct Step {
        StepKind kind;
        WindowBox box;
        bool operator==(const Step&) const = default;
    };

    /// The steps from the current mode to the other one. `wmFullscreen`: a window manager that does
    /// full screen runs; `window`: where the window is now; `display`: the bounds of its display.
    std::vector<Step> toggle(bool wmFullscreen, const WindowBox& window, const WindowBox& display);
    /// After entering DESKTOP: the size the window really got. When it does not cover the display,
    /// the steps that leave the manager's full screen and cover the display ourselves.
    std::vector<Step> confirm(int realWidth, int realHeight);
    Mode mode() const { return mode_; }
    bool isFullscreen() const { return mode_ != Mode::WINDOW; }

  private:
    Mode mode_ = Mode::WINDOW;
    WindowBox windowed_; // the window before full screen, given back on leaving
    WindowBox display_;
};

std::ostream& operator<<(std::ostream& out, FullscreenSwitch::Mode mode);
std::ostream& operator<<(std::ostream& out, const FullscreenSwitch::Step& step);

} // namespace engine::sdl
