/*
 * Routes a picture by its first six bytes: a GIF signature sends it to decodeGif, and all other
 * data, even when shorter than six bytes, to decodeStillPicture.
 */
#include "window/PictureDecoder.h"

#include "window/StillPictureDecoder.h"

#include <algorithm>
#include <string_view>

namespace zelvor {

namespace {

bool hasGifSignature(std::span<const std::uint8_t> data)
{
    const std::string_view text(reinterpret_cast<const char*>(data.data()), std::min<std::size_t>(data.size(), 6));
    return text == "GIF87a" || text == "GIF89a";
}

} // namespace

std::vector<DecodedFrame> decodePicture(std::span<const std::uint8_t> data)
{
    return hasGifSignature(data) ? decodeGif(data) : decodeStillPicture(data);
}

} // namespace zelvor
