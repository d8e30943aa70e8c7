#pragma once

#include "canvas/Picture.h"
#include "canvas/SpriteTemplate.h"

#include <cstdint>

namespace zelvor {

// Sounds as the fake sound output knows them.
namespace TestSound {
inline constexpr Sound knock{101};
inline constexpr Sound created{102};
inline constexpr Sound collided{103};
} // namespace TestSound

// Templates built like the game's three: pictures of the same sizes and transparency, drawn here,
// with the shipped settings.
namespace ShippedPicture {
inline constexpr int paddleWidth = 72;
inline constexpr int paddleHeight = 16;
inline constexpr int blockWidth = 96;
inline constexpr int blockHeight = 16;
inline constexpr int ballSourceSize = 50;
inline constexpr int ballSize = 20;
inline constexpr std::uint32_t white = 0xffffffffu;
} // namespace ShippedPicture

// 72 x 16, all opaque, type 0, RotateFollow and PlayGIF on.
SpriteTemplate paddleTemplate();
// 96 x 16, all opaque, type 0, the knock as its destroy sound.
SpriteTemplate blockTemplate();
// A 50 x 50 disc touching all four sides, pure white outside it, the top-left colour transparent,
// zoom 400, type 1. Inside the disc each pixel's colour tells its place: red 4x, green 4y, blue 0x40.
SpriteTemplate ballTemplate();
// Whether pixel (x, y) of the ball's 50 x 50 picture lies on the disc.
bool onBallDisc(int x, int y);

// A template that shows the picture as it is, with the given settings.
SpriteTemplate templateFromPicture(const Picture& picture, const TemplateSettings& settings);
// Settings with collisions on and the given layer and type.
TemplateSettings collidingSettings(int layer = 0, int type = 0);
// A 2 x 2 opaque square that collides, of the given type.
SpriteTemplate squareTemplate(int type = 0);

} // namespace zelvor
