#include "window/GifDecoder.h"

#include "window/LzwDecoder.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

namespace zelvor {

namespace {

// Pictures larger than this a side are refused, and so are frames that together would hold more
// pixels than one picture of that size.
constexpr int maxSide = 8192;
constexpr std::uint64_t maxPixels = std::uint64_t{maxSide} * maxSide;

constexpr std::uint8_t extensionIntroducer = 0x21;
constexpr std::uint8_t imageSeparator = 0x2c;
constexpr std::uint8_t trailer = 0x3b;
constexpr std::uint8_t graphicControlLabel = 0xf9;

// What becomes of a frame's area before the next frame is drawn; other values keep it.
constexpr int disposeToBackground = 2;
constexpr int disposeToPrevious = 3;

struct GraphicControl {
    int disposal = 0;
    int delayCentiseconds = 0;
    int transparentIndex = -1; // None.
};

// One image as it lies in the file, not yet unpacked.
struct ImageRecord {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool interlaced = false;
    std::span<const std::uint8_t> colourTable; // Red, green and blue bytes an entry: the image's own or the global one.
    GraphicControl control;
    int minimumCodeSize = 0;
    std::span<const std::uint8_t> imageData; // Sub-blocks of LZW codes.
};

struct GifLayout {
    int width = 0;
    int height = 0;
    std::vector<ImageRecord> images;
};

// Takes bytes off the front of the data; past its end it gives nothing and remembers that it ran out.
class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> data)
        : m_data(data)
    {
    }

    bool ranOut() const { return m_ranOut; }

    std::span<const std::uint8_t> take(std::size_t count)
    {
        if (count > m_data.size() - m_position) {
            m_ranOut = true;
            m_position = m_data.size();
            return {};
        }
        const std::span<const std::uint8_t> part = m_data.subspan(m_position, count);
        m_position += count;
        return part;
    }

    std::uint8_t byte()
    {
        const std::span<const std::uint8_t> part = take(1);
        return part.empty() ? 0 : part[0];
    }

    // Numbers are stored low byte first.
    int word()
    {
        const std::span<const std::uint8_t> part = take(2);
        return part.empty() ? 0 : part[0] | part[1] << 8;
    }

    // A run of sub-blocks, each a length byte and that many bytes, through the empty one that ends it.
    std::span<const std::uint8_t> subBlocks()
    {
        const std::size_t start = m_position;
        for (std::uint8_t length = byte(); length != 0 && !m_ranOut; length = byte())
            take(length);
        return m_ranOut ? std::span<const std::uint8_t>{} : m_data.subspan(start, m_position - start);
    }

    // A colour table follows when the top bit of its flags is set; the low three bits tell its size.
    std::span<const std::uint8_t> colourTable(std::uint8_t flags)
    {
        return flags & 0x80 ? take(3u << ((flags & 0x07) + 1)) : std::span<const std::uint8_t>{};
    }

private:
    std::span<const std::uint8_t> m_data;
    std::size_t m_position = 0;
    bool m_ranOut = false;
};

bool hasGifSignature(ByteReader& in)
{
    const std::span<const std::uint8_t> signature = in.take(6);
    const std::string_view text(reinterpret_cast<const char*>(signature.data()), signature.size());
    return text == "GIF87a" || text == "GIF89a";
}

// A graphic control block whose first sub-block is not the four bytes it should be says nothing.
GraphicControl readGraphicControl(std::span<const std::uint8_t> subBlocks)
{
    if (subBlocks.size() < 5 || subBlocks[0] != 4)
        return {};
    const std::uint8_t flags = subBlocks[1];
    return {.disposal = (flags >> 2) & 0x07,
            .delayCentiseconds = subBlocks[2] | subBlocks[3] << 8,
            .transparentIndex = flags & 0x01 ? subBlocks[4] : -1};
}

