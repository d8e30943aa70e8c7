/*
 * Hands decodePicture damaged copies of four small pictures, one per format, and checks that it
 * returns either no frames or a consistent set of them. The samples are encoded once, shared by
 * the tests and left unchanged: a test cuts a view of the bytes or damages its own copy. Damage is
 * a cut, a spoiled signature or changes drawn from a seeded generator, so a failure can be
 * replayed from the values in its message. The damage tests judge shape alone; wrong pixels in a
 * frame of the right size pass.
 */
#include "qt/platform/PictureDecoder.h"
#include "tests/platform/GifWriter.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string_view>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Whatever a decoder makes of damaged data, what it hands back must hold together: frames of one
// sensible size with one pixel each.
::testing::AssertionResult wellFormed(const std::vector<DecodedFrame>& frames)
{
    // No frames at all passes, since refusing damaged data is a good answer; front() below is
    // reached only when there is a first frame.
    for (const DecodedFrame& frame : frames) {
        if (frame.width <= 0 || frame.height <= 0 || frame.width > 8192 || frame.height > 8192)
            return ::testing::AssertionFailure() << "frame of " << frame.width << " x " << frame.height;
        // The cast makes the product a size_t. A negative width would turn into a huge number
        // here, so the range check has to come first.
        if (frame.argb.size() != static_cast<std::size_t>(frame.width) * frame.height)
            return ::testing::AssertionFailure()
                   << frame.argb.size() << " pixels in " << frame.width << " x " << frame.height;
        if (frame.width != frames.front().width || frame.height != frames.front().height)
            return ::testing::AssertionFailure() << "frames of different sizes";
    }
    return ::testing::AssertionSuccess();
}

Bytes sampleGif()
{
    // Two frames: transparency, a delay, a local colour map, interlacing and disposal all appear.
    return writeGif({6,
                     4,
                     {0xffffff, 0xff0000, 0x00ff00, 0x0000ff},
                     {{.width = 6,
                       .height = 4,
                       .indices = {0, 1, 2, 3, 0, 1, 1, 2, 3, 0, 1, 2, 2, 3, 0, 1, 2, 3, 3, 0, 1, 2, 3, 0},
                       .transparentIndex = 0,
                       .delayCentiseconds = 4},
                      {.left = 1,
                       .top = 1,
                       .width = 3,
                       .height = 2,
                       .indices = {1, 0, 2, 3, 3, 1},
                       .localColours = {0x123456, 0xabcdef, 0x777777, 0x000000},
                       .transparentIndex = 3,
                       .delayCentiseconds = 4,
                       .disposal = 2,
                       .interlaced = true}}});
}

Bytes sampleImage(const char* format)
{
    QImage image(8, 6, QImage::Format_RGB32);
    // The gradient stays within a byte in each channel: at the far corner, x = 7 and y = 5, red is
    // 210, green 200 and blue 255 - 240 = 15.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(30 * x, 40 * y, 255 - 20 * (x + y)));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return Bytes(bytes.begin(), bytes.end());
}

// The width and height are what decoding must give. For the GIF that is the whole screen, 6 x 4,
// not the 3 x 2 of its second frame.
struct Sample {
    std::string_view format;
    Bytes bytes;
    int width;
    int height;
};

const std::vector<Sample>& samples()
{
    static const std::vector<Sample> all{{"GIF", sampleGif(), 6, 4},
                                         {"PNG", sampleImage("PNG"), 8, 6},
                                         {"JPEG", sampleImage("JPEG"), 8, 6},
                                         {"BMP", sampleImage("BMP"), 8, 6}};
    return all;
}

// libpng reports each damaged file on standard error by itself; that is kept out of the test output.
class DamagedPictures : public ::testing::Test {
protected:
    // Googletest allows one capture of standard error at a time, so a test on this fixture cannot
    // start its own.
    void SetUp() override { ::testing::internal::CaptureStderr(); }
    void TearDown() override { ::testing::internal::GetCapturedStderr(); }
};

// The damage tests accept an empty result, so a decoder that refused everything would pass them.
// This test rules that out.
TEST_F(DamagedPictures, samplesDecodeWhole)
{
    for (const Sample& sample : samples()) {
        const std::vector<DecodedFrame> frames = decodePicture(sample.bytes);
        // An ASSERT, because frames[0] below needs at least one frame.
        ASSERT_EQ(frames.size(), sample.format == "GIF" ? 2u : 1u) << sample.format;
        EXPECT_EQ(frames[0].width, sample.width) << sample.format;
        EXPECT_EQ(frames[0].height, sample.height) << sample.format;
    }
}

TEST_F(DamagedPictures, everyTruncatedFileGivesNoFramesOrWholeFrames)
{
    for (const Sample& sample : samples()) {
        // Runs from the empty prefix to one byte short of the whole file.
        for (std::size_t length = 0; length < sample.bytes.size(); ++length) {
            const std::span<const std::uint8_t> prefix(sample.bytes.data(), length);
            const std::vector<DecodedFrame> frames = decodePicture(prefix);
            ASSERT_TRUE(wellFormed(frames)) << sample.format << " cut to " << length << " bytes";
            // A GIF must be refused even when only its last byte, the trailer, is gone. The other
            // formats may still give a frame, but at full size, never one shrunk to the rows that
            // arrived.
            if (sample.format == "GIF") {
                ASSERT_TRUE(frames.empty()) << "GIF cut to " << length << " bytes";
            }
            for (const DecodedFrame& frame : frames) {
                ASSERT_EQ(frame.width, sample.width) << sample.format << " cut to " << length << " bytes";
                ASSERT_EQ(frame.height, sample.height) << sample.format << " cut to " << length << " bytes";
            }
        }
    }
}

