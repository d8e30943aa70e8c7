/*
 * Gives decodePicture damaged and oversized pictures and checks that it returns no frames, or
 * frames that hold together. Small GIF, PNG, JPEG and BMP samples are made in memory once and
 * shared, so tests that alter bytes work on copies. One test first shows that the undamaged
 * samples decode, without which a decoder that refused everything would pass most of the others.
 * Random damage comes from seeded generators, so the seed in a failure message is enough to repeat
 * it.
 */
#include "tests/window/GifWriter.h"
#include "window/PictureDecoder.h"

#include <gtest/gtest.h>

using namespace zelvor;

// The PNG, JPEG and BMP samples are written by stb's writer, into memory.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

#include <algorithm>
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
    // An empty list passes: refusing a damaged picture is a good answer.
    for (const DecodedFrame& frame : frames) {
        if (frame.width <= 0 || frame.height <= 0 || frame.width > 8192 || frame.height > 8192)
            return ::testing::AssertionFailure() << "frame of " << frame.width << " x " << frame.height;
        // One side is widened before multiplying, so that the product is worked out in std::size_t
        // and not in int.
        if (frame.argb.size() != static_cast<std::size_t>(frame.width) * frame.height)
            return ::testing::AssertionFailure()
                   << frame.argb.size() << " pixels in " << frame.width << " x " << frame.height;
        if (frame.width != frames.front().width || frame.height != frames.front().height)
            return ::testing::AssertionFailure() << "frames of different sizes";
    }
    return ::testing::AssertionSuccess();
}

// The first frame fills the 6 x 4 screen with 24 indices; the second covers 3 x 2 pixels from (1,
// 1) with 6, so that the decoder also has to place a frame smaller than the screen.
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

// The writer hands over a picture in as many pieces as it likes, so each call adds to the end of
// the Bytes that context points to.
void appendTo(void* context, void* data, int size)
{
    auto* bytes = static_cast<Bytes*>(context);
    const auto* first = static_cast<const std::uint8_t*>(data);
    bytes->insert(bytes->end(), first, first + size);
}

Bytes sampleImage(std::string_view format, int width = 8, int height = 6)
{
    constexpr int channels = 3;
    std::vector<std::uint8_t> rgb;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // A different colour for each pixel of the 8 x 6 sample, whose values stay between 0
            // and 255. Wider or higher pictures wrap around in the casts, as 30 * 9 = 270 becomes
            // 14, which does no harm where only the size counts.
            rgb.insert(rgb.end(), {static_cast<std::uint8_t>(30 * x), static_cast<std::uint8_t>(40 * y),
                                   static_cast<std::uint8_t>(255 - 20 * (x + y))});
        }
    }
    Bytes bytes;
    // Any name other than PNG and JPEG gives a BMP.
    if (format == "PNG")
        stbi_write_png_to_func(appendTo, &bytes, width, height, channels, rgb.data(), width * channels);
    else if (format == "JPEG")
        stbi_write_jpg_to_func(appendTo, &bytes, width, height, channels, rgb.data(), 75);
    else
        stbi_write_bmp_to_func(appendTo, &bytes, width, height, channels, rgb.data());
    return bytes;
}

struct Sample {
    std::string_view format;
    Bytes bytes;
    // The size that the undamaged sample must decode to; for the three written by sampleImage it
    // has to agree with that function's default size.
    int width;
    int height;
};

const std::vector<Sample>& samples()
{
    // Made at the first call and kept for the whole run; the order of the tests does not matter,
    // as none can change it.
    static const std::vector<Sample> all{{"GIF", sampleGif(), 6, 4},
                                         {"PNG", sampleImage("PNG"), 8, 6},
                                         {"JPEG", sampleImage("JPEG"), 8, 6},
                                         {"BMP", sampleImage("BMP"), 8, 6}};
    return all;
}

TEST(DamagedPictures, samplesDecodeWhole)
{
    for (const Sample& sample : samples()) {
        const std::vector<DecodedFrame> frames = decodePicture(sample.bytes);
        ASSERT_EQ(frames.size(), sample.format == "GIF" ? 2u : 1u) << sample.format;
        EXPECT_EQ(frames[0].width, sample.width) << sample.format;
        EXPECT_EQ(frames[0].height, sample.height) << sample.format;
    }
}

