// F11 as a plan of window steps, for each kind of desktop: with a window manager SDL's desktop
// full screen is asked for; on a bare X server (no manager to act on that request, so the window
// kept its size and showed only the side band) the window covers the display itself; a manager
// that takes the request but leaves the window smaller falls back to the cover; and every way
// out gives the old window back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sdl/FullscreenSwitch.h"

using engine::sdl::FullscreenSwitch;
using engine::sdl::WindowBox;
using Mode = FullscreenSwitch::Mode;
using Kind = FullscreenSwitch::StepKind;
using Steps = std::vector<FullscreenSwitch::Step>;

namespace {

const WindowBox kWindow{690, 60, 540, 960};
const WindowBox kDisplay{0, 0, 1920, 1080};
const WindowBox kSecondDisplay{1920, 0, 2560, 1440};

// What happens at each F11 press or report of the size the window really got.
struct Event {
    enum { PRESS, REAL_SIZE } what;
    bool wm = true;      // PRESS: a manager that does full screen runs
    WindowBox window{};  // PRESS: where the window is
    WindowBox display{}; // PRESS: its display
    int realW = 0, realH = 0;
    Steps steps; // expected
    Mode after;  // expected
};

Event press(bool wm, const WindowBox& window, const WindowBox& display, Steps steps, Mode after) {
    return {Event::PRESS, wm, window, display, 0, 0, std::move(steps), after};
}
Event real(int w, int h, Steps steps, Mode after) {
    return {Event::REAL_SIZE, true, {}, {}, w, h, std::move(steps), after};
}

struct Case {
    const char* name;
    std::vector<Event> events;
};

const Case kCases[] = {
    // A desktop with a window manager: its full screen in and out; it restores the window itself.
    {"window manager",
     {press(true, kWindow, kDisplay, {{Kind::DESKTOP_ON, {}}}, Mode::DESKTOP),
      real(1920, 1080, {}, Mode::DESKTOP),
      press(true, kDisplay, kDisplay, {{Kind::DESKTOP_OFF, {}}}, Mode::WINDOW)}},
    // A bare X server or a kiosk: the window is placed over the display without borders, and the
    // second press puts it back where it was at its old size.
    {"no window manager",
     {press(false, kWindow, kDisplay, {{Kind::BORDERLESS, {}}, {Kind::PLACE, kDisplay}}, Mode::COVER),
      press(false, kDisplay, kDisplay, {{Kind::BORDERED, {}}, {Kind::PLACE, kWindow}}, Mode::WINDOW)}},
    // A manager that says it does full screen but leaves the window as it was.
    {"manager leaves the window small",
     {press(true, kWindow, kDisplay, {{Kind::DESKTOP_ON, {}}}, Mode::DESKTOP),
      real(540, 960, {{Kind::DESKTOP_OFF, {}}, {Kind::BORDERLESS, {}}, {Kind::PLACE, kDisplay}}, Mode::COVER),
      press(true, kDisplay, kDisplay, {{Kind::BORDERED, {}}, {Kind::PLACE, kWindow}}, Mode::WINDOW)}},
    // The window on a second monitor covers that monitor, not the first.
    {"second display",
     {press(false, {2000, 100, 540, 960}, kSecondDisplay,
            {{Kind::BORDERLESS, {}}, {Kind::PLACE, kSecondDisplay}}, Mode::COVER),
      press(false, kSecondDisplay, kSecondDisplay,
            {{Kind::BORDERED, {}}, {Kind::PLACE, {2000, 100, 540, 960}}}, Mode::WINDOW)}},
    // Each time full screen is entered the window it leaves is the one given back: a window
    // resized in between is restored at its new size.
    {"window resized between two full screens",
     {press(false, kWindow, kDisplay, {{Kind::BORDERLESS, {}}, {Kind::PLACE, kDisplay}}, Mode::COVER),
      press(false, kDisplay, kDisplay, {{Kind::BORDERED, {}}, {Kind::PLACE, kWindow}}, Mode::WINDOW),
      press(false, {100, 50, 720, 1000}, kDisplay, {{Kind::BORDERLESS, {}}, {Kind::PLACE, kDisplay}},
            Mode::COVER),
      press(false, kDisplay, kDisplay, {{Kind::BORDERED, {}}, {Kind::PLACE, {100, 50, 720, 1000}}},
            Mode::WINDOW)}},
    // A real size reported for a plain window or the cover asks for nothing.
    {"real size outside the manager's full screen",
     {real(540, 960, {}, Mode::WINDOW),
      press(false, kWindow, kDisplay, {{Kind::BORDERLESS, {}}, {Kind::PLACE, kDisplay}}, Mode::COVER),
      real(540, 960, {}, Mode::COVER)}},
};

} // namespace

TEST(FullscreenSwitch, StepsForEachDesktop) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        FullscreenSwitch sw;
        int i = 0;
        for (const Event& e : c.events) {
            SCOPED_TRACE("event " + std::to_string(++i));
            const Steps steps =
                e.what == Event::PRESS ? sw.toggle(e.wm, e.window, e.display) : sw.confirm(e.realW, e.realH);
            EXPECT_EQ(steps, e.steps);
            EXPECT_EQ(sw.mode(), e.after);
            EXPECT_EQ(sw.isFullscreen(), e.after != Mode::WINDOW);
        }
    }
}
