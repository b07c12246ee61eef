/*
 * Holds two process-wide display switches and works out whether the system wants less motion. A
 * browser answer, once given, settles that question; otherwise the GTK settings file is located,
 * read up to a size cap and scanned line by line. The verdict is only returned, never stored in
 * the switch here, so applying it is up to the caller.
 */
#include "app/Comfort.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

bool Comfort::reducedMotion = false;
bool Comfort::largerText = false;

namespace {
// -1: no answer from a browser; 0 or 1: its answer.
int g_systemAnswer = -1;
// A desktop settings file is a few kilobytes; a larger one is not read.
constexpr std::streamsize kMaxIniBytes = 256 * 1024;

std::string trim(const std::string& s) {
    size_t a = 0, b = s.size();
    // isspace needs a non-negative value, hence the cast for bytes above 127.
    while (a < b && std::isspace(static_cast<unsigned char>(s[a])))
        ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1])))
        --b;
    return s.substr(a, b - a);
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}
} // namespace

// Leaves the browser's answer in place, so systemAsksReducedMotion gives the same result after a
// reset.
void Comfort::reset() {
    reducedMotion = false;
    largerText = false;
}

void Comfort::setSystemReducedMotion(bool on) {
    g_systemAnswer = on ? 1 : 0;
}

std::string Comfort::gtkSettingsPath() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // A variable that is set but empty counts as unset and falls through to the next choice.
    if (xdg && *xdg) return std::string(xdg) + "/gtk-3.0/settings.ini";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.config/gtk-3.0/settings.ini";
    return "";
}

bool Comfort::gtkDisablesAnimations(const std::string& iniText) {
    std::istringstream in(iniText);
    std::string line;
    bool inSettings = false;
    bool off = false;
    while (std::getline(in, line)) {
        line = trim(line);
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        if (line[0] == '[') {
            // Any other group header switches matching off again until the next settings header.
            inSettings = lower(line) == "[settings]";
            continue;
        }
        if (!inSettings) continue;
        const size_t eq = line.find('=');
        if (eq == std::string::npos || trim(line.substr(0, eq)) != "gtk-enable-animations") continue;
        // The last line for the key wins, as in GTK.
        const std::string value = lower(trim(line.substr(eq + 1)));
        // Assigned rather than or-ed: "false" followed later by "true" ends with animations on.
        off = value == "false" || value == "0";
    }
    return off;
}

bool Comfort::systemAsksReducedMotion() {
    if (g_systemAnswer >= 0) return g_systemAnswer == 1;
    const std::string path = gtkSettingsPath();
    if (path.empty()) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string text(static_cast<size_t>(kMaxIniBytes), '\0');
    in.read(text.data(), kMaxIniBytes);
    // Shrinks the buffer to the bytes that arrived: a 900-byte file leaves 900 characters to
    // parse.
    text.resize(static_cast<size_t>(in.gcount()));
    return gtkDisablesAnimations(text);
}
