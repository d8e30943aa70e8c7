#pragma once

namespace zelvor {

// The status of a process that ends on the fatal error path, with -1: the shell sees its low byte,
// Windows the whole value.
#ifdef _WIN32
inline constexpr int fatalExitStatus = -1;
#else
inline constexpr int fatalExitStatus = 255;
#endif

} // namespace zelvor
