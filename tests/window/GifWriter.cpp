/*
 * Builds a GIF file in memory from a description of its frames. The header and global colour map
 * come first, then for each frame an optional control block, the descriptor, an optional local map
 * and the compressed pixels. Pixels are put into file order, turned into LZW codes, packed into
 * bytes and cut into length-prefixed blocks. A frame whose size or indices don't fit its
 * description ends the writing with std::invalid_argument.
 */
#include "tests/window/GifWriter.h"

#include <array>
#include <map>
#include <stdexcept>
#include <utility>

namespace {

using Bytes = std::vector<std::uint8_t>;

void check(bool ok, const char* what)
{
    if (!ok)
        throw std::invalid_argument(what);
}

// GIF stores 16-bit numbers low byte first: 300, or 0x012c, goes out as 0x2c, 0x01. Higher bits
// are dropped.
void putWord(Bytes& out, int value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// The bits a colour map of this many colours needs, at least 1: its size is 1 << bits.
int colourBits(std::size_t colours)
{
    int bits = 1;
    // Three colours need 2 bits, for a map of four; five need 3. An empty list still gives 1.
    while ((std::size_t{1} << bits) < colours)
        ++bits;
    return bits;
}

// The flags' low bits that give a map's size, and the map itself, padded with black.
void putColourMap(Bytes& out, const std::vector<std::uint32_t>& colours)
{
    const std::size_t size = std::size_t{1} << colourBits(colours.size());
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint32_t colour = i < colours.size() ? colours[i] : 0;
        out.insert(out.end(), {static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 8),
                               static_cast<std::uint8_t>(colour)});
    }
}

std::uint8_t mapFlags(const std::vector<std::uint32_t>& colours)
{
    // The top bit says that a map follows, and the low three bits hold its bit count less one:
    // three colours give 0x81. An empty list gives 0, and the callers then write no map.
    return colours.empty() ? 0 : static_cast<std::uint8_t>(0x80 | (colourBits(colours.size()) - 1));
}

// Row order in the file of an interlaced picture: every eighth row from 0, every eighth from 4,
// every fourth from 2, then every second from 1.
std::vector<int> rowOrder(int height, bool interlaced)
{
    std::vector<int> order;
    if (!interlaced) {
        for (int y = 0; y < height; ++y)
            order.push_back(y);
        return order;
    }
    // First row and step of each pass. For a height of 11 the order is 0, 8, then 4, then 2, 6,
    // 10, then 1, 3, 5, 7, 9.
    constexpr std::array<std::array<int, 2>, 4> passes{{{0, 8}, {4, 8}, {2, 4}, {1, 2}}};
    for (const auto& [start, step] : passes) {
        for (int y = start; y < height; y += step)
            order.push_back(y);
    }
    return order;
}

// Codes of growing width, least significant bit first, packed into bytes.
class BitWriter {
public:
    void put(int code, int width)
    {
        // Fewer than 8 bits are left over between calls, so even a 12-bit code takes up at most 19
        // of the 32 bits.
        m_bits |= static_cast<std::uint32_t>(code) << m_count;
        m_count += width;
        while (m_count >= 8) {
            m_bytes.push_back(static_cast<std::uint8_t>(m_bits));
            m_bits >>= 8;
            m_count -= 8;
        }
    }

    Bytes finish()
    {
        // The last bits go out as a byte whose unused upper bits are zero. The bytes are then
        // moved out, so a writer is finished once.
        if (m_count > 0)
            m_bytes.push_back(static_cast<std::uint8_t>(m_bits));
        return std::move(m_bytes);
    }

private:
    Bytes m_bytes;
    std::uint32_t m_bits = 0;
    int m_count = 0;
};

