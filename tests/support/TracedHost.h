#pragma once

#include <string_view>

namespace zelvor {

// A shell's host with one addition for the end-to-end tests: a line on standard error, written by
// sayLine, when the end-of-program hook has run. Through it the tests see that every way of ending the
// program runs the hook once, and that a fatal error does not run it.
template <class ShellHost, void (*sayLine)(std::string_view)>
class TracedHost : public ShellHost {
public:
    using ShellHost::ShellHost;
    void setEndHook(void (*hook)()) override
    {
        s_gameEndHook = hook;
        ShellHost::setEndHook(tracedEndHook);
    }

private:
    // The hook takes no argument, so the game's own hook waits here for it.
    static void tracedEndHook()
    {
        s_gameEndHook();
        sayLine("zelvor-blocks: end hook ran\n");
    }

    static inline void (*s_gameEndHook)() = nullptr;
};

} // namespace zelvor