TEST(DamagedPictures, everyTruncatedFileGivesNoFramesOrWholeFrames)
{
    for (const Sample& sample : samples()) {
        // Starts with no bytes at all and stops one short of the whole file.
        for (std::size_t length = 0; length < sample.bytes.size(); ++length) {
            const std::span<const std::uint8_t> prefix(sample.bytes.data(), length);
            const std::vector<DecodedFrame> frames = decodePicture(prefix);
            ASSERT_TRUE(wellFormed(frames)) << sample.format << " cut to " << length << " bytes";
            // Stricter for GIF: a file without its last byte must already give nothing. The other
            // formats may still give a picture.
            if (sample.format == "GIF") {
                ASSERT_TRUE(frames.empty()) << "GIF cut to " << length << " bytes";
            }
            // A cut may cost pixels but not change the size, which the header states.
            for (const DecodedFrame& frame : frames) {
                ASSERT_EQ(frame.width, sample.width) << sample.format << " cut to " << length << " bytes";
                ASSERT_EQ(frame.height, sample.height) << sample.format << " cut to " << length << " bytes";
            }
        }
    }
}

TEST(DamagedPictures, aBrokenSignatureGivesNoFrames)
{
    for (const Sample& sample : samples()) {
        // The first two bytes belong to the signature in all four formats.
        for (std::size_t at = 0; at < 2; ++at) {
            Bytes broken = sample.bytes;
            // Flips a single bit: the G of a GIF, 0x47, becomes 0x67, a small g.
            broken[at] ^= 0x20;
            EXPECT_TRUE(decodePicture(broken).empty()) << sample.format << ", byte " << at;
        }
    }
}

TEST(DamagedPictures, aJpegHuffmanTableOfMoreCodesThanATableHoldsGivesNoFrames)
{
    // A table holds at most 256 codes; these counts of the codes of each length add up to 400.
    Bytes jpeg = sampleImage("JPEG");
    constexpr std::array<std::uint8_t, 2> huffmanTableMarker{0xff, 0xc4};
    const auto marker = std::search(jpeg.begin(), jpeg.end(), huffmanTableMarker.begin(), huffmanTableMarker.end());
    // Without a marker the steps below would write past the end of the data.
    ASSERT_NE(marker, jpeg.end());
    const auto counts = marker + 5; // Past the marker, the segment's length and the table's number.
    // Sixteen counts follow, for codes of 1 to 16 bits, so these two are the counts of the 15-bit
    // and 16-bit codes.
    counts[14] = 200;
    counts[15] = 200;
    EXPECT_TRUE(decodePicture(jpeg).empty());
}

// A GIF of one frame of a single pixel on a screen of the given size, or of two such frames.
Bytes gifOnAScreenOf(int width, int height, int frames)
{
    // The file stays tiny whatever the screen's size, because each frame stores one pixel.
    GifPicture picture{width, height, {0xff0000, 0x0000ff}, {}};
    for (int i = 0; i < frames; ++i)
        picture.frames.push_back({.width = 1, .height = 1, .indices = {1}});
    return writeGif(picture);
}

