/*
 * Checks at construction that the data the description names is there, so later steps can fetch
 * bytes without handling absence. A derived loader then binds the game's routines, dresses the
 * canvas and builds the templates while the router holds events. Raising Created comes last,
 * because it hands the game the canvas and the templates together and lets events flow.
 */
#include "window/DescriptionLoader.h"

#include "canvas/SpriteCanvas.h"
#include "core/FatalError.h"
#include "window/ThreadedSoundPlayer.h"
#include "window/WindowDescription.h"

#include <memory>
#include <utility>
#include <vector>

namespace zelvor {

using namespace WindowDescription;

namespace {

// Whether every piece of data that the description names is there, and each of `alsoNeeded`.
bool descriptionDataPresent(const DataSource& data, std::span<const std::string> alsoNeeded)
{
    // An empty path names nothing and so counts as present; data that is found but has no bytes
    // also passes.
    const auto present = [&data](std::string_view path) { return path.empty() || data(path).has_value(); };
    for (const TemplateRow& row : templates) {
        if (!present(row.picture) || !present(row.createSound) || !present(row.destroySound) ||
            !present(row.collidedSound))
            return false;
    }
    for (const std::string& path : alsoNeeded) {
        if (!present(path))
            return false;
    }
    return present(canvasBackground) && present(handCursor);
}

} // namespace

DescriptionLoader::DescriptionLoader(DataSource data, ErrorBox errorBox, std::span<const std::string> alsoNeeded)
    : m_data(std::move(data))
    , m_errorBox(errorBox)
{
    // The parameter has been moved from, so the check reads the member.
    if (!descriptionDataPresent(m_data, alsoNeeded))
        fatalRuntimeError(FatalMessage::unreadableWindowData);
    // The reporter captures this object and must not outlive it, so the destructor puts the plain
    // box in its place.
    setFatalErrorReporter([this](const std::string& caption, const std::string& text) {
        m_router.hold();
        m_errorBox(caption, text);
    });
}

DescriptionLoader::~DescriptionLoader()
{
    setFatalErrorReporter(m_errorBox);
}

void DescriptionLoader::bindHandlers(std::span<const NamedHandler> handlers)
{
    // Binding rebuilds the routes, and events stay held afterwards until raiseCreated.
    m_router.hold();
    if (!m_router.bind(handlers))
        fatalRuntimeError(FatalMessage::startupWindowFailed);
}

void DescriptionLoader::dressCanvas(SpriteCanvas& canvas) const
{
    canvas.setBackgroundColour(canvasBackgroundColour);
    const std::vector<DecodedFrame> tile = decodePicture(dataOf(canvasBackground));
    // Only the first frame serves as the tile; with none decoded, the canvas gets just the colour.
    if (!tile.empty())
        canvas.setBackgroundTile(Picture::fromStraightArgb(tile.front().width, tile.front().height, tile.front().argb));
}

void DescriptionLoader::buildTemplates(TextRenderer renderText, ThreadedSoundPlayer& sound)
{
    const auto soundOf = [&](std::string_view path) { return path.empty() ? Sound{} : sound.prepare(dataOf(path)); };
    for (const TemplateRow& row : templates) {
        const TemplateSettings& settings = row.settings;
        // A non-empty text wins over the picture and gives exactly one frame.
        const std::vector<DecodedFrame> decoded =
            settings.text.empty() ? decodePicture(dataOf(row.picture))
                                  : std::vector{renderText(settings.text, settings.font, settings.textColor)};
        SpriteTemplate spriteTemplate;
        spriteTemplate.settings = settings;
        spriteTemplate.frames =
            std::make_shared<const std::vector<PictureFrame>>(prepareTemplateFrames(decoded, settings));
        spriteTemplate.createSound = soundOf(row.createSound);
        spriteTemplate.destroySound = soundOf(row.destroySound);
        spriteTemplate.collidedSound = soundOf(row.collidedSound);
        m_templates.emplace(row.control, std::move(spriteTemplate));
    }
}

void DescriptionLoader::raiseCreated(SpriteCanvas& canvas)
{
    // Resuming must come first, since the router drops an event raised while held.
    m_router.resume();
    m_router.raise(Control::MainWindow, WindowCreated{canvas, m_templates});
}

std::span<const std::uint8_t> DescriptionLoader::dataOf(std::string_view path) const
{
    return m_data(path).value_or(std::span<const std::uint8_t>{});
}

} // namespace zelvor
