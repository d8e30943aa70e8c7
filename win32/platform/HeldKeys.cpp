#include "win32/platform/HeldKeys.h"
#include "win32/platform/MessageLoops.h"

#include <windows.h>

#include <array>

namespace zelvor {

namespace {

constexpr BYTE heldBit = 0x80;

} // namespace

bool HeldKeys::isDown(int virtualKey) const
{
    if (!m_active || virtualKey <= 0 || virtualKey >= keyCount)
        return false;
    if (!MessageLoops::ownLoopRuns())
        return (GetKeyState(virtualKey) & 0x8000) != 0;
    const std::uint64_t now = MessageLoops::generation();
    if (m_readIn != now) {
        if (!GetKeyboardState(m_keyboard.data()))
            return (GetKeyState(virtualKey) & 0x8000) != 0;
        m_readIn = now;
    }
    return (m_keyboard[static_cast<std::size_t>(virtualKey)] & heldBit) != 0;
}

void HeldKeys::setActive(bool active)
{
    m_active = active;
    m_readIn.reset();
    if (!active)
        return;
    // The key messages of the time away went to another program, so the thread's state may still hold
    // keys that were let go, or miss keys pressed since: the keyboard's own state replaces it. The
    // toggles (Caps Lock and the like) stay as they are.
    std::array<BYTE, keyCount> state{};
    if (!GetKeyboardState(state.data()))
        return;
    for (int key = 1; key < keyCount; ++key) {
        const bool held = GetAsyncKeyState(key) < 0;
        state[key] = static_cast<BYTE>((state[key] & ~heldBit) | (held ? heldBit : 0));
    }
    SetKeyboardState(state.data());
}

} // namespace zelvor
