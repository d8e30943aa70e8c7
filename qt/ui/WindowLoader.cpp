#include "qt/ui/WindowLoader.h"

#include "core/FatalError.h"
#include "qt/platform/DestroyedWindowWatch.h"
#include "qt/platform/FatalErrorBox.h"
#include "qt/platform/Platform.h"
#include "qt/platform/QtText.h"
#include "qt/platform/TextRendering.h"
#include "qt/platform/WebAddress.h"
#include "qt/ui/Accessibility.h"
#include "qt/ui/CanvasWidget.h"
#include "qt/ui/LinkLabel.h"
#include "qt/ui/MainWindow.h"
#include "qt/ui/UnclippedLabel.h"
#include "window/EmbeddedData.h"
#include "window/PictureDecoder.h"
#include "window/WindowDescription.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QTimer>

#include <string>
#include <vector>

namespace zelvor {

namespace {

using namespace WindowDescription;

// The sizes of the window's icon, as the build lists them.
constexpr std::array iconSizes{ZELVOR_WINDOW_ICON_SIZES};

QColor toColour(Rgb colour)
{
    return {colour.red, colour.green, colour.blue};
}

// The picture exactly as shipped. A pixmap converted to the screen's premultiplied format would
// come back from the window's icon with colours a unit off wherever a pixel is partly transparent,
// by how much depending on which of the toolkit's conversion routines this processor runs.
QPixmap pixmapOf(std::span<const std::uint8_t> data)
{
    return QPixmap::fromImage(QImage::fromData(data.data(), static_cast<int>(data.size())), Qt::NoFormatConversion);
}

QString iconPath(int size)
{
    return QStringLiteral(":/assets/icon-%1.png").arg(size);
}

// The icon's pictures, which the loader needs besides what the description names.
std::vector<std::string> iconPaths()
{
    std::vector<std::string> paths;
    for (int size : iconSizes)
        paths.push_back(iconPath(size).toStdString());
    return paths;
}

} // namespace

WindowLoader::WindowLoader(Platform& platform, DataSource data)
    : DescriptionLoader(std::move(data), showFatalErrorBox, iconPaths())
    , m_platform(platform)
{
}

WindowLoader::~WindowLoader() = default;

void WindowLoader::load(std::span<const NamedHandler> handlers)
{
    bindHandlers(handlers);
    createControls();
    buildTemplates(renderText, m_platform.sound());
    raiseCreated(m_canvas->canvas());
    if (!isOpen())
        return;
    m_canvas->setFocus(Qt::ActiveWindowFocusReason);
    m_window->showCentred();
    // What the first picture does not need waits until the window is on the screen and painted: the
    // icon and the link's hand cursor. The sound device, with the sound library and its mixing
    // thread, waits for the player's first key, so that a game waiting for its first space costs
    // nothing; it opens on a thread of its own, so that space never waits for it, whatever the sound
    // server does. Knocks asked for before it is open are not heard.
    m_canvas->setOnFirstPaint([this] { dressWindow(); });
    m_canvas->setOnFirstKey([this] { m_platform.sound().startOpening(); });
}

void WindowLoader::dressWindow()
{
    QIcon icon;
    for (int size : iconSizes)
        icon.addPixmap(pixmapOf(dataOf(iconPath(size).toStdString())));
    // The program's icon, so that the message boxes, which belong to no window, show it as well.
    QApplication::setWindowIcon(icon);
    m_link->setCursor(QCursor(pixmapOf(dataOf(handCursor)), handCursorHotX, handCursorHotY));
}

bool WindowLoader::isOpen() const
{
    return m_window && !m_window->isClosed();
}

void WindowLoader::close()
{
    if (m_window)
        m_window->close();
    // A box open over the window ends too; the game's routine that opened it then returns into a
    // canvas that raises no more events.
    QApplication::closeAllWindows();
}

void WindowLoader::createControls()
{
    installAccessibleRoles();
    m_window = std::make_unique<MainWindow>();
    MainWindow* window = m_window.get();
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, QApplication::palette().color(QPalette::Button));
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    window->setOnClose([this] {
        // Once the window is gone no event reaches the game and nothing moves any more.
        m_router.hold();
        m_canvas->canvas().shutDown();
    });
    m_destroyedWatch = std::make_unique<DestroyedWindowWatch>(*window, [this] { close(); });

    for (const ControlDescription& description : controls) {
        QWidget* widget = nullptr;
        switch (description.kind) {
        case Kind::LinkLabel: {
            m_link = new LinkLabel(
                toQString(homeLinkText), toQString(homeAddress),
                [](const QString& address, std::function<void(bool)> done) {
                    openWebAddress(address.toStdString(), std::move(done));
                },
                window);
            m_link->setColours(toColour(linkColour), toColour(linkVisitedColour), toColour(linkHoverColour));
            widget = m_link;
            break;
        }
        case Kind::Label: {
            m_label = new UnclippedLabel(toQString(instructionsText), window);
            m_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            m_label->setFocusPolicy(Qt::NoFocus);
            QPalette labelPalette = m_label->palette();
            labelPalette.setColor(QPalette::WindowText, toColour(labelTextColour));
            m_label->setPalette(labelPalette);
            widget = m_label;
            break;
        }
        case Kind::SpriteTemplate:
            widget = new QWidget(window);
            widget->setFocusPolicy(Qt::NoFocus);
            break;
        case Kind::SpriteCanvas: {
            m_canvas = new CanvasWidget(m_platform.clock(), m_platform.keys(), m_platform.sound(), m_router, window);
            dressCanvas(m_canvas->canvas());
            widget = m_canvas;
            break;
        }
        }
        widget->setObjectName(toQString(description.name));
        const QRect box(description.left, description.top, description.width, description.height);
        if (widget == m_label)
            m_label->setBox(box);
        else
            widget->setGeometry(box);
        widget->setVisible(description.visible);
    }
}

} // namespace zelvor
