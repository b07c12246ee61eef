// The comfort switches of the settings window, kept with the sound switches in "sound.xml":
// reduced motion (no screen shake, no flashing banners, shorter flights of decoration; never the
// board's own timings) and larger text (the HUD numbers and the windows' small print). Reduced
// motion starts on when the desktop or the browser asks for it and the player has not chosen.
#pragma once

#include <string>

class Comfort {
  public:
    static constexpr const char* kReducedMotionKey = "reducedMotion";
    static constexpr const char* kLargerTextKey = "largerText";
    /// How much larger the scaled labels are drawn with larger text on.
    static constexpr float kLargeTextScale = 1.2f;
    /// Decoration flights (score flights, a window's slide) take this share of their time.
    static constexpr float kReducedFlight = 0.35f;

    static bool reducedMotion;
    static bool largerText;

    /// 1, or kLargeTextScale with larger text on.
    static float textScale() { return largerText ? kLargeTextScale : 1.0f; }
    /// `seconds`, or the shorter reduced-motion time.
    static float flightTime(float seconds) { return reducedMotion ? seconds * kReducedFlight : seconds; }

    /// Back to the defaults before any file is read: both off.
    static void reset();

    /// Whether the system asks for reduced motion: the browser's answer when one was given
    /// (setSystemReducedMotion), else the desktop's GTK settings file.
    static bool systemAsksReducedMotion();
    /// The browser build passes the page's prefers-reduced-motion here before the game starts.
    static void setSystemReducedMotion(bool on);
    /// $XDG_CONFIG_HOME/gtk-3.0/settings.ini, or ~/.config/gtk-3.0/settings.ini; empty when
    /// neither variable is set.
    static std::string gtkSettingsPath();
    /// True when the text of a GTK settings.ini turns animations off
    /// (gtk-enable-animations=false or 0 in its [Settings] group).
    static bool gtkDisablesAnimations(const std::string& iniText);
};
