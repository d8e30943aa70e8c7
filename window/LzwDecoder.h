#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace zelvor {

// Unpacks the compressed pixels of one GIF image: variable-length LZW codes, least significant bit
// first, carried in sub-blocks (a length byte, then that many bytes; a length of 0 ends them). Codes
// start one bit wider than the minimum code size and grow to 12 bits as the code table fills; a clear
// code starts the table afresh, the end code ends the image, and a full table is kept as it is until
// the next clear code.
class LzwDecoder {
public:
    // The smallest and largest minimum code size that an image may declare.
    static constexpr int smallestCodeSize = 2;
    static constexpr int largestCodeSize = 8;

    LzwDecoder(int minimumCodeSize, std::span<const std::uint8_t> subBlocks);

    // The pixels of the next code, in order. Empty at the end code, when the data runs out, and when a
    // code names no entry of the table yet: the caller tells these apart by whether it has all the
    // pixels it needs.
    std::span<const std::uint8_t> next();

private:
    static constexpr int maxCodeBits = 12;
    static constexpr int tableSize = 1 << maxCodeBits;
    static constexpr int noCode = -1;

    int readCode();
    bool fetchByte();
    void clearTable();
    std::span<const std::uint8_t> spell(int code);

    // The sub-blocks, and the bits taken from them but not yet used.
    std::span<const std::uint8_t> m_data;
    std::size_t m_position = 0;
    std::size_t m_leftInBlock = 0;
    std::uint32_t m_bits = 0;
    int m_bitCount = 0;

    int m_minimumCodeSize;
    int m_clearCode;
    int m_endCode;
    int m_codeSize = 0;
    int m_nextEntry = 0;
    int m_previous = noCode;

    // Entry c spells the string of entry m_prefix[c] followed by the pixel m_last[c]; its first pixel
    // and its length are kept beside. The first clear-code entries are the single pixels.
    std::array<std::uint16_t, tableSize> m_prefix{};
    std::array<std::uint8_t, tableSize> m_last{};
    std::array<std::uint8_t, tableSize> m_first{};
    std::array<std::uint16_t, tableSize> m_length{};
    std::array<std::uint8_t, tableSize> m_spelled{};
};

} // namespace zelvor
