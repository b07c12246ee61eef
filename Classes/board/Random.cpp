// The minimal-standard generator lives here; it is created on the first draw and seeded from
// the system's random device unless seedGameRandom() ran first.
#include "board/Random.h"

#include <cstdlib>
#include <random>

namespace {

constexpr unsigned long kModulus = 2147483647UL; // 2^31 - 1

std::minstd_rand& engineInstance() {
    static std::minstd_rand engine = [] {
        std::random_device device;
        unsigned long seed = static_cast<unsigned long>(device()) % kModulus;
        return std::minstd_rand(seed == 0 ? 1 : seed);
    }();
    return engine;
}

} // namespace

int random(int low, int high) {
    if (high < low) return low;
    std::uniform_int_distribution<int> dist(low, high);
    return dist(engineInstance());
}

void seedGameRandom(unsigned long seed) {
    unsigned long s = seed % kModulus;
    engineInstance().seed(s == 0 ? 1 : s);
    srand48(static_cast<long>(seed));
}

int lrand48Below(int n) {
    if (n <= 1) return 0;
    return static_cast<int>(lrand48() % n);
}
