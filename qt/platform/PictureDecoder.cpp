/*
 * Turns the bytes of a picture into frames of 32-bit pixels with alpha in the top byte. Data that
 * opens with a GIF signature goes to giflib, which pulls it through a read callback; the rest goes
 * to QImage and yields at most one frame. GIF frames are painted in turn on one screen that
 * carries over between them, so each result is a complete picture rather than a patch. A GIF that
 * giflib refuses is not tried again with QImage.
 */
#include "qt/platform/PictureDecoder.h"

#include <QImage>
#include <gif_lib.h>

#include <algorithm>
#include <cstring>

namespace {

// Pictures larger than this are refused rather than allocated.
constexpr int maxSide = 8192;

struct MemoryReader {
    std::span<const std::uint8_t> data;
    // Never passes data.size(), so the subtraction in readFromMemory cannot wrap round.
    std::size_t position = 0;
};

int readFromMemory(GifFileType* gif, GifByteType* buffer, int length)
{
    auto* reader = static_cast<MemoryReader*>(gif->UserData);
    // Near the end this gives a short count: with 10 bytes left and 16 asked for, 10 are copied
    // and returned, which giflib takes as a failed read.
    const std::size_t count =
        std::min<std::size_t>(static_cast<std::size_t>(length), reader->data.size() - reader->position);
    std::memcpy(buffer, reader->data.data() + reader->position, count);
    reader->position += count;
    return static_cast<int>(count);
}

// Leaves the alpha byte zero, so 0x12, 0x34, 0x56 give 0x00123456. The caller must have checked
// the index against ColorCount.
std::uint32_t colourOf(const ColorMapObject* map, int index)
{
    const GifColorType& c = map->Colors[index];
    return (std::uint32_t{c.Red} << 16) | (std::uint32_t{c.Green} << 8) | c.Blue;
}

bool isGif(std::span<const std::uint8_t> data)
{
    return data.size() >= 6 &&
           (std::memcmp(data.data(), "GIF87a", 6) == 0 || std::memcmp(data.data(), "GIF89a", 6) == 0);
}

std::vector<DecodedFrame> decodeWithQImage(std::span<const std::uint8_t> data)
{
    QImage image;
    if (data.empty() || !image.loadFromData(data.data(), static_cast<int>(data.size())) || image.isNull() ||
        image.width() > maxSide || image.height() > maxSide)
        return {};
    // One 32-bit word per pixel, not premultiplied, lets the rows below be copied as they are.
    image = image.convertToFormat(QImage::Format_ARGB32);
    DecodedFrame frame{image.width(), image.height(), {}, 0};
    frame.argb.reserve(static_cast<std::size_t>(frame.width) * frame.height);
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        frame.argb.insert(frame.argb.end(), row, row + image.width());
    }
    return {std::move(frame)};
}

} // namespace

std::vector<DecodedFrame> decodeGif(std::span<const std::uint8_t> data)
{
    MemoryReader reader{data};
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, readFromMemory, &error);
    if (!gif)
        return {};
    const int width = gif->SWidth;
    const int height = gif->SHeight;
    // Tested before the frames are decoded and before the screen is allocated.
    const bool sensibleSize = width > 0 && height > 0 && width <= maxSide && height <= maxSide;
    std::vector<DecodedFrame> frames;
    if (!sensibleSize || DGifSlurp(gif) != GIF_OK || gif->ImageCount < 1) {
        DGifCloseFile(gif, &error);
        return {};
    }

    // Frames are composed on a screen that starts out transparent. Its colour is the first frame's
    // transparent colour, so that a transparent top-left pixel still tells that colour.
    std::vector<std::uint32_t> screen(static_cast<std::size_t>(width) * height, 0);
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
        // These values stand for a frame without a graphics control block.
        GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
        DGifSavedExtensionToGCB(gif, i, &control);
        // One unusable frame discards those already composed; leaving by break still reaches the
        // closing call.
        if (!map || !image.RasterBits) {
            frames.clear();
            break;
        }
        const bool hasTransparency = control.TransparentColor >= 0 && control.TransparentColor < map->ColorCount;
        const std::uint32_t transparentColour = hasTransparency ? colourOf(map, control.TransparentColor) : 0;
        if (i == 0 && hasTransparency)
            std::fill(screen.begin(), screen.end(), transparentColour);

        // Taken before painting, for a frame whose disposal brings back what was there.
        const std::vector<std::uint32_t> before = screen;
        const GifImageDesc& desc = image.ImageDesc;
        for (int y = 0; y < desc.Height; ++y) {
            const int screenY = desc.Top + y;
            if (screenY < 0 || screenY >= height)
                continue;
            for (int x = 0; x < desc.Width; ++x) {
                const int screenX = desc.Left + x;
                if (screenX < 0 || screenX >= width)
                    continue;
                // The raster is indexed by the frame's width, the screen by its own: in a frame 20
                // wide at left 10, top 5, pixel (2, 1) is raster entry 22 and, on a screen 100
                // wide, screen entry 612.
                const int index = image.RasterBits[static_cast<std::size_t>(y) * desc.Width + x];
                // The colour decides, not the index: every entry of the transparent colour is see-through.
                const std::uint32_t colour = index < map->ColorCount ? colourOf(map, index) : 0;
                std::uint32_t& pixel = screen[static_cast<std::size_t>(screenY) * width + screenX];
                if (hasTransparency && colour == transparentColour) {
                    if (i == 0)
                        pixel = colour;
                    continue;
                }
                pixel = 0xff000000u | colour;
            }
        }
        // GIF delays are in hundredths of a second, so 5 becomes 50 milliseconds. The screen is
        // copied before disposal alters it.
        frames.push_back({width, height, screen, control.DelayTime * 10});

        // Disposal prepares the screen for the next frame.
        if (control.DisposalMode == DISPOSE_BACKGROUND) {
            // Only alpha is cleared, within the part of the frame that lies on the screen:
            // 0xff123456 becomes 0x00123456.
            for (int y = std::max(0, desc.Top); y < std::min(height, desc.Top + desc.Height); ++y) {
                for (int x = std::max(0, desc.Left); x < std::min(width, desc.Left + desc.Width); ++x)
                    screen[static_cast<std::size_t>(y) * width + x] &= 0x00ffffffu;
            }
        } else if (control.DisposalMode == DISPOSE_PREVIOUS) {
            screen = before;
        }
    }
    // The images and colour maps belong to gif, so it is closed only after the last use of them.
    DGifCloseFile(gif, &error);
    return frames;
}

std::vector<DecodedFrame> decodePicture(std::span<const std::uint8_t> data)
{
    if (isGif(data))
        return decodeGif(data);
    return decodeWithQImage(data);
}
