#include "core/RealMath.h"

#include "core/FatalError.h"

#include <cfenv>
#include <cmath>
#include <cstdint>

namespace zelvor {

double realRemainder(double dividend, double divisor)
{
    if (divisor == 0.0)
        fatalRuntimeError(FatalMessage::remainderByZero);
    // fmod is exact: it never rounds the quotient, and its result takes the dividend's sign.
    return std::fmod(dividend, divisor);
}

int truncateToInt(double x)
{
    constexpr double twoTo63 = 9223372036854775808.0;
    if (!(x > -twoTo63 && x < twoTo63))
        return 0;
    const auto wide = static_cast<std::int64_t>(x);
    return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(wide)));
}

void resetFloatingPointEnvironment()
{
    std::fesetenv(FE_DFL_ENV);
    std::fesetround(FE_TONEAREST);
}

} // namespace zelvor
