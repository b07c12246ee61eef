// Both generators and the range mapping. The minimal-standard state is created on the first
// draw and seeded from the system's random device unless seedGameRandom() ran first; the 48-bit
// state starts as the C library's does before any seed.
#include "board/Random.h"

#include <random>

namespace {

constexpr uint64_t kModulus = 2147483647; // 2^31 - 1
constexpr uint64_t kMultiplier = 16807;
/// The generator's outputs are 1 .. 2^31 - 2.
constexpr uint64_t kMinStdMin = 1;
constexpr uint64_t kMinStdRange = kModulus - 2; // max - min

constexpr uint64_t kRand48A = 0x5DEECE66DULL;
constexpr uint64_t kRand48C = 0xB;
constexpr uint64_t kRand48Mask = (uint64_t(1) << 48) - 1;

uint64_t seedFromDevice() {
    std::random_device device;
    const uint64_t seed = uint64_t(device()) % kModulus;
    return seed == 0 ? 1 : seed;
}

uint64_t& minStdState() {
    static uint64_t state = seedFromDevice();
    return state;
}

uint64_t nextMinStd() {
    uint64_t& x = minStdState();
    x = x * kMultiplier % kModulus;
    return x;
}

uint64_t rand48State = 0; // unseeded, as the C library's

// A draw in [0, range] (range as a 64-bit difference of two ints).
uint64_t drawRange(uint64_t range) {
    if (range < kMinStdRange) {
        // Fewer values than the generator has: take equal-sized buckets and reject the rest.
        const uint64_t buckets = range + 1;
        const uint64_t scaling = kMinStdRange / buckets;
        const uint64_t past = buckets * scaling;
        uint64_t r;
        do
            r = nextMinStd() - kMinStdMin;
        while (r >= past);
        return r / scaling;
    }
    if (range > kMinStdRange) {
        // More values than the generator has: a high part drawn first, then a low part.
        const uint64_t span = kMinStdRange + 1;
        uint64_t high, r;
        do {
            high = span * drawRange(range / span);
            r = high + (nextMinStd() - kMinStdMin);
        } while (r > range || r < high);
        return r;
    }
    return nextMinStd() - kMinStdMin;
}

} // namespace

int random(int low, int high) {
    if (high < low) return low;
    const uint64_t range = uint64_t(int64_t(high) - int64_t(low));
    return int(int64_t(low) + int64_t(drawRange(range)));
}

void seedGameRandom(unsigned long seed) {
    const uint64_t s = uint64_t(seed) % kModulus;
    minStdState() = s == 0 ? 1 : s;
    seedRand48(static_cast<long>(seed));
}

void seedRand48(long seed) {
    rand48State = (uint64_t(uint32_t(seed)) << 16) | 0x330E;
}

long rand48() {
    rand48State = (kRand48A * rand48State + kRand48C) & kRand48Mask;
    return static_cast<long>(rand48State >> 17);
}

int lrand48Below(int n) {
    if (n <= 1) return 0;
    return static_cast<int>(rand48() % n);
}

KeepRand48::KeepRand48() : saved_(rand48State) {}

KeepRand48::~KeepRand48() {
    rand48State = saved_;
}
