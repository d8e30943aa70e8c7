/*
 * Supplies compile-time tables from which the window is built and its events are wired. The tables
 * refer to one another by name: a template's control, and a binding's source other than the window
 * itself, repeat the name of a row in controls, and findControl turns such a name into its row. A
 * name changed in one table must therefore change in the others too. As constants with static
 * storage, they need no set-up call, and views or pointers into them stay valid for the whole run.
 */
#pragma once

#include "Picture.h"
#include "PictureTransforms.h"

#include <array>
#include <optional>
#include <string_view>

// The main window as data: its settings, its controls with their places and sizes, the three sprite
// templates and which event calls which game routine. Nothing here changes while the program runs.
namespace WindowDescription {

// title, homeAddress and homeLinkText each spell this host out again instead of being built from
// it, so a change of host has to be made in all four.
inline constexpr std::string_view homeHost = "zelvor.example";
inline constexpr std::string_view title = "Zelvor打方块小游戏-小游戏交流地址zelvor.example";
inline constexpr std::string_view homeAddress = "http://zelvor.example";
inline constexpr int clientWidth = 689;
// Ends level with the row of labels, which starts at 498 and is 16 high: 498 + 16 = 514. The
// canvas above ends at 496, two pixels short of that row.
inline constexpr int clientHeight = 514;
inline constexpr std::array iconSizes{16, 32, 48, 64, 128};

// A control of kind SpriteTemplate has a second row, in templates, that holds its sprite settings
// under the same name.
enum class Kind { LinkLabel, Label, SpriteTemplate, SpriteCanvas };

// The rows below fill this by position, so the order of the members matters: swapping two of the
// ints would still compile and would move or resize controls.
struct ControlDescription {
    std::string_view name;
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
    ControlDescription{"homeLink", Kind::LinkLabel, 435, 498, 328, 16, true, false},
    ControlDescription{"instructionsLabel", Kind::Label, 5, 498, 312, 16, true, false},
    ControlDescription{"paddleTemplate", Kind::SpriteTemplate, 300, 457, 78, 16, false, false},
    ControlDescription{"blockTemplate", Kind::SpriteTemplate, 80, 88, 98, 16, false, false},
    ControlDescription{"ballTemplate", Kind::SpriteTemplate, 328, 432, 24, 24, false, false},
    ControlDescription{"canvas", Kind::SpriteCanvas, 0, 0, 688, 496, true, true},
};

inline constexpr std::string_view instructionsText = "操作说明：空格键 打出炮弹      ←→方向键移动木版";
inline constexpr std::string_view homeLinkText = "官方网站：zelvor.example";
inline constexpr Rgb labelTextColour{0, 0, 0};
inline constexpr Rgb linkColour{0, 0, 0};
// Equal to linkColour; of the three link colours only the hover colour differs.
inline constexpr Rgb linkVisitedColour{0, 0, 0};
inline constexpr Rgb linkHoverColour{10, 36, 106};
inline constexpr std::string_view handCursor = ":/assets/hand-cursor.png";
// The hot spot is counted from the picture's top left corner: 6 pixels to the right and 1 down.
inline constexpr int handCursorHotX = 6;
inline constexpr int handCursorHotY = 1;
inline constexpr std::string_view canvasBackground = ":/assets/background.png";
// Covered everywhere by the tile; it shows only where the tile is missing.
inline constexpr Rgb canvasBackgroundColour{0, 128, 0};

// A template's font as shipped: a FontDescription whose family can stand in this constant table.
struct FontSetting {
    std::string_view family;
    // The shipped rows all leave font empty, so these defaults count only once a row gives a font
    // and omits a member.
    int pointSize = 0;
    int weight = 400;
    bool italic = false;
};

// A template's settings as shipped; pictures and sounds are named by their embedded resource.
struct TemplateDescription {
    // Must match a name in controls exactly, including case.
    std::string_view control;
    std::string_view picture;
    std::string_view text;
    std::optional<FontSetting> font; // None: the default user-interface font.
    Rgb textColor;
    bool autoGetTransColor;
    // Empty in all three rows; the ball's row is the only one that sets autoGetTransColor.
    std::optional<Rgb> transparentColor;
    bool playGif;
    int gifDelayMs;
    int gifAutoDestroy;
    Rgb trendColor;
    int trendDepth;
    int light;
    int alpha;
    int zoom;
    int layer;
    int angle;
    bool rotateFollow;
    Mirror turnType;
    int existTimeMs;
    std::string_view createSound;
    std::string_view destroySound;
    bool collideAllowed;
    std::string_view collidedSound;
    // 1 for the ball and 0 for both paddle and block, so this value alone does not tell the paddle
    // from a block.
    int type;
};

inline constexpr Rgb white{255, 255, 255};
inline constexpr Rgb black{0, 0, 0};

// Designated initialisers must follow the order in which the members are declared. A member left
// out of a row compiles without an error and becomes zero, false or empty, so a new member needs a
// value in each row.
inline constexpr std::array templates{
    TemplateDescription{.control = "paddleTemplate", .picture = ":/assets/paddle.gif", .text = "", .font = std::nullopt,
                        .textColor = black, .autoGetTransColor = false, .transparentColor = std::nullopt,
                        .playGif = true, .gifDelayMs = 0, .gifAutoDestroy = 0, .trendColor = white, .trendDepth = 0,
                        .light = 0, .alpha = 0, .zoom = 1000, .layer = 0, .angle = 0, .rotateFollow = true,
                        .turnType = Mirror::None, .existTimeMs = 0, .createSound = "", .destroySound = "",
                        .collideAllowed = true, .collidedSound = "", .type = 0},
    TemplateDescription{.control = "blockTemplate", .picture = ":/assets/block.jpg", .text = "", .font = std::nullopt,
                        .textColor = black, .autoGetTransColor = false, .transparentColor = std::nullopt,
                        .playGif = false, .gifDelayMs = 0, .gifAutoDestroy = 0, .trendColor = white, .trendDepth = 0,
                        .light = 0, .alpha = 0, .zoom = 1000, .layer = 0, .angle = 0, .rotateFollow = false,
                        .turnType = Mirror::None, .existTimeMs = 0, .createSound = "",
                        .destroySound = ":/assets/knock.wav", .collideAllowed = true, .collidedSound = "", .type = 0},
    TemplateDescription{.control = "ballTemplate", .picture = ":/assets/ball.gif", .text = "", .font = std::nullopt,
                        .textColor = black, .autoGetTransColor = true, .transparentColor = std::nullopt,
                        .playGif = true, .gifDelayMs = 0, .gifAutoDestroy = 0, .trendColor = white, .trendDepth = 0,
                        .light = 0, .alpha = 0, .zoom = 400, .layer = 0, .angle = 0, .rotateFollow = false,
                        .turnType = Mirror::None, .existTimeMs = 0, .createSound = "", .destroySound = "",
                        .collideAllowed = true, .collidedSound = "", .type = 1},
};

enum class Event { Created, CharInput, SpriteCollision, BoundaryCollision };

struct EventBinding {
    std::string_view source;
    Event event;
    std::string_view handler;
};

// The first source, mainWindow, is not a row of controls, so findControl gives null for it and the
// window has to be matched separately.
inline constexpr std::array eventBindings{
    EventBinding{"mainWindow", Event::Created, "onWindowCreated"},
    EventBinding{"canvas", Event::CharInput, "onCanvasCharInput"},
    EventBinding{"canvas", Event::SpriteCollision, "onSpriteCollision"},
    EventBinding{"canvas", Event::BoundaryCollision, "onBoundaryCollision"},
};

// Compares names in table order and returns the first exact match, or null for an unknown name, so
// callers check before they dereference. "ballTemplate", for instance, gives the fifth row, with
// left 328 and top 432.
inline constexpr const ControlDescription* findControl(std::string_view name)
{
    // Bound by reference because the address is returned: a copy would die with the loop.
    for (const ControlDescription& control : controls) {
        if (control.name == name)
            return &control;
    }
    return nullptr;
}

} // namespace WindowDescription
