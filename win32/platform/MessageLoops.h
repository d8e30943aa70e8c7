#pragma once

#include <cstdint>

namespace zelvor {

// Which message loop runs on the user-interface thread: the program's own (Platform's), or another inside
// it that knows nothing of the program (a message box's, the system's while the window is moved or its
// menu is open, the shell's, a test's). Only the program's own loop waits on the canvas's timer itself and
// tells what it takes from the queue, so what relies on that holds only while it is the one running.
class MessageLoops {
public:
    // While this lives, the program's own loop runs on this thread.
    class Own {
    public:
        Own();
        ~Own();
        Own(const Own&) = delete;
        Own& operator=(const Own&) = delete;
    };
    // While this lives, another loop runs inside it.
    class Nested {
    public:
        Nested() { nestedBegins(); }
        ~Nested() { nestedEnds(); }
        Nested(const Nested&) = delete;
        Nested& operator=(const Nested&) = delete;
    };
    // For a loop that the system starts and ends with two messages.
    static void nestedBegins();
    static void nestedEnds();

    // Whether the program's own loop runs on this thread, with no other inside it.
    static bool ownLoopRuns();
    // The own loop has taken a message from the queue.
    static void messageTaken();
    // Changes whenever a message may have been taken from the queue without the own loop telling: each
    // message it takes, and each loop that begins or ends.
    static std::uint64_t generation();
    // Called on this thread whenever ownLoopRuns() may have changed.
    static void setOnChange(void (*onChange)());
};

} // namespace zelvor
