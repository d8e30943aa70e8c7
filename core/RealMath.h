#pragma once

namespace zelvor {

// dividend - divisor * q, with q the exact quotient truncated toward zero: the result is 0 or has the
// sign of the dividend. A divisor of 0 is a fatal run-time error.
double realRemainder(double dividend, double divisor);

// Truncates toward zero whatever the rounding mode, through a 64-bit integer whose low 32 bits are
// returned. Values that no 64-bit integer holds (NaN, infinities, |x| >= 2^63) give 0.
int truncateToInt(double x);

// Rounding to nearest with every floating-point exception masked, so real arithmetic never traps.
void resetFloatingPointEnvironment();

} // namespace zelvor
