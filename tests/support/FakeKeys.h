#pragma once

#include "canvas/CanvasServices.h"
#include "core/Codes.h"

#include <set>

namespace zelvor {

// The keys that the steering tests bind to turning.
namespace TurnKey {
inline constexpr int left = 'A';
inline constexpr int right = 'D';
} // namespace TurnKey

// Held keys as the test presses and releases them.
class FakeKeys : public KeyState {
public:
    bool isDown(int virtualKey) const override
    {
        ++m_reads;
        return m_held.contains(virtualKey);
    }
    // How often a key's state has been asked for.
    int reads() const { return m_reads; }
    void press(int virtualKey) { m_held.insert(virtualKey); }
    void release(int virtualKey) { m_held.erase(virtualKey); }
    void releaseAll() { m_held.clear(); }

private:
    std::set<int> m_held;
    mutable int m_reads = 0;
};

} // namespace zelvor
