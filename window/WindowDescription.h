#pragma once

#include "canvas/CanvasEvents.h"
#include "canvas/Picture.h"
#include "canvas/PictureTransforms.h"
#include "canvas/SpriteTemplate.h"
#include "core/Control.h"
#include "core/FatalError.h"

#include <algorithm>
#include <array>
#include <optional>
#include <source_location>
#include <string_view>

namespace zelvor {

// The main window as data: its settings, its controls with their places and sizes, the three sprite
// templates and which event calls which game routine. Nothing here changes while the program runs.
namespace WindowDescription {

inline constexpr std::string_view homeHost = "zelvor.example";
inline constexpr std::string_view title = "Zelvor打方块小游戏-小游戏交流地址zelvor.example";
inline constexpr std::string_view homeAddress = "http://zelvor.example";
inline constexpr std::string_view windowName = "mainWindow";
inline constexpr int clientWidth = 689;
inline constexpr int clientHeight = 514;

enum class Kind { LinkLabel, Label, SpriteTemplate, SpriteCanvas };

struct ControlDescription {
    Control control;
    std::string_view name; // As the window's tree of objects names it.
    Kind kind;
    int left;
    int top;
    int width;
    int height;
    bool visible;
    bool tabStop;
};

// In the order in which they are created.
inline constexpr std::array controls{
    ControlDescription{Control::HomeLink, "homeLink", Kind::LinkLabel, 435, 498, 328, 16, true, false},
    ControlDescription{Control::InstructionsLabel, "instructionsLabel", Kind::Label, 5, 498, 312, 16, true, false},
    ControlDescription{Control::PaddleTemplate, "paddleTemplate", Kind::SpriteTemplate, 300, 457, 78, 16, false, false},
    ControlDescription{Control::BlockTemplate, "blockTemplate", Kind::SpriteTemplate, 80, 88, 98, 16, false, false},
    ControlDescription{Control::BallTemplate, "ballTemplate", Kind::SpriteTemplate, 328, 432, 24, 24, false, false},
    ControlDescription{Control::Canvas, "canvas", Kind::SpriteCanvas, 0, 0, 688, 496, true, true},
};

inline constexpr std::string_view instructionsText = "操作说明：空格键 打出炮弹      ←→方向键移动木版";
inline constexpr std::string_view homeLinkText = "官方网站：zelvor.example";
inline constexpr Rgb labelTextColour{0, 0, 0};
inline constexpr Rgb linkColour{0, 0, 0};
inline constexpr Rgb linkVisitedColour{0, 0, 0};
inline constexpr Rgb linkHoverColour{10, 36, 106};
inline constexpr std::string_view handCursor = ":/assets/hand-cursor.png";
inline constexpr int handCursorHotX = 6;
inline constexpr int handCursorHotY = 1;
inline constexpr std::string_view canvasBackground = ":/assets/background.png";
// Covered everywhere by the tile; it shows only where the tile is missing.
inline constexpr Rgb canvasBackgroundColour{0, 128, 0};

// A sprite template as shipped: the control it belongs to, its picture and sounds named by their
// embedded resource (none where empty), and the settings its sprites receive. A row says only what
// differs from the settings' defaults.
struct TemplateRow {
    Control control;
    std::string_view picture{};
    std::string_view createSound{};
    std::string_view destroySound{};
    std::string_view collidedSound{};
    TemplateSettings settings{};
};

inline const std::array templates{
    TemplateRow{.control = Control::PaddleTemplate,
                .picture = ":/assets/paddle.gif",
                .settings = {.playGif = true, .rotateFollow = true, .collideAllowed = true}},
    TemplateRow{.control = Control::BlockTemplate,
                .picture = ":/assets/block.jpg",
                .destroySound = ":/assets/knock.wav",
                .settings = {.collideAllowed = true}},
    TemplateRow{
        .control = Control::BallTemplate,
        .picture = ":/assets/ball.gif",
        .settings = {.autoGetTransColor = true, .playGif = true, .zoom = 400, .collideAllowed = true, .type = 1}},
};

// The shipped row of a template control.
inline const TemplateRow& templateRow(Control control, std::source_location where = std::source_location::current())
{
    const auto row = std::find_if(templates.begin(), templates.end(),
                                  [control](const TemplateRow& row) { return row.control == control; });
    assume(row != templates.end(), "a sprite template control", where);
    return *row;
}

// Which game routine answers an event of a control, by the routine's name.
struct EventBinding {
    Control source;
    std::size_t event; // eventKind<...> of the event's type.
    std::string_view handler;
};

inline constexpr std::array eventBindings{
    EventBinding{Control::MainWindow, eventKind<WindowCreated>, "onWindowCreated"},
    EventBinding{Control::Canvas, eventKind<CharInput>, "onCanvasCharInput"},
    EventBinding{Control::Canvas, eventKind<SpriteCollision>, "onSpriteCollision"},
    EventBinding{Control::Canvas, eventKind<BoundaryCollision>, "onBoundaryCollision"},
};

// The description of a control of the window; none for the window itself.
inline constexpr const ControlDescription* findControl(Control control)
{
    for (const ControlDescription& description : controls) {
        if (description.control == control)
            return &description;
    }
    return nullptr;
}

// Where a control stands on the window's client area and how large it is, as designed; for the
// window itself, its client area.
inline constexpr Rect designedPlace(Control control)
{
    if (const ControlDescription* description = findControl(control))
        return {description->left, description->top, description->width, description->height};
    return {0, 0, clientWidth, clientHeight};
}

} // namespace WindowDescription

} // namespace zelvor
