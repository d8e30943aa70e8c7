#pragma once

#include "canvas/CanvasServices.h"

namespace zelvor {

// The held state of every key by virtual-key code, whichever window of the program has the focus: the
// user-interface thread's own key state, which the system keeps up to date as the thread takes its key
// messages, inside a message box's loop too. While another program is active no key counts as held, as
// the key messages go to that program. When the program becomes active again the thread's state is
// brought up to the keyboard's own at that moment: a key let go meanwhile is up, a key still held down.
class HeldKeys : public KeyState {
public:
    bool isDown(int virtualKey) const override;
    // The program has become active, or another program has.
    void setActive(bool active);
    bool isActive() const { return m_active; }

private:
    bool m_active = false;
};

} // namespace zelvor