// LZW as GIF uses it. After each code the width grows once the next entry no longer fits it, so
// that the reader, one entry behind, widens its codes at the same place.
Bytes compress(const std::vector<std::uint8_t>& pixels, int minimumCodeSize, bool clearWhenFull)
{
    constexpr int tableSize = 4096;
    const int clearCode = 1 << minimumCodeSize;
    const int endCode = clearCode + 1;
    int codeSize = minimumCodeSize + 1;
    // With a minimum code size of 2, clear is 4, end is 5, the first entry is 6 and codes start at
    // three bits.
    int nextEntry = endCode + 1;
    std::map<std::pair<int, std::uint8_t>, int> table;
    BitWriter bits;
    const auto put = [&](int code) {
        bits.put(code, codeSize);
        // Runs before the caller adds the entry for this code. Starting from entry 6, the third
        // code still goes out in three bits; nextEntry is then 8, so the fourth takes four. Twelve
        // bits is the limit of the format.
        if (nextEntry >= 1 << codeSize && codeSize < 12)
            ++codeSize;
    };

    bits.put(clearCode, codeSize);
    // Needs at least one pixel, which putFrame's size check ensures.
    int current = pixels.front();
    for (std::size_t i = 1; i < pixels.size(); ++i) {
        // Extends the current string while the table knows it. Four pixels of index 0 give the
        // codes 0, 6, 0: the first step makes entry 6 for two zeros, and the next two pixels use
        // it.
        const auto known = table.find({current, pixels[i]});
        if (known != table.end()) {
            current = known->second;
            continue;
        }
        put(current);
        if (nextEntry < tableSize) {
            table[{current, pixels[i]}] = nextEntry++;
        } else if (clearWhenFull) {
            // The clear code still has the old width, since the reader narrows its codes only
            // after reading it.
            bits.put(clearCode, codeSize);
            table.clear();
            codeSize = minimumCodeSize + 1;
            nextEntry = endCode + 1;
        }
        current = pixels[i];
    }
    // The string still being matched has not been written yet. It goes through put, as the end
    // code after it may already need the wider width.
    put(current);
    bits.put(endCode, codeSize);
    return bits.finish();
}

void putSubBlocks(Bytes& out, const Bytes& data)
{
    // A block's length is a single byte, so 600 bytes become blocks of 255, 255 and 90. The zero
    // length at the end closes the chain.
    for (std::size_t at = 0; at < data.size(); at += 255) {
        const std::size_t length = std::min<std::size_t>(255, data.size() - at);
        out.push_back(static_cast<std::uint8_t>(length));
        out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                   data.begin() + static_cast<std::ptrdiff_t>(at + length));
    }
    out.push_back(0);
}

void putFrame(Bytes& out, const GifFrame& frame, const GifPicture& picture)
{
    check(frame.width > 0 && frame.height > 0 &&
              frame.indices.size() == static_cast<std::size_t>(frame.width) * frame.height,
          "frame size");
    if (frame.withControlBlock) {
        const bool transparent = frame.transparentIndex >= 0;
        // The disposal mode sits above the two lowest bits and bit 0 marks a transparent index as
        // valid: mode 2 with transparency gives 9.
        out.insert(out.end(), {0x21, 0xf9, 4, static_cast<std::uint8_t>(frame.disposal << 2 | (transparent ? 1 : 0))});
        putWord(out, frame.delayCentiseconds);
        out.insert(out.end(), {static_cast<std::uint8_t>(transparent ? frame.transparentIndex : 0), 0});
    }
    out.push_back(0x2c);
    putWord(out, frame.left);
    putWord(out, frame.top);
    putWord(out, frame.width);
    putWord(out, frame.height);
    out.push_back(static_cast<std::uint8_t>(mapFlags(frame.localColours) | (frame.interlaced ? 0x40 : 0)));
    if (!frame.localColours.empty())
        putColourMap(out, frame.localColours);

    const auto& colours = frame.localColours.empty() ? picture.globalColours : frame.localColours;
    // GIF asks for a code size of at least 2, even for a picture of two colours.
    const int minimumCodeSize = std::max(2, colourBits(colours.size()));
    std::vector<std::uint8_t> pixels;
    for (int y : rowOrder(frame.height, frame.interlaced)) {
        const auto row = frame.indices.begin() + static_cast<std::ptrdiff_t>(y) * frame.width;
        pixels.insert(pixels.end(), row, row + frame.width);
    }
    // An index at or above 1 << minimumCodeSize would collide with the clear code, the end code or
    // a table entry.
    for (std::uint8_t index : pixels)
        check(index < 1 << minimumCodeSize, "an index past the colour map's code size");
    out.push_back(static_cast<std::uint8_t>(minimumCodeSize));
    putSubBlocks(out, compress(pixels, minimumCodeSize, frame.clearWhenFull));
}

} // namespace

std::vector<std::uint8_t> writeGif(const GifPicture& picture)
{
    Bytes out{'G', 'I', 'F', '8', '9', 'a'};
    putWord(out, picture.width);
    putWord(out, picture.height);
    // Eight bits of colour resolution, no background colour, square pixels.
    out.push_back(static_cast<std::uint8_t>(mapFlags(picture.globalColours) | 0x70));
    out.insert(out.end(), {0, 0});
    if (!picture.globalColours.empty())
        putColourMap(out, picture.globalColours);
    for (const GifFrame& frame : picture.frames)
        putFrame(out, frame, picture);
    out.push_back(0x3b);
    return out;
}
