/*
 * Builds sprite templates in memory, so that a test needs no picture file. The templates with the
 * shipped settings draw a DecodedFrame pixel by pixel and pass it, with those settings, through
 * prepareTemplateFrames, while templateFromPicture wraps a finished picture directly. Either way
 * the frames end up behind a shared pointer to a constant vector.
 */
#include "tests/support/TestTemplates.h"
#include "tests/support/TestPictures.h"

#include "window/WindowDescription.h"

#include <memory>
#include <vector>

namespace zelvor {

namespace {

SpriteTemplate templateFromDecoded(const DecodedFrame& frame, const TemplateSettings& settings)
{
    SpriteTemplate result;
    result.settings = settings;
    const DecodedFrame frames[] = {frame};
    result.frames = std::make_shared<const std::vector<PictureFrame>>(prepareTemplateFrames(frames, settings));
    return result;
}

DecodedFrame filled(int width, int height, std::uint32_t face, std::uint32_t border)
{
    DecodedFrame frame{width, height, {}, 0};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool edge = x == 0 || y == 0 || x == width - 1 || y == height - 1;
            frame.argb.push_back(edge ? border : face);
        }
    }
    return frame;
}

} // namespace

TemplateSettings collidingSettings(int layer, int type)
{
    TemplateSettings settings;
    settings.collideAllowed = true;
    settings.layer = layer;
    settings.type = type;
    return settings;
}

SpriteTemplate squareTemplate(int type)
{
    return templateFromPicture(pictureFromRows({"##", "##"}), collidingSettings(0, type));
}

SpriteTemplate paddleTemplate()
{
    return templateFromDecoded(
        filled(ShippedPicture::paddleWidth, ShippedPicture::paddleHeight, 0xffff5757u, 0xffb10000u),
        WindowDescription::templateRow(Control::PaddleTemplate).settings);
}

SpriteTemplate blockTemplate()
{
    SpriteTemplate block =
        templateFromDecoded(filled(ShippedPicture::blockWidth, ShippedPicture::blockHeight, 0xff6d98d0u, 0xff05145fu),
                            WindowDescription::templateRow(Control::BlockTemplate).settings);
    block.destroySound = TestSound::knock;
    return block;
}

bool onBallDisc(int x, int y)
{
    const double radius = ShippedPicture::ballSourceSize / 2.0;
    // Measures from the pixel's centre, with a radius of 25. Pixel (0, 24) gives 24.5² + 0.5² =
    // 600.5, within 625, so the disc reaches the left side; the corner (0, 0) gives 1200.5 and
    // stays outside.
    const double dx = x + 0.5 - radius;
    const double dy = y + 0.5 - radius;
    return dx * dx + dy * dy <= radius * radius;
}

SpriteTemplate ballTemplate()
{
    constexpr int size = ShippedPicture::ballSourceSize;
    DecodedFrame frame{size, size, {}, 0};
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // The largest coordinate is 49, and 4 * 49 = 196 fits in a byte, so neither channel
            // spills into the next. Pixel (10, 20) becomes 0xff285040. With blue fixed at 0x40, no
            // pixel of the disc can equal the white around it.
            const std::uint32_t inside = 0xff000040u | (std::uint32_t(4 * x) << 16) | (std::uint32_t(4 * y) << 8);
            frame.argb.push_back(onBallDisc(x, y) ? inside : ShippedPicture::white);
        }
    }
    return templateFromDecoded(frame, WindowDescription::templateRow(Control::BallTemplate).settings);
}

SpriteTemplate templateFromPicture(const Picture& picture, const TemplateSettings& settings)
{
    SpriteTemplate result;
    result.settings = settings;
    // The picture skips prepareTemplateFrames, so its pixels stay as given whatever the settings
    // say.
    result.frames = std::make_shared<const std::vector<PictureFrame>>(std::vector<PictureFrame>{{picture, 0}});
    return result;
}

} // namespace zelvor
