#include "window/LzwDecoder.h"

namespace zelvor {

LzwDecoder::LzwDecoder(int minimumCodeSize, std::span<const std::uint8_t> subBlocks)
    : m_data(subBlocks)
    , m_minimumCodeSize(minimumCodeSize)
    , m_clearCode(1 << minimumCodeSize)
    , m_endCode(m_clearCode + 1)
{
    for (int pixel = 0; pixel < m_clearCode; ++pixel) {
        m_last[pixel] = static_cast<std::uint8_t>(pixel);
        m_first[pixel] = static_cast<std::uint8_t>(pixel);
        m_length[pixel] = 1;
    }
    clearTable();
}

std::span<const std::uint8_t> LzwDecoder::next()
{
    for (;;) {
        const int code = readCode();
        if (code == noCode || code == m_endCode)
            return {};
        if (code == m_clearCode) {
            clearTable();
            continue;
        }
        if (m_previous == noCode) {
            // The first code after a clear code names a single pixel and makes no entry.
            if (code > m_clearCode)
                return {};
            m_previous = code;
            return spell(code);
        }
        if (code > m_nextEntry)
            return {};
        if (m_nextEntry < tableSize) {
            // The new entry is the previous string and the first pixel of this one. A code naming the
            // very entry being made stands for the previous string followed by its own first pixel.
            const int first = code < m_nextEntry ? m_first[code] : m_first[m_previous];
            m_prefix[m_nextEntry] = static_cast<std::uint16_t>(m_previous);
            m_last[m_nextEntry] = static_cast<std::uint8_t>(first);
            m_first[m_nextEntry] = m_first[m_previous];
            m_length[m_nextEntry] = static_cast<std::uint16_t>(m_length[m_previous] + 1);
            ++m_nextEntry;
            // The writer of the data, one entry ahead of the reader, widens its codes once the next
            // entry it would make no longer fits the width.
            if (m_nextEntry == 1 << m_codeSize && m_codeSize < maxCodeBits)
                ++m_codeSize;
        }
        m_previous = code;
        return spell(code);
    }
}

void LzwDecoder::clearTable()
{
    m_codeSize = m_minimumCodeSize + 1;
    m_nextEntry = m_endCode + 1;
    m_previous = noCode;
}

std::span<const std::uint8_t> LzwDecoder::spell(int code)
{
    const int length = m_length[code];
    for (int at = length - 1; at >= 0; --at) {
        m_spelled[at] = m_last[code];
        code = m_prefix[code];
    }
    return std::span<const std::uint8_t>(m_spelled).first(length);
}

int LzwDecoder::readCode()
{
    while (m_bitCount < m_codeSize) {
        if (!fetchByte())
            return noCode;
    }
    const int code = static_cast<int>(m_bits & ((1u << m_codeSize) - 1));
    m_bits >>= m_codeSize;
    m_bitCount -= m_codeSize;
    return code;
}

bool LzwDecoder::fetchByte()
{
    if (m_leftInBlock == 0) {
        if (m_position >= m_data.size() || m_data[m_position] == 0)
            return false;
        m_leftInBlock = m_data[m_position++];
    }
    if (m_position >= m_data.size())
        return false;
    m_bits |= std::uint32_t{m_data[m_position++]} << m_bitCount;
    m_bitCount += 8;
    --m_leftInBlock;
    return true;
}

} // namespace zelvor
