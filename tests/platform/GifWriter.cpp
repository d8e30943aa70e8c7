/*
 * Encodes a GifPicture as GIF bytes in memory, with giflib handing its output to a callback that
 * appends to a vector. writeGif keeps the order of the format: screen description and global
 * colours, then for each frame an optional control block, the image description and the rows, and
 * last the trailer. A failed step becomes a std::runtime_error that names it.
 */
#include "tests/platform/GifWriter.h"

#include <gif_lib.h>

#include <array>
#include <stdexcept>

namespace {

// UserData is the vector given to EGifOpen. Returning less than length would tell giflib that the
// write failed.
int writeToVector(GifFileType* gif, const GifByteType* bytes, int length)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    out->insert(out->end(), bytes, bytes + length);
    return length;
}

ColorMapObject* makeColourMap(const std::vector<std::uint32_t>& colours)
{
    // No map means that the frame uses the global colours.
    if (colours.empty())
        return nullptr;
    // GIF colour tables hold a power of two entries, and giflib refuses other sizes: 3 colours
    // become 4, the last one black.
    int size = 2;
    while (size < static_cast<int>(colours.size()))
        size *= 2;
    std::vector<GifColorType> entries(static_cast<std::size_t>(size), GifColorType{0, 0, 0});
    // Colours are 0xRRGGBB; the casts keep the low byte, so 0x123456 gives 0x12, 0x34, 0x56.
    for (std::size_t i = 0; i < colours.size(); ++i)
        entries[i] = {static_cast<GifByteType>(colours[i] >> 16), static_cast<GifByteType>(colours[i] >> 8),
                      static_cast<GifByteType>(colours[i])};
    return GifMakeMapObject(size, entries.data());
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
    // Pairs of first row and step. A height of 6 gives 0, 4, 2, 1, 3, 5; passes that start below
    // the picture add nothing.
    constexpr std::array<std::array<int, 2>, 4> passes{{{0, 8}, {4, 8}, {2, 4}, {1, 2}}};
    for (const auto& [start, step] : passes) {
        for (int y = start; y < height; y += step)
            order.push_back(y);
    }
    return order;
}

void check(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(what);
}

} // namespace

std::vector<std::uint8_t> writeGif(const GifPicture& picture)
{
    std::vector<std::uint8_t> out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, writeToVector, &error);
    check(gif != nullptr, "EGifOpen");
    // Control blocks belong to GIF89a. The version goes out with the screen description, so it is
    // set before that.
    EGifSetGifVersion(gif, true);

    ColorMapObject* global = makeColourMap(picture.globalColours);
    // giflib copies the map, so ours is freed at once, and before check can throw.
    const bool screenOk = EGifPutScreenDesc(gif, picture.width, picture.height, 8, 0, global) == GIF_OK;
    GifFreeMapObject(global);
    check(screenOk, "EGifPutScreenDesc");

    for (const GifFrame& frame : picture.frames) {
        // Without this, the row pointers below could run past the end of the indices.
        check(frame.indices.size() == static_cast<std::size_t>(frame.width) * frame.height, "frame size");
        if (frame.withControlBlock) {
            const GraphicsControlBlock control{frame.disposal, false, frame.delayCentiseconds, frame.transparentIndex};
            GifByteType extension[4];
            const std::size_t length = EGifGCBToExtension(&control, extension);
            check(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) == GIF_OK,
                  "EGifPutExtension");
        }
        ColorMapObject* local = makeColourMap(frame.localColours);
        const bool descOk =
            EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height, frame.interlaced, local) == GIF_OK;
        GifFreeMapObject(local);
        check(descOk, "EGifPutImageDesc");
        for (int y : rowOrder(frame.height, frame.interlaced)) {
            auto* row = const_cast<GifPixelType*>(frame.indices.data() + static_cast<std::size_t>(y) * frame.width);
            check(EGifPutLine(gif, row, frame.width) == GIF_OK, "EGifPutLine");
        }
    }
    // Closing writes the trailer, so out is complete only after it.
    check(EGifCloseFile(gif, &error) == GIF_OK, "EGifCloseFile");
    return out;
}
