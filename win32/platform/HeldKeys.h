#pragma once

#include "canvas/CanvasServices.h"

#include <windows.h>

#include <array>
#include <cstdint>
#include <optional>

namespace zelvor {

// The held state of every key by virtual-key code, whichever window of the program has the focus: the
// user-interface thread's own key state, which the system keeps up to date as the thread takes its key
// messages, inside a message box's loop too. While another program is active no key counts as held, as
// the key messages go to that program. When the program becomes active again the thread's state is
// brought up to the keyboard's own at that moment: a key let go meanwhile is up, a key still held down.
//
// The thread's state changes only as the thread takes messages from its queue. While the program's own
// loop runs, which says when it takes one, the whole keyboard is read once and kept until the next: the
// canvas reads its keys on every tick, and on some desktops each read asks the window system.
class HeldKeys : public KeyState {
public:
    bool isDown(int virtualKey) const override;
    // The program has become active, or another program has.
    void setActive(bool active);
    bool isActive() const { return m_active; }

private:
    static constexpr int keyCount = 256;

    bool m_active = false;
    mutable std::array<BYTE, keyCount> m_keyboard{};
    // The MessageLoops generation that m_keyboard was read in, if any.
    mutable std::optional<std::uint64_t> m_readIn;
};

} // namespace zelvor
