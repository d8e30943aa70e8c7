/*
 * Checks the remainder and the truncation to int against tables of exact results, and that a zero
 * divisor ends the program with the fatal status and message.
 */
#include "core/RealMath.h"
#include "tests/support/FatalExit.h"

#include <gtest/gtest.h>

#include <array>
#include <cfenv>
#include <limits>

using namespace zelvor;

TEST(RealRemainder, keepsTheSignOfTheDividendAndTruncatesTheQuotientExactly)
{
    struct Case {
        double dividend, divisor, expected;
    };
    // The sign follows the dividend alone: -7.5 is 3 times -2 with -1.5 left over. For 1e17 the
    // result is a multiple of 40 that leaves 1 when divided by 9, which below 360 is only 280.
    constexpr std::array cases{
        Case{-28, 360, -28}, Case{400, 360, 40}, Case{-400, 360, -40}, Case{720, 360, 0},    Case{-335, 360, -335},
        Case{25, 360, 25},   Case{7.5, 2, 1.5},  Case{-7.5, -2, -1.5}, Case{1e17, 360, 280}, // a quotient far beyond
                                                                                             // what a double holds
                                                                                             // exactly
    };
    for (const Case& c : cases)
        EXPECT_EQ(realRemainder(c.dividend, c.divisor), c.expected) << c.dividend << " rem " << c.divisor;
}

TEST(RealRemainderDeathTest, byZeroIsAFatalRunTimeError)
{
    EXPECT_EXIT(realRemainder(5, 0), testing::ExitedWithCode(fatalExitStatus), "不能求余数于零");
}

TEST(TruncateToInt, truncatesTowardZeroWhateverTheRoundingMode)
{
    struct Case {
        double value;
        int expected;
    };
    constexpr std::array cases{
        Case{2.9, 2},
        Case{-0.5, 0},
        Case{-1.5, -1},
        Case{-28.0, -28},
        Case{308.5, 308},
        Case{331.999, 331},
        Case{4294967296.0 + 5, 5}, // the low 32 bits of the 64-bit integer
        Case{std::numeric_limits<double>::quiet_NaN(), 0},
    };
    // Each mode would spoil some row if it leaked into the result: to nearest or upward 2.9
    // becomes 3, downward -0.5 becomes -1.
    for (int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD}) {
        std::fesetround(mode);
        for (const Case& c : cases)
            EXPECT_EQ(truncateToInt(c.value), c.expected) << c.value;
    }
    // The rounding mode outlives the loop, so without this later tests in the process would run
    // rounding downward.
    resetFloatingPointEnvironment();
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
}
