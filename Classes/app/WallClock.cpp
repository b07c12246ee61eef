/*
 * Takes the time from a fixed value if one is set, else from an installed source, else from the
 * system clock.
 */
#include "app/WallClock.h"

#include <ctime>

namespace {
WallClock::Source g_source;
bool g_fixed = false;
int64_t g_fixedNow = 0;
} // namespace

int64_t WallClock::now() {
    if (g_fixed) return g_fixedNow;
    if (g_source) return g_source();
    return static_cast<int64_t>(std::time(nullptr));
}

void WallClock::setSource(Source source) {
    g_fixed = false;
    g_source = std::move(source);
}

void WallClock::setFixed(int64_t seconds) {
    g_fixed = true;
    g_fixedNow = seconds;
}

void WallClock::advance(int64_t seconds) {
    // Freezes the current reading first: advancing by 5 from 100 gives 105.
    if (!g_fixed) setFixed(now());
    g_fixedNow += seconds;
}

void WallClock::useSystemTime() {
    g_fixed = false;
    g_source = nullptr;
}
