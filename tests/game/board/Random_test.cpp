// The game's generators: the first draws for a seed are pinned (the same game on every platform),
// and on this machine they agree with the standard library's minimal-standard engine and
// uniform distribution and with the C library's 48-bit generator.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <random>
#include <vector>

#include "board/Random.h"

TEST(Random, FirstDrawsForASeedArePinned) {
    struct Range {
        int low, high;
        std::vector<int> draws; // four in a row, continuing the sequence of the row above
    } ranges[] = {
        {0, 80, {0, 42, 59, 21}},
        {1, 6, {3, 2, 6, 4}},
        {-5, 5, {0, -3, -4, 3}},
        {0, 2147483645, {1933904665, 970724116, 526968159, 531304891}},    // the generator's own range
        {0, INT_MAX, {694332617, 1733822409, 966378306, 26451987}},        // a little wider
        {INT_MIN, INT_MAX, {-13938082, 1651931198, 739215774, 573618694}}, // drawn in two parts
    };
    seedGameRandom(42);
    for (const Range& r : ranges) {
        SCOPED_TRACE(std::to_string(r.low) + ".." + std::to_string(r.high));
        std::vector<int> got;
        for (size_t i = 0; i < r.draws.size(); ++i)
            got.push_back(random(r.low, r.high));
        EXPECT_EQ(got, r.draws);
    }
    EXPECT_EQ(random(3, 3), 3);
    EXPECT_EQ(random(5, 1), 5) << "an empty range gives its low end";

    seedGameRandom(42); // seeds the 48-bit generator too
    std::vector<long> got;
    for (int i = 0; i < 5; ++i)
        got.push_back(rand48());
    EXPECT_EQ(got, (std::vector<long>{1598855263, 735945821, 238553827, 906966006, 174184913}));
    seedRand48(-7); // only the low 32 bits of the seed count
    EXPECT_EQ(rand48(), 161516272);
    EXPECT_EQ(rand48(), 1756144977);
}

TEST(Random, ASeedOfZeroStillDraws) {
    seedGameRandom(0);
    const int first = random(0, 1000000);
    seedGameRandom(2147483647); // 0 modulo 2^31 - 1: the same as a seed of 1
    EXPECT_EQ(random(0, 1000000), first);
    seedGameRandom(1);
    EXPECT_EQ(random(0, 1000000), first);
}

#if defined(__GLIBCXX__) && defined(__GLIBC__)
// Against this machine's libraries, over many ranges and seeds.
TEST(Random, AgreesWithTheLibrariesOfThisMachine) {
    const std::pair<int, int> ranges[] = {{0, 0},        {0, 1},       {0, 80},           {1, 6},
                                          {-3, 3},       {0, 999},     {0, 65535},        {0, 1 << 30},
                                          {-1, INT_MAX}, {INT_MIN, 0}, {INT_MIN, INT_MAX}};
    for (unsigned long seed : {1UL, 7UL, 123456789UL, 4000000000UL}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        seedGameRandom(seed);
        std::minstd_rand0 reference(static_cast<std::minstd_rand0::result_type>(seed % 2147483647));
        srand48(static_cast<long>(seed));
        for (int i = 0; i < 2000; ++i) {
            const auto [low, high] = ranges[i % std::size(ranges)];
            std::uniform_int_distribution<int> d(low, high);
            ASSERT_EQ(random(low, high), d(reference)) << "draw " << i << " in " << low << ".." << high;
            ASSERT_EQ(rand48(), lrand48()) << "draw " << i;
        }
    }
}
#endif
