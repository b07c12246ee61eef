/*
 * Picks the player's folder from the first environment variable that is set and not empty, falling
 * back to a relative folder, and answers the thread question at compile time from the build's
 * macros.
 */
#include "Machine.h"

#include <cstdlib>

namespace engine::platform {

std::string defaultDataDir() {
    if (const char* env = std::getenv("MERRYDEN_DATA_DIR"); env && *env) return env;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/merryden";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/merryden";
    return "./merryden-data";
}

bool hasThreads() {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    return false;
#else
    return true;
#endif
}

} // namespace engine::platform
