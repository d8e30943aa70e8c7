/*
 * Builds the game's window from the constant tables of the window description and hands out its
 * controls, canvas and sprite templates by name. Construction checks that the embedded data is
 * there; load() then resolves the event handlers, creates the widgets, prepares the templates and
 * raises the Created event. The router holds events until that point, and holds them again once
 * the window closes or a fatal error is reported. Icon, link cursor and sound device are put off
 * until the first paint or the first key.
 */
#include "GameWindow.h"

#include "Accessibility.h"
#include "CanvasWidget.h"
#include "Desktop.h"
#include "EmbeddedData.h"
#include "FatalError.h"
#include "LinkLabel.h"
#include "MainWindow.h"
#include "Platform.h"
#include "PictureDecoder.h"
#include "UnclippedLabel.h"
#include "WindowDescription.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QTimer>

namespace {

using namespace WindowDescription;

QString fromView(std::string_view text)
{
    // A view need not end in a zero byte, so its length goes along with the pointer.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QColor toColour(Rgb colour)
{
    return {colour.red, colour.green, colour.blue};
}

QPixmap embeddedPixmap(std::string_view path)
{
    const std::span<const std::uint8_t> data = embeddedData(path);
    QPixmap pixmap;
    // Qt detects the image format from the bytes; data it can't decode leaves the pixmap null.
    pixmap.loadFromData(data.data(), static_cast<uint>(data.size()));
    return pixmap;
}

QString iconPath(int size)
{
    // Size 32, for example, gives ":/assets/icon-32.png".
    return QStringLiteral(":/assets/icon-%1.png").arg(size);
}

std::optional<FontDescription> fontOf(const TemplateDescription& description)
{
    if (!description.font)
        return std::nullopt;
    const FontSetting& font = *description.font;
    return FontDescription{std::string(font.family), font.pointSize, font.weight, font.italic};
}

TemplateSettings settingsOf(const TemplateDescription& description)
{
    // Designated initialisers must stand in the order in which TemplateSettings declares its
    // members, so a new setting has to be inserted at its matching place.
    return {.text = std::string(description.text),
            .font = fontOf(description),
            .textColor = description.textColor,
            .autoGetTransColor = description.autoGetTransColor,
            .transparentColor = description.transparentColor,
            .playGif = description.playGif,
            .gifDelayMs = description.gifDelayMs,
            .gifAutoDestroy = description.gifAutoDestroy,
            .trendColor = description.trendColor,
            .trendDepth = description.trendDepth,
            .light = description.light,
            .alpha = description.alpha,
            .zoom = description.zoom,
            .layer = description.layer,
            .angle = description.angle,
            .rotateFollow = description.rotateFollow,
            .turnType = description.turnType,
            .existTimeMs = description.existTimeMs,
            .collideAllowed = description.collideAllowed,
            .type = description.type};
}

// Every piece of embedded data that the description names.
bool descriptionDataPresent()
{
    // An empty path means that the description names no data, which counts as present. Only a path
    // that is given but can't be found fails the check.
    const auto present = [](std::string_view path) { return path.empty() || hasEmbeddedData(path); };
    for (const TemplateDescription& description : templates) {
        if (!present(description.picture) || !present(description.createSound) ||
            !present(description.destroySound) || !present(description.collidedSound))
            return false;
    }
    for (int size : iconSizes) {
        if (!hasEmbeddedData(iconPath(size).toStdString()))
            return false;
    }
    return present(canvasBackground) && present(handCursor);
}

} // namespace

GameWindow::GameWindow(Platform& platform)
    : m_platform(platform)
{
    if (!descriptionDataPresent())
        fatalRuntimeError(FatalMessage::unreadableWindowData);
    // A fatal error from here on holds every event before its box is shown.
    setFatalErrorReporter([this](const std::string& caption, const std::string& text) {
        m_router.hold();
        showFatalErrorBox(caption, text);
    });
}

GameWindow::~GameWindow()
{
    // The reporter set by the constructor captures this object, so it has to be replaced before
    // the router it holds is destroyed.
    setFatalErrorReporter(showFatalErrorBox);
}

void GameWindow::load(std::span<const NamedHandler> handlers)
{
    // Holding first keeps events that occur during the setup from reaching game routines while
    // controls and templates are still incomplete.
    m_router.hold();
    if (!m_router.bind(handlers))
        fatalRuntimeError(FatalMessage::startupWindowFailed);
    createControls();
    prepareTemplates();
    m_router.resume();
    // The bound routine runs inside this call, before the window is shown, and finds every control
    // and template ready. It may also close the window, in which case the focus, the showing and
    // the deferred work below are skipped.
    m_router.raise("mainWindow", Event::Created, {});
    if (!isOpen())
        return;
    m_canvas->setFocus(Qt::ActiveWindowFocusReason);
    m_window->showCentred();
    // What the first picture does not need waits until the window is on the screen and painted: the
    // icon and the link's hand cursor. The sound device, with the sound library and its mixing
    // thread, waits for the player's first key: a game waiting for its first space costs nothing.
    m_canvas->setOnFirstPaint([this] { dressWindow(); });
    m_canvas->setOnFirstKey([this] { m_platform.sound().openDevice(); });
}

void GameWindow::dressWindow()
{
    QIcon icon;
    // All sizes go into one icon, from which Qt picks the best fit for each place that shows it.
    for (int size : iconSizes)
        icon.addPixmap(embeddedPixmap(iconPath(size).toStdString()));
    m_window->setWindowIcon(icon);
    m_link->setCursor(QCursor(embeddedPixmap(handCursor), handCursorHotX, handCursorHotY));
}

// False before load() has created the window as well as after it was closed.
bool GameWindow::isOpen() const
{
    return m_window && !m_window->isClosed();
}

void GameWindow::close()
{
    if (m_window)
        m_window->close();
    // A box open over the window ends too; the game's routine that opened it then returns into a
    // canvas that raises no more events.
    QApplication::closeAllWindows();
}

void GameWindow::createControls()
{
    // Installed before the first widget exists, so that no accessibility query can come ahead of
    // the factory.
    installAccessibleRoles();
    m_window = std::make_unique<MainWindow>();
    MainWindow* window = m_window.get();
    QPalette palette = window->palette();
    // The window's background takes the application's button colour; it is painted because
    // automatic filling is switched on below.
    palette.setColor(QPalette::Window, QApplication::palette().color(QPalette::Button));
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    // The callback reads m_canvas when it runs, not here, so it can be set although the canvas is
    // created only in the loop below.
    window->setOnClose([this] {
        // Once the window is gone no event reaches the game and nothing moves any more.
        m_router.hold();
        m_canvas->canvas().shutDown();
    });

    // Each widget is given the window as its parent, and Qt deletes children with their parent.
    // The raw pointers kept here and in m_controls therefore own nothing and are valid only as
    // long as the window. The order of the table also matters: among overlapping siblings, Qt puts
    // the one created later on top.
    for (const ControlDescription& description : controls) {
        QWidget* widget = nullptr;
        switch (description.kind) {
        case Kind::LinkLabel: {
            m_link = new LinkLabel(fromView(homeLinkText), fromView(homeAddress),
                                   [](const QString& address, std::function<void(bool)> done) {
                                       openWebAddress(address.toStdString(), std::move(done));
                                   },
                                   window);
            m_link->setColours(toColour(linkColour), toColour(linkVisitedColour), toColour(linkHoverColour));
            widget = m_link;
            break;
        }
        case Kind::Label: {
            m_label = new UnclippedLabel(fromView(instructionsText), window);
            m_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            m_label->setFocusPolicy(Qt::NoFocus);
            QPalette labelPalette = m_label->palette();
            labelPalette.setColor(QPalette::WindowText, toColour(labelTextColour));
            m_label->setPalette(labelPalette);
            widget = m_label;
            break;
        }
        // A bare widget holds the template's name and rectangle for lookups; its frames, settings
        // and sounds come from prepareTemplates().
        case Kind::SpriteTemplate:
            widget = new QWidget(window);
            widget->setFocusPolicy(Qt::NoFocus);
            break;
        case Kind::SpriteCanvas: {
            m_canvas = new CanvasWidget(m_platform.clock(), m_platform.keys(), m_platform.sound(), m_router, window);
            m_canvas->canvas().setBackgroundColour(canvasBackgroundColour);
            const std::vector<DecodedFrame> tile = decodePicture(embeddedData(canvasBackground));
            // Only the first decoded frame serves as the tile. If decoding yields none, the canvas
            // keeps the plain background colour set above.
            if (!tile.empty())
                m_canvas->canvas().setBackgroundTile(
                    Picture::fromStraightArgb(tile.front().width, tile.front().height, tile.front().argb));
            widget = m_canvas;
            break;
        }
        }
        widget->setObjectName(fromView(description.name));
        const QRect box(description.left, description.top, description.width, description.height);
        // The label keeps its box apart from its widget geometry, so it is placed through setBox()
        // and read back through box() in controlRect().
        if (widget == m_label)
            m_label->setBox(box);
        else
            widget->setGeometry(box);
        widget->setVisible(description.visible);
        m_controls.emplace(std::string(description.name), widget);
    }
}

void GameWindow::prepareTemplates()
{
    SoundPlayer& sound = m_platform.sound();
    // An empty path yields a default Sound without asking the player to prepare anything.
    const auto soundOf = [&sound](std::string_view path) { return path.empty() ? Sound{} : sound.prepare(embeddedData(path)); };
    for (const TemplateDescription& description : templates) {
        SpriteTemplate spriteTemplate;
        // The settings come first because both the text rendering and the frame preparation below
        // read them.
        spriteTemplate.settings = settingsOf(description);
        // A template with text gets a single rendered frame and its picture is ignored; without
        // text, the picture supplies as many frames as it decodes to.
        const std::vector<DecodedFrame> decoded =
            description.text.empty()
                ? decodePicture(embeddedData(description.picture))
                : std::vector{renderText(description.text, spriteTemplate.settings.font, description.textColor)};
        // The frames are shared and constant, so copying a template copies a pointer and not the
        // pictures.
        spriteTemplate.frames = std::make_shared<const std::vector<PictureFrame>>(
            prepareTemplateFrames(decoded, spriteTemplate.settings));
        spriteTemplate.createSound = soundOf(description.createSound);
        spriteTemplate.destroySound = soundOf(description.destroySound);
        spriteTemplate.collidedSound = soundOf(description.collidedSound);
        m_templates.emplace(std::string(description.control), std::move(spriteTemplate));
    }
}

QWidget* GameWindow::control(std::string_view name) const
{
    const auto found = m_controls.find(name);
    return found == m_controls.end() ? nullptr : found->second;
}

// Before the widget exists, the rectangle comes from the description, so positions can be asked
// for ahead of load(). A name known to neither gives an empty rectangle, from which the four
// accessors below each return 0.
QRect GameWindow::controlRect(std::string_view name) const
{
    if (const QWidget* widget = control(name))
        return widget == m_label ? m_label->box() : widget->geometry();
    const ControlDescription* description = findControl(name);
    return description ? QRect(description->left, description->top, description->width, description->height) : QRect();
}

int GameWindow::controlLeft(std::string_view name) const
{
    return controlRect(name).x();
}

int GameWindow::controlTop(std::string_view name) const
{
    return controlRect(name).y();
}

int GameWindow::controlWidth(std::string_view name) const
{
    return controlRect(name).width();
}

int GameWindow::controlHeight(std::string_view name) const
{
    return controlRect(name).height();
}

// Callable only after load() has created the canvas, since the pointer is dereferenced without a
// check.
SpriteCanvas& GameWindow::canvas()
{
    return m_canvas->canvas();
}

const SpriteTemplate& GameWindow::spriteTemplate(std::string_view control) const
{
    // Static, so that the reference returned for an unknown name stays valid after the call; such
    // a caller sees a default template.
    static const SpriteTemplate none;
    const auto found = m_templates.find(control);
    return found == m_templates.end() ? none : found->second;
}
