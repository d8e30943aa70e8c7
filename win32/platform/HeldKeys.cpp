#include "win32/platform/HeldKeys.h"

#include <windows.h>

#include <array>

namespace zelvor {

namespace {

constexpr int keyCount = 256;
constexpr BYTE heldBit = 0x80;

} // namespace

bool HeldKeys::isDown(int virtualKey) const
{
    return m_active && virtualKey > 0 && virtualKey < keyCount && (GetKeyState(virtualKey) & 0x8000) != 0;
}

void HeldKeys::setActive(bool active)
{
    m_active = active;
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
