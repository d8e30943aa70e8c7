#pragma once

#include "canvas/CanvasEvents.h"
#include "canvas/SpriteTemplate.h"
#include "window/EmbeddedData.h"
#include "window/EventRouter.h"
#include "window/PictureDecoder.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zelvor {

class SpriteCanvas;
class ThreadedSoundPlayer;

// What the window loaders of every desktop do alike: they find the data that the window description names,
// route the window's events to the game's routines, hold every event before a fatal error's box is shown, and
// build the canvas's background and the sprite templates with their pictures and sounds. Each desktop's loader
// makes the window and its controls, and draws a template's text, its own way.
class DescriptionLoader {
public:
    DescriptionLoader(const DescriptionLoader&) = delete;
    DescriptionLoader& operator=(const DescriptionLoader&) = delete;

protected:
    // Shows a fatal error's box.
    using ErrorBox = void (*)(const std::string& caption, const std::string& text);
    // Draws a template's text, in the given font or the user-interface font, as a picture of one frame.
    using TextRenderer = DecodedFrame (*)(std::string_view text, const std::optional<FontDescription>& font,
                                          Rgb colour);

    // Data that the description names, or any of `alsoNeeded`, that is missing is fatal. From here on a fatal
    // error holds every event before `errorBox` shows it.
    DescriptionLoader(DataSource data, ErrorBox errorBox, std::span<const std::string> alsoNeeded = {});
    ~DescriptionLoader();

    // Holds event delivery and binds the game's routines; a routine that the description names and that is
    // missing is fatal.
    void bindHandlers(std::span<const NamedHandler> handlers);
    // Gives the canvas the description's background colour, and its tile when the tile's picture decodes.
    void dressCanvas(SpriteCanvas& canvas) const;
    // Builds the sprite templates: their pictures decoded, or their texts drawn, and their sounds kept by the
    // player.
    void buildTemplates(TextRenderer renderText, ThreadedSoundPlayer& sound);
    // Lets events through again and tells the game that the window has been created.
    void raiseCreated(SpriteCanvas& canvas);
    // The bytes of data that the description names, all found present when the loader was made.
    std::span<const std::uint8_t> dataOf(std::string_view path) const;

    DataSource m_data;
    EventRouter m_router;
    SpriteTemplates m_templates;

private:
    ErrorBox m_errorBox;
};

} // namespace zelvor