TEST_F(DamagedPictures, aBrokenSignatureGivesNoFrames)
{
    for (const Sample& sample : samples()) {
        // Two bytes, because the BMP signature is no longer than that. The flipped bit turns 'G'
        // into 'g' and 'B' into 'b', so a comparison that ignores case would be caught.
        for (std::size_t at = 0; at < 2; ++at) {
            Bytes broken = sample.bytes;
            broken[at] ^= 0x20;
            EXPECT_TRUE(decodePicture(broken).empty()) << sample.format << ", byte " << at;
        }
    }
}

// A reproducible source of damage: std::mt19937 gives the same sequence for a seed everywhere.
class Damage {
public:
    explicit Damage(std::uint32_t seed)
        : m_random(seed)
    {
    }

    // Gives 0 to bound - 1, and 0 for an empty range without drawing a number. The plain remainder
    // keeps the results the same everywhere, which std::uniform_int_distribution does not promise.
    std::size_t below(std::size_t bound) { return bound == 0 ? 0 : m_random() % bound; }

    void flipBytes(Bytes& bytes, int count)
    {
        // XOR with 1 to 255 changes the byte each time, though two flips on one position can
        // cancel out. The right side of the assignment is evaluated first, so the value is drawn
        // before the position.
        for (int i = 0; i < count && !bytes.empty(); ++i)
            bytes[below(bytes.size())] ^= static_cast<std::uint8_t>(1 + below(255));
    }

    // One of the mutations a fuzzer would try: bit flips, boundary values, a cut, a repeated or a
    // dropped run of bytes.
    void mutate(Bytes& bytes)
    {
        constexpr std::array<std::uint8_t, 6> boundaries{0x00, 0x01, 0x7f, 0x80, 0xfe, 0xff};
        // An earlier mutation may have left no bytes. The first three cases then do nothing, and
        // the last two work on an empty run at position 0.
        switch (below(6)) {
        case 0: flipBytes(bytes, 1 + static_cast<int>(below(4))); break;
        case 1:
            if (!bytes.empty())
                bytes[below(bytes.size())] ^= static_cast<std::uint8_t>(1u << below(8));
            break;
        case 2:
            if (!bytes.empty())
                bytes[below(bytes.size())] = boundaries[below(boundaries.size())];
            break;
        // The new length is 0 to the present size, so the cut may take everything or nothing.
        case 3: bytes.resize(below(bytes.size() + 1)); break;
        case 4: {
            const std::size_t from = below(bytes.size());
            // A run of up to 31 bytes, clamped at the end: with 40 bytes, from = 30 and a draw of
            // 25, it is 10 long. It is copied out first because a vector cannot insert a range of
            // its own elements.
            const std::size_t length = std::min<std::size_t>(below(32), bytes.size() - from);
            const Bytes run(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                            bytes.begin() + static_cast<std::ptrdiff_t>(from + length));
            bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(below(bytes.size() + 1)), run.begin(), run.end());
            break;
        }
        default: {
            const std::size_t from = below(bytes.size());
            const std::size_t length = std::min<std::size_t>(1 + below(16), bytes.size() - from);
            bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                        bytes.begin() + static_cast<std::ptrdiff_t>(from + length));
            break;
        }
        }
    }

private:
    std::mt19937 m_random;
};

TEST_F(DamagedPictures, randomByteFlipsNeverBreakTheDecoder)
{
    constexpr std::array<std::uint32_t, 8> seeds{1, 2, 3, 5, 8, 13, 21, 34};
    constexpr std::array<int, 4> flipCounts{1, 2, 8, 32};
    for (const Sample& sample : samples()) {
        for (std::uint32_t seed : seeds) {
            for (int flips : flipCounts) {
                // A fresh generator for each count: with one seed, the 8 flips begin with the same
                // 2 flips that the case before made.
                Damage damage(seed);
                Bytes bytes = sample.bytes;
                damage.flipBytes(bytes, flips);
                ASSERT_TRUE(wellFormed(decodePicture(bytes)))
                    << sample.format << ", seed " << seed << ", " << flips << " flips";
            }
        }
    }
}

TEST_F(DamagedPictures, fuzzedInputsNeverBreakTheDecoder)
{
    // Every input is a clean sample with one to three mutations, so that most stay close enough to
    // the format to get deep into its decoder. A failure names the seed and the input, which replays it.
    constexpr std::uint32_t seedsPerFormat = 100;
    constexpr int inputsPerSeed = 10;
    for (const Sample& sample : samples()) {
        for (std::uint32_t seed = 1; seed <= seedsPerFormat; ++seed) {
            // The generator runs on through the ten inputs of a seed, so replaying input 4 means
            // making inputs 0 to 3 first. The message prints the seed before the multiplication.
            Damage damage(seed * 7919u);
            for (int input = 0; input < inputsPerSeed; ++input) {
                Bytes bytes = sample.bytes;
                // The count, 1 to 3, is drawn once, ahead of the draws the mutations make.
                for (std::size_t mutations = 1 + damage.below(3); mutations > 0; --mutations)
                    damage.mutate(bytes);
                ASSERT_TRUE(wellFormed(decodePicture(bytes)))
                    << sample.format << ", seed " << seed << ", input " << input;
            }
        }
    }
}

} // namespace