ImageRecord readImage(ByteReader& in, std::span<const std::uint8_t> globalColourTable, const GraphicControl& control)
{
    ImageRecord image;
    image.left = in.word();
    image.top = in.word();
    image.width = in.word();
    image.height = in.word();
    const std::uint8_t flags = in.byte();
    image.interlaced = (flags & 0x40) != 0;
    image.colourTable = in.colourTable(flags);
    if (image.colourTable.empty())
        image.colourTable = globalColourTable;
    image.control = control;
    image.minimumCodeSize = in.byte();
    image.imageData = in.subBlocks();
    return image;
}

// The screen, the images with what comes with each, and the trailer: a file that ends before its
// trailer, or holds a block of no known kind, is damaged.
std::optional<GifLayout> readLayout(std::span<const std::uint8_t> data)
{
    ByteReader in(data);
    if (!hasGifSignature(in))
        return std::nullopt;
    GifLayout gif;
    gif.width = in.word();
    gif.height = in.word();
    const std::uint8_t flags = in.byte();
    in.take(2); // The background colour's index and the pixels' aspect ratio: neither is used.
    const std::span<const std::uint8_t> globalColourTable = in.colourTable(flags);

    // Of the graphic control blocks before an image, the first one counts.
    std::optional<GraphicControl> control;
    for (;;) {
        const std::uint8_t introducer = in.byte();
        if (in.ranOut())
            return std::nullopt;
        if (introducer == trailer)
            return gif;
        if (introducer == extensionIntroducer) {
            const std::uint8_t label = in.byte();
            const std::span<const std::uint8_t> subBlocks = in.subBlocks();
            if (label == graphicControlLabel && !control)
                control = readGraphicControl(subBlocks);
        } else if (introducer == imageSeparator) {
            gif.images.push_back(readImage(in, globalColourTable, control.value_or(GraphicControl{})));
            control.reset();
        } else {
            return std::nullopt;
        }
        if (in.ranOut())
            return std::nullopt;
    }
}

bool fitsInMemory(const GifLayout& gif)
{
    if (gif.width <= 0 || gif.height <= 0 || gif.width > maxSide || gif.height > maxSide)
        return false;
    const std::uint64_t area = std::uint64_t(gif.width) * std::uint64_t(gif.height);
    return !gif.images.empty() && gif.images.size() * area <= maxPixels;
}

bool usable(const ImageRecord& image)
{
    return !image.colourTable.empty() && image.width > 0 && image.height > 0 &&
           std::uint64_t(image.width) * std::uint64_t(image.height) <= maxPixels &&
           image.minimumCodeSize >= LzwDecoder::smallestCodeSize &&
           image.minimumCodeSize <= LzwDecoder::largestCodeSize;
}

// What each pixel value paints on the screen: its colour, opaque, or nothing at all where its colour is
// the transparent one. Values past the colour table stand for black.
struct Palette {
    std::array<std::uint32_t, 256> colour{};
    std::optional<std::uint32_t> transparentColour;

    bool paints(std::uint8_t value) const { return colour[value] >> 24 != 0; }
};

Palette paletteOf(const ImageRecord& image)
{
    const std::size_t entries = image.colourTable.size() / 3;
    const auto rgbOf = [&image, entries](std::size_t index) -> std::uint32_t {
        if (index >= entries)
            return 0;
        const std::uint8_t* entry = image.colourTable.data() + 3 * index;
        return std::uint32_t{entry[0]} << 16 | std::uint32_t{entry[1]} << 8 | entry[2];
    };
    Palette palette;
    const int transparent = image.control.transparentIndex;
    if (transparent >= 0 && static_cast<std::size_t>(transparent) < entries)
        palette.transparentColour = rgbOf(static_cast<std::size_t>(transparent));
    for (std::size_t value = 0; value < palette.colour.size(); ++value) {
        const std::uint32_t rgb = rgbOf(value);
        palette.colour[value] = rgb == palette.transparentColour ? rgb : 0xff000000u | rgb;
    }
    return palette;
}

