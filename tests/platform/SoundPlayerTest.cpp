#include "qt/platform/SoundPlayer.h"
#include "tests/support/WaveFiles.h"
#include "window/EmbeddedData.h"

#include <SDL_mixer.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <thread>
#include <unistd.h>

using namespace zelvor;

namespace {

using namespace std::chrono_literals;
using Samples = std::vector<std::int16_t>;

// Each test records what it plays: the disk audio driver writes the mixed output, raw, to a file.
class SoundPlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char path[] = "/tmp/sound-recording-XXXXXX";
        const int fd = mkstemp(path);
        ASSERT_GE(fd, 0);
        close(fd);
        m_recording = path;
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", m_recording.c_str(), 1);
    }

    void TearDown() override
    {
        std::remove(m_recording.c_str());
        unsetenv("SDL_DISKAUDIOFILE");
        unsetenv("SDL_AUDIODRIVER");
    }

    static std::span<const std::uint8_t> knock() { return findEmbeddedData(":/assets/knock.wav").value(); }

    // Waits until every channel has played to its end, then closes the device so that the whole
    // recording is on disk.
    static void finish(SoundPlayer& player)
    {
        const auto deadline = std::chrono::steady_clock::now() + 3s;
        while (Mix_Playing(-1) > 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(5ms);
        std::this_thread::sleep_for(30ms);
        player.closeDevice();
    }

    // The left channel of the recording; the knock is mono, so both channels carry the same samples.
    Samples recording() const
    {
        std::ifstream file(m_recording, std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        Samples left;
        for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
            std::int16_t sample;
            std::memcpy(&sample, bytes.data() + i, sizeof sample);
            left.push_back(sample);
        }
        return left;
    }

    // Plays the knock once at each offset from the first, and returns the recording from the first
    // sound sample on.
    Samples recordKnocks(std::initializer_list<std::chrono::milliseconds> offsets)
    {
        SoundPlayer player;
        const Sound sound = player.prepare(knock());
        EXPECT_TRUE(player.openDevice());
        expectDeviceFormat();
        const auto start = std::chrono::steady_clock::now();
        for (std::chrono::milliseconds offset : offsets) {
            std::this_thread::sleep_until(start + offset);
            player.play(sound);
        }
        finish(player);
        Samples samples = recording();
        const auto onset = std::find_if(samples.begin(), samples.end(), [](std::int16_t s) { return s != 0; });
        samples.erase(samples.begin(), onset);
        return samples;
    }

    static void expectDeviceFormat()
    {
        int frequency = 0;
        Uint16 format = 0;
        int channels = 0;
        ASSERT_EQ(Mix_QuerySpec(&frequency, &format, &channels), 1);
        EXPECT_EQ(format, AUDIO_S16SYS);
        EXPECT_EQ(channels, 2);
        m_frequency = frequency;
    }

    static double energy(const Samples& samples)
    {
        double sum = 0;
        for (std::int16_t s : samples)
            sum += double(s) * s;
        return sum;
    }

    std::string m_recording;
    static inline int m_frequency = 22050;
};

TEST_F(SoundPlayerTest, recordsOneKnockWholeAtItsLength)
{
    const Samples single = recordKnocks({0ms});
    ASSERT_FALSE(single.empty());
    // The knock lasts 3,318 samples at 22.05 kHz; its quiet tail may end in exact silence.
    const auto last = std::find_if(single.rbegin(), single.rend(), [](std::int16_t s) { return s != 0; });
    const double seconds = double(single.rend() - last) / m_frequency;
    EXPECT_NEAR(seconds, 3318.0 / 22050.0, 0.01);
}

TEST_F(SoundPlayerTest, aSecondKnockStartedDuringTheFirstLetsTheFirstPlayToItsEnd)
{
    // The mixer starts a sound at the beginning of its next period of 512 frames, 23 ms at 22.05 kHz:
    // two knocks less than a period apart may both start at its beginning. Fifty milliseconds apart,
    // the second starts two or three periods after the first, while the first still plays.
    const Samples single = recordKnocks({0ms});
    const Samples twice = recordKnocks({0ms, 50ms});
    ASSERT_FALSE(single.empty());
    ASSERT_FALSE(twice.empty());

    // The recording must be the sum of two whole knocks, the second starting a little after the
    // first. If the second had cut the first off, the rest of the first would be missing from it.
    const auto residualWithSecondAt = [&](std::size_t offset) {
        double residual = 0;
        const std::size_t length = std::max(twice.size(), single.size() + offset);
        for (std::size_t i = 0; i < length; ++i) {
            const double expected = (i < single.size() ? single[i] : 0) +
                                    (i >= offset && i - offset < single.size() ? single[i - offset] : 0);
            const double got = i < twice.size() ? twice[i] : 0;
            residual += (got - expected) * (got - expected);
        }
        return residual;
    };
    double best = residualWithSecondAt(0);
    std::size_t bestOffset = 0;
    for (std::size_t offset = 1; offset < static_cast<std::size_t>(m_frequency / 10); ++offset) {
        const double residual = residualWithSecondAt(offset);
        if (residual < best) {
            best = residual;
            bestOffset = offset;
        }
    }
    EXPECT_LT(best, 0.01 * energy(single)) << "second knock best placed " << bestOffset << " samples after the first";
    EXPECT_GT(energy(twice), 1.5 * energy(single));
}

