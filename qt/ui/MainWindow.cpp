#include "qt/ui/MainWindow.h"

#include "qt/platform/PrimaryMonitor.h"
#include "qt/platform/QtText.h"
#include "window/WindowDescription.h"
#include "window/WindowPlacement.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

namespace zelvor {

namespace {

// The frame's size is known only once the window manager has framed the window; until then (and at
// most this many times this often) the window is centred again on its real frame.
constexpr int settleCheckCount = 40;
constexpr int settleCheckMs = 5;
constexpr Qt::WindowStates maximisedStates = Qt::WindowMaximized | Qt::WindowFullScreen;

} // namespace

MainWindow::MainWindow()
{
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowTitle(toQString(WindowDescription::title));
    resize(WindowDescription::clientWidth, WindowDescription::clientHeight);
    setObjectName(toQString(WindowDescription::windowName));
    m_settleTimer.setInterval(settleCheckMs);
    connect(&m_settleTimer, &QTimer::timeout, this, &MainWindow::keepCentredWhileFramed);
}

const QScreen* MainWindow::currentScreen() const
{
    return screen() ? screen() : QGuiApplication::primaryScreen();
}

void MainWindow::centreOnScreen()
{
    const QRect monitor = primaryMonitorArea();
    if (monitor.isEmpty())
        return;
    const QSize frame = frameGeometry().size();
    const Rect placed =
        centredFrame({monitor.x(), monitor.y(), monitor.width(), monitor.height()}, frame.width(), frame.height());
    move(placed.left, placed.top);
}

void MainWindow::limitToScreen()
{
    const QScreen* screen = currentScreen();
    if (!screen)
        return;
    // Resizing stays allowed, but only up to the screen's free area: nothing more would show, and
    // every pixel would still cost memory to draw. On a screen smaller than the window the window
    // keeps its own size.
    const QSize client(WindowDescription::clientWidth, WindowDescription::clientHeight);
    setMaximumSize(screen->availableGeometry().size().expandedTo(client));
}

void MainWindow::showCentred()
{
    limitToScreen();
    centreOnScreen();
    show();
    activateWindow();
    raise();
    m_settleChecks = settleCheckCount;
    m_settleTimer.start();
}

void MainWindow::keepCentredWhileFramed()
{
    if (--m_settleChecks <= 0)
        m_settleTimer.stop();
    if (frameGeometry().size() == size() || (windowState() & maximisedStates))
        return; // Not framed yet, or maximised until the undo below has run.
    centreOnScreen();
    m_settleTimer.stop();
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!m_closed) {
        m_closed = true;
        if (m_onClose)
            m_onClose();
    }
    event->accept();
}

void MainWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Some window managers offer maximising whatever the window asks for: undo it at once.
    if (event->type() == QEvent::WindowStateChange && (windowState() & maximisedStates))
        QTimer::singleShot(0, this, [this] { setWindowState(windowState() & ~maximisedStates); });
}

} // namespace zelvor
