#include "core/Random.h"

#include <gtest/gtest.h>

#include <array>

using namespace zelvor;

TEST(RandomInt, drawsTheSameSequenceInEveryRun)
{
    RandomGenerator generator;
    // The first five launches of every run: 2, 8, 5, 1, 10.
    constexpr std::array expected{2, 8, 5, 1, 10};
    for (int value : expected)
        EXPECT_EQ(randomInt(generator, 1, 10), value);
}

TEST(RandomInt, firstRawDrawsFollowTheLinearCongruentialRule)
{
    RandomGenerator generator;
    EXPECT_EQ(generator.draw(), 41);
    EXPECT_EQ(generator.draw(), 18467);
    EXPECT_EQ(generator.draw(), 6334);
}

TEST(RandomInt, boundRules)
{
    struct Case {
        int low, high;
        int expected;
        std::uint32_t stateAfter; // from a fresh generator
    };
    // Raw first draw is 41.
    constexpr std::array cases{
        Case{5, 5, 5, 1},                  // equal bounds: no draw
        Case{10, 1, 1 + 41 % 10, 2745024}, // swapped
        Case{-3, 2, 0 + 41 % 3, 2745024},  // negative low counts as 0
        Case{-7, -2, 0, 1},                // both negative: 0 and 0, no draw
        Case{0, 2147483647, 41, 2745024},  // the span is capped, the draw unchanged
    };
    for (const Case& c : cases) {
        RandomGenerator generator;
        EXPECT_EQ(randomInt(generator, c.low, c.high), c.expected) << c.low << ".." << c.high;
        EXPECT_EQ(generator.state(), c.stateAfter) << c.low << ".." << c.high;
    }
}