// The order in which an image's rows come: top to bottom, or, interlaced, every eighth row from the
// first, every eighth from the fifth, every fourth from the third, then every second from the second.
std::vector<int> rowOrder(int height, bool interlaced)
{
    std::vector<int> rows;
    rows.reserve(static_cast<std::size_t>(height));
    if (!interlaced) {
        for (int y = 0; y < height; ++y)
            rows.push_back(y);
        return rows;
    }
    constexpr std::array<std::array<int, 2>, 4> passes{{{0, 8}, {4, 8}, {2, 4}, {1, 2}}};
    for (const auto& [start, step] : passes) {
        for (int y = start; y < height; y += step)
            rows.push_back(y);
    }
    return rows;
}

// The screen on which the frames are composed, one after another.
class Screen {
public:
    Screen(int width, int height)
        : m_width(width)
        , m_height(height)
        , m_pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0)
    {
    }

    void fill(std::uint32_t pixel) { std::fill(m_pixels.begin(), m_pixels.end(), pixel); }

    // Unpacks an image onto the screen; false when its data is damaged or ends before its last pixel.
    bool draw(const ImageRecord& image, const Palette& palette)
    {
        LzwDecoder codes(image.minimumCodeSize, image.imageData);
        const std::vector<int> rows = rowOrder(image.height, image.interlaced);
        std::size_t row = 0;
        int x = 0;
        while (row < rows.size()) {
            const std::span<const std::uint8_t> values = codes.next();
            if (values.empty())
                return false;
            for (std::uint8_t value : values) {
                const int screenX = image.left + x;
                const int screenY = image.top + rows[row];
                if (palette.paints(value) && screenX < m_width && screenY < m_height)
                    m_pixels[static_cast<std::size_t>(screenY) * m_width + screenX] = palette.colour[value];
                if (++x == image.width) {
                    x = 0;
                    if (++row == rows.size())
                        break;
                }
            }
        }
        return true;
    }

    // Clearing to the background leaves the area transparent, its colours kept.
    void clear(const ImageRecord& image)
    {
        for (int y = image.top; y < std::min(m_height, image.top + image.height); ++y) {
            for (int x = image.left; x < std::min(m_width, image.left + image.width); ++x)
                m_pixels[static_cast<std::size_t>(y) * m_width + x] &= 0x00ffffffu;
        }
    }

    DecodedFrame frame(int delayMs) const { return {m_width, m_height, m_pixels, delayMs}; }
    const std::vector<std::uint32_t>& pixels() const { return m_pixels; }
    void restore(std::vector<std::uint32_t> pixels) { m_pixels = std::move(pixels); }

private:
    int m_width;
    int m_height;
    std::vector<std::uint32_t> m_pixels;
};

} // namespace

std::vector<DecodedFrame> decodeGif(std::span<const std::uint8_t> data)
{
    const std::optional<GifLayout> gif = readLayout(data);
    if (!gif || !fitsInMemory(*gif) || !std::all_of(gif->images.begin(), gif->images.end(), usable))
        return {};

    // The screen starts out transparent. Its colour is the first frame's transparent colour, so that a
    // transparent top-left pixel still tells that colour.
    Screen screen(gif->width, gif->height);
    std::vector<DecodedFrame> frames;
    for (const ImageRecord& image : gif->images) {
        const Palette palette = paletteOf(image);
        if (frames.empty() && palette.transparentColour)
            screen.fill(*palette.transparentColour);
        std::vector<std::uint32_t> before;
        if (image.control.disposal == disposeToPrevious)
            before = screen.pixels();
        if (!screen.draw(image, palette))
            return {};
        frames.push_back(screen.frame(image.control.delayCentiseconds * 10));

        if (image.control.disposal == disposeToBackground)
            screen.clear(image);
        else if (image.control.disposal == disposeToPrevious)
            screen.restore(std::move(before));
    }
    return frames;
}

} // namespace zelvor
