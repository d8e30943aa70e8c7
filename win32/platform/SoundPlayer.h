#pragma once

#include "window/ThreadedSoundPlayer.h"

#include <chrono>

namespace zelvor {

// Sound output over the system's shared audio output, mixed by the game itself on the player's sound thread.
// Each WAVE is read when a template takes it and made ready for the device once, when the device opens.
// Sounds start without waiting and play on together, as many as there are. Without a device the opening says
// so once on the debug output.
class SoundPlayer : public ThreadedSoundPlayer {
public:
    SoundPlayer();

    // How long the program waits for the device to close as it ends. Long enough for a sound server that
    // answers, which can take some hundreds of milliseconds to let go of a stream: a program that ends with
    // its sound thread still inside the audio system can crash on its way out (seen under Wine), and a
    // stream left behind may still be heard. Short enough that a server that does not answer costs little.
    static constexpr std::chrono::milliseconds closingPatience{1000};
};

} // namespace zelvor
