#pragma once

#include "CanvasServices.h"

#include <set>

// Virtual-key codes the steering tests hold down.
namespace VirtualKey {
inline constexpr int left = 37;
inline constexpr int up = 38;
inline constexpr int right = 39;
inline constexpr int down = 40;
inline constexpr int turnLeft = 'A';
inline constexpr int turnRight = 'D';
} // namespace VirtualKey

// Held keys as the test presses and releases them.
class FakeKeys : public KeyState {
public:
    bool isDown(int virtualKey) const override { return m_held.contains(virtualKey); }
    void press(int virtualKey) { m_held.insert(virtualKey); }
    void release(int virtualKey) { m_held.erase(virtualKey); }
    void releaseAll() { m_held.clear(); }

private:
    std::set<int> m_held;
};
