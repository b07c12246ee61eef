// The game's two random sources: random(low, high) on one process-wide minimal-standard
// generator (multiplier 16807, modulus 2^31 - 1) seeded from the system's random device on first
// use, and the C library's 48-bit generator (lrand48) that shuffles and spreads. seedGameRandom
// seeds both, so a seed plus a list of inputs replays a level exactly.
#pragma once

/// A uniformly drawn integer in [low, high], both inclusive; `low` when high < low.
int random(int low, int high);

/// Seeds the minimal-standard generator (a seed of 0 modulo 2^31 - 1 becomes 1) and srand48.
void seedGameRandom(unsigned long seed);

/// The 48-bit generator's next value modulo n (n >= 1), as the forward shuffles use it.
int lrand48Below(int n);

/// The classic forward shuffle on the 48-bit generator: for k = 1 .. n-1 swap a[k] with a[j],
/// j = lrand48() % (k + 1).
template <class T> void forwardShuffle(T* a, int n) {
    for (int k = 1; k < n; ++k) {
        int j = lrand48Below(k + 1);
        T t = a[k];
        a[k] = a[j];
        a[j] = t;
    }
}
