#include "core/Random.h"

#include <algorithm>

namespace zelvor {

int RandomGenerator::draw()
{
    m_state = m_state * 214013u + 2531011u;
    return static_cast<int>((m_state >> 16) & 32767u);
}

int randomInt(RandomGenerator& generator, int low, int high)
{
    low = std::max(low, 0);
    high = std::max(high, 0);
    if (low > high)
        std::swap(low, high);
    if (low == high)
        return low;
    // The span is capped so that span + 1 still fits in an int.
    const std::int64_t span = std::min<std::int64_t>(std::int64_t{high} - low, 2147483646);
    return static_cast<int>(low + generator.draw() % (span + 1));
}

} // namespace zelvor