TEST_F(SoundPlayerTest, twoSoundsStartedInOneMixingPeriodAddUpWithoutClipping)
{
    // Two blocks knocked out a few milliseconds apart start in the same period of the mixer: the
    // recording must hold the two knocks added up, unclipped. Two sounds of their own start together.
    const Samples single = recordKnocks({0ms});
    SoundPlayer player;
    const Sound first = player.prepare(knock());
    const Sound second = player.prepare(knock());
    ASSERT_TRUE(player.openDevice());
    player.play(first);
    player.play(second);
    finish(player);
    Samples both = recording();
    both.erase(both.begin(), std::find_if(both.begin(), both.end(), [](std::int16_t s) { return s != 0; }));
    ASSERT_FALSE(single.empty());
    ASSERT_GE(both.size(), single.size());

    const auto peak = [](const Samples& samples) {
        return std::ranges::max(samples, {}, [](std::int16_t s) { return std::abs(int(s)); });
    };
    EXPECT_LT(std::abs(int(peak(both))), 32767) << "the two knocks together reach full scale";
    std::size_t differing = 0;
    for (std::size_t i = 0; i < single.size(); ++i)
        differing += std::abs(both[i] - 2 * single[i]) > 1;
    EXPECT_EQ(differing, 0u) << "of " << single.size() << " samples, these are not twice one knock";
    // Still a knock a player hears at once.
    EXPECT_GT(std::abs(int(peak(single))), 8000);
}

TEST_F(SoundPlayerTest, addsChannelsWhenMoreSoundsPlayThanThereAreChannels)
{
    SoundPlayer player;
    constexpr int sounds = 2 * 8 + 1;
    std::vector<Sound> knocks;
    for (int i = 0; i < sounds; ++i)
        knocks.push_back(player.prepare(knock()));
    ASSERT_TRUE(player.openDevice());
    ASSERT_LT(Mix_AllocateChannels(-1), sounds);
    for (const Sound& sound : knocks)
        player.play(sound);
    EXPECT_GE(Mix_AllocateChannels(-1), sounds);
    EXPECT_EQ(Mix_Playing(-1), sounds);
    finish(player);
}

TEST_F(SoundPlayerTest, dataThatIsNotAPlayableWaveGivesNoSoundAndNoMessage)
{
    // The mixer is given the last two, and does not decode them.
    const std::vector<waveFiles::Unplayable> cases = waveFiles::unplayableWaves(knock());

    // The disk driver announces itself when the device opens; only the game's own steps are watched.
    SoundPlayer player;
    std::vector<Sound> sounds;
    ::testing::internal::CaptureStderr();
    for (const waveFiles::Unplayable& c : cases)
        sounds.push_back(player.prepare(c.bytes));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    ASSERT_TRUE(player.openDevice());
    ::testing::internal::CaptureStderr();
    for (const Sound& sound : sounds)
        player.play(sound);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    finish(player);

    const Samples recorded = recording();
    EXPECT_TRUE(std::all_of(recorded.begin(), recorded.end(), [](std::int16_t s) { return s == 0; }));
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(sounds[i].isNone()) << cases[i].what;
}

TEST_F(SoundPlayerTest, withoutADeviceSaysSoInOneLineAndThenPlaysSilently)
{
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    SoundPlayer player;
    const Sound sound = player.prepare(knock());
    EXPECT_FALSE(sound.isNone());
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(player.openDevice());
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(player.isOpen());
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
    EXPECT_TRUE(printed.ends_with('\n')) << printed;

    ::testing::internal::CaptureStderr();
    for (int i = 0; i < 20; ++i)
        player.play(sound);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

} // namespace
