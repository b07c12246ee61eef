// The game's wall clock in whole seconds since the Unix epoch. The heart refill and the back
// key's one-press-per-second rule read it; tests replace the source so the seconds are theirs.
#pragma once

#include <cstdint>
#include <functional>

class WallClock {
  public:
    using Source = std::function<int64_t()>;

    /// Seconds since the epoch from the installed source (the system clock by default).
    static int64_t now();
    /// Installs a source; null restores the system clock.
    static void setSource(Source source);
    /// A fixed time that only moves with set / advance (tests).
    static void setFixed(int64_t seconds);
    /// Moves a fixed time forward by `seconds`; installs a fixed clock at system now if none is.
    static void advance(int64_t seconds);
    /// Back to the system clock.
    static void useSystemTime();
};
