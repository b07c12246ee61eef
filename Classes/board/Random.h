// The game's two random sources, written out here so that a seed gives the same game on every
// platform and standard library:
//   random(low, high)  the minimal-standard generator (Park-Miller: multiplier 16807, modulus
//                      2^31 - 1), one per process, seeded from the system's random device on
//                      first use; the range mapping is the rejection method of the desktop
//                      build's standard library, so desktop games stay draw for draw the same;
//   rand48()           the 48-bit linear congruential generator (a = 0x5DEECE66D, c = 11, the
//                      top 31 of 48 bits) that shuffles and spreads.
// seedGameRandom seeds both, so a seed plus a list of inputs replays a level exactly.
#pragma once

#include <cstdint>

/// A uniformly drawn integer in [low, high], both inclusive; `low` when high < low.
int random(int low, int high);

/// Seeds the minimal-standard generator (a seed of 0 modulo 2^31 - 1 becomes 1) and the 48-bit
/// one (with the seed's low 32 bits, as seedRand48).
void seedGameRandom(unsigned long seed);

/// Seeds the 48-bit generator alone: state = (low 32 bits of seed) << 16 | 0x330E.
void seedRand48(long seed);

/// The 48-bit generator's next value, in [0, 2^31).
long rand48();

/// The 48-bit generator's next value modulo n (n >= 1), as the forward shuffles use it.
int lrand48Below(int n);

/// Keeps the 48-bit generator as it was for its lifetime. Levels decoded only to be looked at
/// (which kinds they hold) draw their colour order from it; they must not change the course of
/// the game that is being played (a replay of a simulator's game relies on that).
class KeepRand48 {
  public:
    KeepRand48();
    ~KeepRand48();
    KeepRand48(const KeepRand48&) = delete;
    KeepRand48& operator=(const KeepRand48&) = delete;

  private:
    uint64_t saved_;
};

/// The classic forward shuffle on the 48-bit generator: for k = 1 .. n-1 swap a[k] with a[j],
/// j = rand48() % (k + 1).
template <class T> void forwardShuffle(T* a, int n) {
    for (int k = 1; k < n; ++k) {
        int j = lrand48Below(k + 1);
        T t = a[k];
        a[k] = a[j];
        a[j] = t;
    }
}
