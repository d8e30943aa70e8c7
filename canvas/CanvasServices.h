#pragma once

#include <cstdint>

namespace zelvor {

// What the canvas needs from outside: time, held keys and sound. The widget hands in the real ones,
// tests hand in fakes.

// A millisecond tick count that only goes forward.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::int64_t nowMs() const = 0;
};

// Whether a key is held down at this moment, by virtual-key code (see VirtualKey).
class KeyState {
public:
    virtual ~KeyState() = default;
    virtual bool isDown(int virtualKey) const = 0;
};

// A sound that the output prepared once; handle 0 is no sound.
struct Sound {
    int handle = 0;

    bool isNone() const { return handle == 0; }
    bool operator==(const Sound&) const = default;
};

// Starts a sound and returns at once; sounds already playing go on.
class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    virtual void play(const Sound& sound) = 0;
};

} // namespace zelvor
