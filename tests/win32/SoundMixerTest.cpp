#include "win32/platform/SoundMixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace zelvor;

namespace {

using DeviceSound = SoundMixer::DeviceSound;

std::shared_ptr<const DeviceSound> soundOf(DeviceSound samples)
{
    return std::make_shared<const DeviceSound>(std::move(samples));
}

TEST(SoundMixer, soundsStartedAtDifferentMomentsAddUpSampleForSampleUntilEachEnds)
{
    SoundMixer mixer;
    mixer.start(soundOf({1, 2, 3, 4, 5}));
    std::vector<std::int16_t> out(3);
    mixer.mix(out);
    EXPECT_EQ(out, (std::vector<std::int16_t>{1, 2, 3}));

    // The second starts while the first still plays, and plays on after the first has ended.
    mixer.start(soundOf({100, 200, 300, 400}));
    out.assign(5, -1);
    mixer.mix(out);
    EXPECT_EQ(out, (std::vector<std::int16_t>{104, 205, 300, 400, 0}));
    EXPECT_EQ(mixer.playing(), 0u);
}

TEST(SoundMixer, moreSoundsThanAnyFixedNumberOfChannelsAllPlayToTheirEnds)
{
    // Forty sounds at once, the k-th k samples long: sample i of the mix counts the sounds still playing.
    constexpr int sounds = 40;
    SoundMixer mixer;
    for (int k = 1; k <= sounds; ++k)
        mixer.start(soundOf(DeviceSound(static_cast<std::size_t>(k), 100)));
    EXPECT_EQ(mixer.playing(), static_cast<std::size_t>(sounds));
    std::vector<std::int16_t> out(sounds + 2);
    mixer.mix(out);
    for (int i = 0; i < static_cast<int>(out.size()); ++i)
        EXPECT_EQ(out[static_cast<std::size_t>(i)], 100 * std::max(0, sounds - i)) << "sample " << i;
}

TEST(SoundMixer, twoOfTheLoudestSoundTogetherStayBelowFullScaleInEitherDeviceFormat)
{
    // A square wave at full scale; a quieter sound keeps its own volume.
    const Wave loud{1, 48000, {32767, -32768, 32767, -32768}};
    const Wave quiet{1, 48000, {12000, -16000}};
    const auto loudForDevice = soundOf(SoundMixer::forDevice(loud, 48000, 1));
    EXPECT_EQ(SoundMixer::forDevice(quiet, 48000, 1), quiet.samples);

    SoundMixer mixer;
    mixer.start(loudForDevice);
    mixer.start(loudForDevice);
    std::vector<std::int16_t> whole(2);
    mixer.mix(whole);
    for (std::int16_t sample : whole) {
        EXPECT_LT(std::abs(int(sample)), 32767);
        EXPECT_GT(std::abs(int(sample)), 32760) << "much quieter than it needs to be";
    }
    std::vector<float> floats(2);
    mixer.mix(floats);
    for (std::size_t i = 0; i < floats.size(); ++i)
        EXPECT_FLOAT_EQ(floats[i], whole[i] / 32768.0f);
}

TEST(SoundMixer, aSoundIsMadeReadyAtTheDevicesRateOnItsChannels)
{
    // Four samples at 12 kHz become eight at 24 kHz, on both channels of the device.
    const DeviceSound ready = SoundMixer::forDevice({1, 12000, {0, 200, 400, 600}}, 24000, 2);
    EXPECT_EQ(ready, (DeviceSound{0, 0, 100, 100, 200, 200, 300, 300, 400, 400, 500, 500, 600, 600, 600, 600}));
}

} // namespace