TEST(OversizedPictures, giveNoFramesPast8192PixelsASideOrPastThatManyPixelsInAllFrames)
{
    // Refused before anything of their size is allocated.
    struct Case {
        const char* what;
        Bytes bytes;
        // How many frames must come back; 0 means that the picture is refused.
        std::size_t frames;
    };
    // The cases at 8192 must pass and those at 8193 must not, which fixes the limit to the pixel.
    // The GIF of two frames keeps within it on each side, but its frames add up to 2 x 67,108,864
    // = 134,217,728 pixels, so it is refused for the total.
    const std::array cases{
        Case{"GIF 8192 wide", gifOnAScreenOf(8192, 1, 1), 1},
        Case{"GIF 8193 wide", gifOnAScreenOf(8193, 1, 1), 0},
        Case{"GIF 8193 high", gifOnAScreenOf(1, 8193, 1), 0},
        Case{"GIF 8192 x 8192 twice", gifOnAScreenOf(8192, 8192, 2), 0},
        Case{"PNG 8192 wide", sampleImage("PNG", 8192, 1), 1},
        Case{"PNG 8193 wide", sampleImage("PNG", 8193, 1), 0},
        Case{"JPEG 8193 high", sampleImage("JPEG", 1, 8193), 0},
        Case{"BMP 8193 wide", sampleImage("BMP", 8193, 1), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodePicture(c.bytes).size(), c.frames) << c.what;
}

// A reproducible source of damage: std::mt19937 gives the same sequence for a seed everywhere.
class Damage {
public:
    explicit Damage(std::uint32_t seed)
        : m_random(seed)
    {
    }

    // Gives 0 to bound - 1, and 0 for a bound of 0, so that callers may pass the size of an empty
    // file. A plain remainder is used because std::uniform_int_distribution may give different
    // numbers with different libraries, and a seed would then not repeat a failure everywhere.
    std::size_t below(std::size_t bound) { return bound == 0 ? 0 : m_random() % bound; }

    void flipBytes(Bytes& bytes, int count)
    {
        // The mask is 1 to 255, never 0, so each flip changes its byte, though a later flip may
        // hit the same byte again. C++17 fixes the order of the draws: the mask first, then the
        // position.
        for (int i = 0; i < count && !bytes.empty(); ++i)
            bytes[below(bytes.size())] ^= static_cast<std::uint8_t>(1 + below(255));
    }

    // One of the mutations a fuzzer would try: bit flips, boundary values, a cut, a repeated or a
    // dropped run of bytes.
    void mutate(Bytes& bytes)
    {
        // The ends of a byte's range and their neighbours, read as unsigned and as signed numbers.
        constexpr std::array<std::uint8_t, 6> boundaries{0x00, 0x01, 0x7f, 0x80, 0xfe, 0xff};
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
        // The new length is at most the old one, so this never grows the file, but it may empty
        // it.
        case 3: bytes.resize(below(bytes.size() + 1)); break;
        case 4: {
            const std::size_t from = below(bytes.size());
            const std::size_t length = std::min<std::size_t>(below(32), bytes.size() - from);
            // Copied out first, because a vector must not be given a range of its own to insert.
            // With an empty file both from and length are 0, and nothing is inserted.
            const Bytes run(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                            bytes.begin() + static_cast<std::ptrdiff_t>(from + length));
            // One more than the size, so that the run may also go at the very end.
            bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(below(bytes.size() + 1)), run.begin(), run.end());
            break;
        }
        default: {
            const std::size_t from = below(bytes.size());
            // At least one byte goes, unless the file is empty; the length is cut off at the end
            // of the data.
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

TEST(DamagedPictures, randomByteFlipsNeverBreakTheDecoder)
{
    constexpr std::array<std::uint32_t, 8> seeds{1, 2, 3, 5, 8, 13, 21, 34};
    constexpr std::array<int, 4> flipCounts{1, 2, 8, 32};
    for (const Sample& sample : samples()) {
        for (std::uint32_t seed : seeds) {
            for (int flips : flipCounts) {
                // Started anew for each count, so the flips of a smaller count are also the first
                // flips of a larger one with the same seed.
                Damage damage(seed);
                Bytes bytes = sample.bytes;
                damage.flipBytes(bytes, flips);
                ASSERT_TRUE(wellFormed(decodePicture(bytes)))
                    << sample.format << ", seed " << seed << ", " << flips << " flips";
            }
        }
    }
}

TEST(DamagedPictures, fuzzedInputsNeverBreakTheDecoder)
{
    // Every input is a clean sample with one to three mutations, so that most stay close enough to
    // the format to get deep into its decoder. A failure names the seed and the input, which replays it.
    constexpr std::uint32_t seedsPerFormat = 100;
    // With four samples and a hundred seeds each, this makes 4000 inputs.
    constexpr int inputsPerSeed = 10;
    for (const Sample& sample : samples()) {
        for (std::uint32_t seed = 1; seed <= seedsPerFormat; ++seed) {
            // One generator serves all ten inputs of a seed, so input 7 depends on the draws made
            // for inputs 0 to 6; to replay it, run the seed from its first input.
            Damage damage(seed * 7919u);
            for (int input = 0; input < inputsPerSeed; ++input) {
                Bytes bytes = sample.bytes;
                // The number of mutations is drawn once, before the first of them.
                for (std::size_t mutations = 1 + damage.below(3); mutations > 0; --mutations)
                    damage.mutate(bytes);
                ASSERT_TRUE(wellFormed(decodePicture(bytes)))
                    << sample.format << ", seed " << seed << ", input " << input;
            }
        }
    }
}

} // namespace
