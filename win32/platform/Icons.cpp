/*
 * Turns decoded pixels into a system cursor and enlarges pictures. makeCursor goes through
 * makeIconOrCursor, which copies the pixels into a bitmap and has the system join it with a mask.
 * scaledPicture works on pixels alone.
 */
#include "win32/platform/Icons.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace zelvor {

namespace {

UniqueIcon makeIconOrCursor(const DecodedFrame& picture, bool icon, int hotX, int hotY)
{
    if (picture.width <= 0 || picture.height <= 0)
        return {};
    // Icons take straight (not premultiplied) alpha, in top-down rows of blue, green, red and alpha: the
    // layout of the decoded pixels.
    BITMAPV5HEADER header{};
    header.bV5Size = sizeof header;
    header.bV5Width = picture.width;
    // A negative height makes the bitmap top-down, so its first row is the picture's first; a
    // positive one would turn the cursor upside down.
    header.bV5Height = -picture.height;
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00ff0000;
    header.bV5GreenMask = 0x0000ff00;
    header.bV5BlueMask = 0x000000ff;
    header.bV5AlphaMask = 0xff000000;
    void* bits = nullptr;
    const WindowDc screen(nullptr);
    const UniqueBitmap colour(CreateDIBSection(screen.get(), reinterpret_cast<const BITMAPINFO*>(&header),
                                               DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!colour)
        return {};
    // Rows of 32-bit pixels need no padding, so one copy fills the bitmap; argb must not hold more
    // than width times height pixels.
    std::memcpy(bits, picture.argb.data(), picture.argb.size() * sizeof(std::uint32_t));
    // With an alpha channel the mask is not looked at, but must be there.
    const UniqueBitmap mask(CreateBitmap(picture.width, picture.height, 1, 1, nullptr));
    ICONINFO info{};
    info.fIcon = icon ? TRUE : FALSE;
    info.xHotspot = static_cast<DWORD>(hotX);
    info.yHotspot = static_cast<DWORD>(hotY);
    info.hbmMask = mask.get();
    info.hbmColor = colour.get();
    // The system copies both bitmaps, so colour and mask can be freed on return.
    return UniqueIcon(CreateIconIndirect(&info));
}

} // namespace

UniqueIcon makeCursor(const DecodedFrame& picture, int hotX, int hotY)
{
    return makeIconOrCursor(picture, false, hotX, hotY);
}

DecodedFrame scaledPicture(const DecodedFrame& picture, double ratio)
{
    DecodedFrame scaled{static_cast<int>(std::lround(picture.width * ratio)),
                        static_cast<int>(std::lround(picture.height * ratio)),
                        {},
                        picture.delayMs};
    scaled.argb.reserve(static_cast<std::size_t>(scaled.width) * scaled.height);
    for (int y = 0; y < scaled.height; ++y) {
        // At ratio 1.5, three rows become five: row 1 reads 1.5 / 1.5 = 1, while row 4 reads 4.5 /
        // 1.5 = 3, past the end, and is held to 2.
        const int sourceY = std::min(static_cast<int>((y + 0.5) / ratio), picture.height - 1);
        for (int x = 0; x < scaled.width; ++x) {
            const int sourceX = std::min(static_cast<int>((x + 0.5) / ratio), picture.width - 1);
            scaled.argb.push_back(picture.argb[static_cast<std::size_t>(sourceY) * picture.width + sourceX]);
        }
    }
    return scaled;
}

} // namespace zelvor
