/*
 * Keeps, for each thread, counts of the running loops and a generation number that readers such as
 * HeldKeys compare to tell whether a cached state is still current. Loops beginning or ending also
 * call the change callback; a message taken only raises the number.
 */
#include "win32/platform/MessageLoops.h"

#include <algorithm>

namespace zelvor {

namespace {

struct Loops {
    int own = 0;
    int nested = 0;
    std::uint64_t generation = 0;
    void (*onChange)() = nullptr;

    void changed()
    {
        ++generation;
        if (onChange)
            onChange();
    }
};
thread_local Loops t_loops;

} // namespace

MessageLoops::Own::Own()
{
    ++t_loops.own;
    t_loops.changed();
}

MessageLoops::Own::~Own()
{
    --t_loops.own;
    t_loops.changed();
}

void MessageLoops::nestedBegins()
{
    ++t_loops.nested;
    t_loops.changed();
}

void MessageLoops::nestedEnds()
{
    // An end without a beginning leaves the count at 0; at -1, ownLoopRuns() would stay false.
    t_loops.nested = std::max(t_loops.nested - 1, 0);
    t_loops.changed();
}

bool MessageLoops::ownLoopRuns()
{
    return t_loops.own > 0 && t_loops.nested == 0;
}

void MessageLoops::messageTaken()
{
    ++t_loops.generation;
}

std::uint64_t MessageLoops::generation()
{
    return t_loops.generation;
}

void MessageLoops::setOnChange(void (*onChange)())
{
    t_loops.onChange = onChange;
}

} // namespace zelvor
