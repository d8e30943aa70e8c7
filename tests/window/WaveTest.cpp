/*
 * Checks the reading of WAVE data, its conversion to another rate and channel count, and the
 * volume rule for sounds played together. Most input is built in memory from chunks, so that each
 * case differs from a playable file in a known way, and the shipped knock serves as the real
 * sample. The expected samples are worked out by hand and compared exactly, which pins down
 * rounding as well as layout.
 */
#include "window/Wave.h"
#include "tests/support/WaveFiles.h"
#include "window/SoundRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <span>
#include <string>

using namespace zelvor;

// Declared outside the unnamed namespace, where the names would get internal linkage and not reach
// the definitions. The extern is needed because a const at namespace scope is otherwise internal
// too.
extern const std::uint8_t knockWave[];
extern const std::size_t knockWaveSize;

namespace {

using namespace waveFiles;
using Samples = std::vector<std::int16_t>;

// Takes ints so that values from 128 to 255 need no cast at the call, and keeps zero bytes, at
// which a string made from a plain literal would end.
std::string bytesOf(std::initializer_list<int> values)
{
    std::string bytes;
    for (int value : values)
        bytes += static_cast<char>(value);
    return bytes;
}

TEST(Wave, readsTheShippedKnockAsOneChannelOf3318SamplesAt22050Hertz)
{
    const std::optional<Wave> knock = readWave({knockWave, knockWaveSize});
    ASSERT_TRUE(knock.has_value());
    EXPECT_EQ(knock->channels, 1);
    EXPECT_EQ(knock->sampleRate, 22050);
    // makeKnock in tools/make_assets.cpp writes this rate and sample count, so a change there has
    // to be made here too.
    EXPECT_EQ(knock->frames(), 3318u);
}

TEST(Wave, readsEveryKindOfUncompressedSampleAsSixteenBits)
{
    struct Case {
        const char* what;
        // In WAVE files 1 means integer PCM and 3 means floating point; only this tells the two
        // 32-bit cases apart.
        std::uint16_t tag;
        int channels;
        int bits;
        std::string data;
        // For 8 bits, 255 becomes (255 - 128) * 256 = 32512. For 24 bits, the bytes ff 34 12 lose
        // their lowest one and give 0x1234. For floats, 0.5 becomes 16384.
        Samples expected;
    };
    // The same few values, written as each kind of sample holds them.
    const std::array cases{
        Case{"8-bit, stored above 128", 1, 1, 8, bytesOf({128, 255, 0, 192}), {0, 127 * 256, -32768, 64 * 256}},
        Case{"16-bit stereo", 1, 2, 16, bytesOf({0x34, 0x12, 0x00, 0x80}), {0x1234, -32768}},
        Case{"24-bit, its top two bytes", 1, 1, 24, bytesOf({0xff, 0x34, 0x12, 0x00, 0x00, 0x80}), {0x1234, -32768}},
        Case{"32-bit, its top two bytes", 1, 1, 32, bytesOf({0, 0, 0x34, 0x12, 0xff, 0xff, 0xff, 0xff}), {0x1234, -1}},
        // 0.5, -1.0, 2.0 (kept within full scale) and a NaN (silence).
        Case{"32-bit float",
             3,
             1,
             32,
             bytesOf({0, 0, 0, 0x3f, 0, 0, 0x80, 0xbf, 0, 0, 0, 0x40, 0, 0, 0xc0, 0x7f}),
             {16384, -32768, 32767, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto bytes = riff(formatChunk(c.tag, c.channels, 8000, c.bits) + chunk("data", c.data));
        const std::optional<Wave> wave = readWave(bytes);
        ASSERT_TRUE(wave.has_value());
        EXPECT_EQ(wave->channels, c.channels);
        EXPECT_EQ(wave->sampleRate, 8000);
        EXPECT_EQ(wave->samples, c.expected);
    }
}

TEST(Wave, findsTheSamplesPastOtherChunksAndKeepsTheWholeFramesOfACutOffFile)
{
    // A chunk of odd length is padded to an even one; a data chunk that claims more than is there gives
    // the whole frames that are.
    const std::string stereo = formatChunk(1, 2, 8000, 16);
    // A reader that forgets the padding byte after the three bytes of "odd" looks for the next
    // chunk one byte early. The empty chunk must still be stepped over by its header.
    auto bytes = riff(chunk("LIST", "odd") + stereo + chunk("junk", "") + chunk("data", bytesOf({1, 0, 2, 0, 3, 0})));
    // Six bytes of samples follow the four of the size, so the size's lowest byte is the tenth
    // from the end; 6 becomes 64.
    bytes[bytes.size() - 10] = 0x40; // the data chunk's size, now far past the end
    const std::optional<Wave> wave = readWave(bytes);
    ASSERT_TRUE(wave.has_value());
    // A stereo frame takes four bytes, so the six present hold one frame, and the lone 3 is
    // dropped.
    EXPECT_EQ(wave->samples, (Samples{1, 2}));
}

TEST(Wave, dataThatIsNotAPlayableWaveGivesNone)
{
    const std::span<const std::uint8_t> knock(knockWave, knockWaveSize);
    // The format's 16 bytes start at offset 20, after the RIFF header and the chunk's own header,
    // so 30 bytes end in the middle of them.
    std::vector<std::uint8_t> cutInItsHeader(knock.begin(), knock.begin() + 30);
    // One stereo or two mono frames of 16 bits: playable in themselves, so that a refusal comes
    // from the header around them.
    const std::string samples = bytesOf({1, 0, 2, 0});
    using Case = Unplayable;
    std::vector<Case> cases = unplayableWaves(knock);
    // In a format chunk the size is at offset 4 and the frame size at offset 20, where the
    // replacements below write. Twelve bytes make two whole frames of three channels, so that case
    // fails on its channel count alone.
    const std::array more{
        Case{"the knock cut off inside its format", cutInItsHeader},
        Case{"samples before their format", riff(chunk("data", samples) + formatChunk(1, 1, 22050, 16))},
        Case{"no channels", riff(formatChunk(1, 0, 22050, 16) + chunk("data", samples))},
        Case{"three channels", riff(formatChunk(1, 3, 22050, 16) + chunk("data", std::string(12, '\1')))},
        Case{"12-bit samples", riff(formatChunk(1, 1, 22050, 12) + chunk("data", samples))},
        Case{"a rate of zero", riff(formatChunk(1, 1, 0, 16) + chunk("data", samples))},
        Case{"a frame size that does not fit the samples",
             riff(formatChunk(1, 2, 22050, 16).replace(20, 2, bytesOf({2, 0})) + chunk("data", samples))},
        Case{"not one whole frame", riff(formatChunk(1, 2, 22050, 16) + chunk("data", bytesOf({1, 0})))},
        Case{"a size that runs past the end of the file",
             riff(formatChunk(1, 1, 22050, 16).replace(4, 4, bytesOf({0xff, 0xff, 0xff, 0xff})))},
    };
    cases.insert(cases.end(), more.begin(), more.end());
    for (const Case& c : cases)
        EXPECT_FALSE(readWave(c.bytes).has_value()) << c.what;
}

TEST(Wave, convertsRateAndChannelsBetweenNeighbouringSamples)
{
    struct Case {
        const char* what;
        int channels;
        Samples samples;
        int newRate;
        int newChannels;
        // At twice the rate, new frame 1 lies halfway between 0 and 100 and gives 50; the last one
        // has no right neighbour and repeats -100. Two channels into one are averaged: (100 + 300)
        // / 2 = 200.
        Samples expected;
    };
    // Every sound is at 8 kHz before it is converted.
    const std::array cases{
        Case{"the same format, unchanged", 1, {5, -7, 9}, 8000, 1, {5, -7, 9}},
        Case{"twice the rate: a sample between each two", 1, {0, 100, -100}, 16000, 1, {0, 50, 100, 0, -100, -100}},
        Case{"half the rate", 1, {0, 100, 200, 300}, 4000, 1, {0, 200}},
        Case{"one channel on the first two of four", 1, {7, 8}, 8000, 4, {7, 7, 0, 0, 8, 8, 0, 0}},
        Case{"two channels added up into one", 2, {100, 300, -2, -4}, 8000, 1, {200, -3}},
        Case{"two channels, each at twice the rate", 2, {0, 10, 100, 20}, 16000, 2, {0, 10, 50, 15, 100, 20, 100, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Wave result = converted(Wave{c.channels, 8000, c.samples}, c.newRate, c.newChannels);
        EXPECT_EQ(result.sampleRate, c.newRate);
        EXPECT_EQ(result.channels, c.newChannels);
        EXPECT_EQ(result.samples, c.expected);
    }

    // The knock at a common device rate keeps its length to the sample.
    const Wave knock = *readWave({knockWave, knockWaveSize});
    // The length is rounded up: 3318 * 48000 / 22050 is about 7222.86, which gives 7223 frames.
    EXPECT_EQ(converted(knock, 48000, 2).frames(), (3318u * 48000 + 22049) / 22050);
}

TEST(SoundRules, twoOfTheLoudestSoundAddedUpStayBelowFullScaleAndQuietSoundsKeepTheirVolume)
{
    for (int maxVolume : {128, 1 << 15}) {
        // Runs from silence, through both sides of half of 32768, to 32768 itself, the size of the
        // lowest 16-bit sample, which is one more than the highest.
        for (int peak : {0, 1000, 16383, 16384, 23197, 32767, 32768}) {
            const int volume = volumeFor(peak, maxVolume);
            // Divides before multiplying, as each sound is scaled to a whole number on its own
            // before the sounds are added.
            EXPECT_LT(soundsAtOnce * (peak * volume / maxVolume), fullScale) << peak << " of " << maxVolume;
            // Sounds that fit together unscaled must keep the full volume. For louder ones, a
            // single step more must come within one of full scale or pass it, so that volumeFor
            // cannot pass by being too quiet.
            if (peak * soundsAtOnce < fullScale)
                EXPECT_EQ(volume, maxVolume) << peak;
            else
                EXPECT_GT(soundsAtOnce * (peak * (volume + 1) / maxVolume), fullScale - 2) << "quieter than needed";
        }
    }
}

} // namespace
