#pragma once

#include <cstdint>
#include <vector>

// Writes small GIF files into memory for the decoder tests, so that every fixture is visible in the
// test that uses it. Colours are 0xRRGGBB; a colour map is padded with black to a power of two.
struct GifFrame {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> indices;       // Row by row, width * height palette indices.
    std::vector<std::uint32_t> localColours; // Empty: the frame uses the global colour map.
    int transparentIndex = -1;
    int delayCentiseconds = 0;
    int disposal = 0; // As in the file: 0 unspecified, 1 keep, 2 clear to background, 3 restore previous.
    bool interlaced = false;
    bool withControlBlock = true;
    // When the code table is full the writer starts it afresh with a clear code, as most writers do, or
    // goes on with the full table.
    bool clearWhenFull = true;
};

struct GifPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> globalColours;
    std::vector<GifFrame> frames;
};

std::vector<std::uint8_t> writeGif(const GifPicture& picture);
