#pragma once

#include <memory>
#include <optional>
#include <vector>

namespace zelvor {

// The keys the Wayland compositor says are held when one of the program's windows gets the keyboard
// focus. The toolkit drops that list, and no key event follows for a key that went down while another
// program had the focus: a keyboard of our own on the toolkit's connection hears it. Its events wait on
// a queue of their own until the program asks, so that nothing of this runs behind the toolkit's back.
class WaylandKeyboard {
public:
    // None where the program does not run on a Wayland compositor.
    static std::unique_ptr<WaylandKeyboard> forThisProgram();
    ~WaylandKeyboard();
    WaylandKeyboard(const WaylandKeyboard&) = delete;
    WaylandKeyboard& operator=(const WaylandKeyboard&) = delete;

    // Takes in what the compositor has said so far. Cheap, and it never waits for the compositor.
    void catchUp();
    // Takes in everything the compositor says up to the answer to a question asked now: a keyboard asked
    // for has been told by then whether a window of ours has the focus, and which keys are held.
    void waitForAnswers();
    // The key symbols held while a window of ours has the focus, as of the last catchUp, each by its
    // symbol without shift; none while the compositor has not said so.
    std::optional<std::vector<unsigned>> heldKeysyms() const;

private:
    struct Connection;
    explicit WaylandKeyboard(std::unique_ptr<Connection> connection);

    std::unique_ptr<Connection> m_connection;
};

} // namespace zelvor
