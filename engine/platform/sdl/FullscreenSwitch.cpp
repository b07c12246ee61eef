/*
 * Tracks which of three window modes is current and answers each request with a list of steps for
 * the caller to carry out in order; nothing here touches a window. toggle() stores the window and
 * display boxes on the way in, and confirm() may then turn DESKTOP into COVER using that display
 * box. The mode changes before the steps are carried out, so a caller has to apply all of them.
 */
#include "FullscreenSwitch.h"

namespace engine::sdl {

using Step = FullscreenSwitch::Step;
using StepKind = FullscreenSwitch::StepKind;

std::vector<Step> FullscreenSwitch::toggle(bool wmFullscreen, const WindowBox& window,
                                           const WindowBox& display) {
    switch (mode_) {
    case Mode::WINDOW:
        // Saved only when leaving WINDOW, so it still holds the original box after confirm() has
        // changed DESKTOP to COVER.
        windowed_ = window;
        display_ = display;
        if (wmFullscreen) {
            mode_ = Mode::DESKTOP;
            return {{StepKind::DESKTOP_ON, {}}};
        }
        mode_ = Mode::COVER;
        return {{StepKind::BORDERLESS, {}}, {StepKind::PLACE, display}};
    case Mode::DESKTOP:
        // The window manager puts the window back where it was.
        mode_ = Mode::WINDOW;
        return {{StepKind::DESKTOP_OFF, {}}};
    case Mode::COVER:
        mode_ = Mode::WINDOW;
        return {{StepKind::BORDERED, {}}, {StepKind::PLACE, windowed_}};
    }
    return {};
}

std::vector<Step> FullscreenSwitch::confirm(int realWidth, int realHeight) {
    // One side falling short is enough: 1920 x 1040 on a 1920 x 1080 display gives the cover, an
    // equal or larger size no steps.
    if (mode_ != Mode::DESKTOP || (realWidth >= display_.w && realHeight >= display_.h)) return {};
    mode_ = Mode::COVER;
    return {{StepKind::DESKTOP_OFF, {}}, {StepKind::BORDERLESS, {}}, {StepKind::PLACE, display_}};
}

std::ostream& operator<<(std::ostream& out, FullscreenSwitch::Mode mode) {
    switch (mode) {
    case FullscreenSwitch::Mode::WINDOW:
        return out << "window";
    case FullscreenSwitch::Mode::DESKTOP:
        return out << "desktop full screen";
    case FullscreenSwitch::Mode::COVER:
        return out << "borderless cover";
    }
    return out << "?";
}

std::ostream& operator<<(std::ostream& out, const Step& step) {
    switch (step.kind) {
    case StepKind::DESKTOP_ON:
        return out << "desktop on";
    case StepKind::DESKTOP_OFF:
        return out << "desktop off";
    case StepKind::BORDERLESS:
        return out << "borderless";
    case StepKind::BORDERED:
        return out << "bordered";
    case StepKind::PLACE:
        return out << "place " << step.box.w << "x" << step.box.h << " at " << step.box.x << ","
                   << step.box.y;
    }
    return out << "?";
}

} // namespace engine::sdl
