#pragma once

#include "window/ThreadedSoundPlayer.h"

#include <chrono>

namespace zelvor {

// Sound output over SDL2_mixer. Each WAVE is checked when a template takes it and decoded once, when the
// device opens, on the player's sound thread. Sounds start without waiting and play on together: when every
// channel is busy, more channels are added. Without a device the opening says so in one line on standard
// error. A device lost while the game plays (the sound server restarted) is opened again when it comes back.
class SoundPlayer : public ThreadedSoundPlayer {
public:
    SoundPlayer();

    // How long the program waits for the device to close as it ends: a sound server that does not answer
    // costs little.
    static constexpr std::chrono::milliseconds closingPatience{100};
};

} // namespace zelvor
