/*
 * Gives the window tests a loaded game window, a log of opened addresses and a way to answer modal
 * boxes. The fake opener is a shell script that appends its argument to a log file, and
 * OpenedAddresses reads, clears and polls that file. LoadedWindow clears the log and loads a fresh
 * window before each test, then closes it afterwards. whenABoxOpens() works from a timer, because
 * the code that opens a box is blocked until the box closes.
 */
#include "tests/widgets/WindowTestSupport.h"

#include "qt/platform/QtText.h"
#include "qt/ui/CanvasWidget.h"
#include "qt/ui/MainWindow.h"
#include "qt/ui/UnclippedLabel.h"
#include "window/WindowDescription.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <array>

namespace zelvor {

namespace {

QString openedLog()
{
    // Created on first use and shared by script and log; the folder is deleted when the program
    // exits.
    static const QTemporaryDir folder;
    return folder.filePath(QStringLiteral("opened"));
}

} // namespace

void OpenedAddresses::installFakeOpener()
{
    const QString script = QFileInfo(openedLog()).dir().filePath(QStringLiteral("xdg-open"));
    QFile file(script);
    file.open(QIODevice::WriteOnly);
    // arg() replaces only %1, so the shell's %s survives. Appending keeps the addresses of earlier
    // presses.
    file.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1'\n").arg(openedLog()).toUtf8());
    // Closed before anything runs it: the content must be on disk, and Linux refuses to execute a
    // file still open for writing.
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("PATH", (QFileInfo(script).path() + u':' + qEnvironmentVariable("PATH")).toUtf8());
}

QStringList OpenedAddresses::all()
{
    QFile file(openedLog());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Each line ends in a newline, so splitting leaves an empty last piece that must not count as
    // an address.
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

void OpenedAddresses::forget()
{
    QFile::remove(openedLog());
}

bool OpenedAddresses::waitFor(qsizetype count)
{
    return QTest::qWaitFor([count] { return all().size() >= count; });
}

void LoadedWindow::SetUp()
{
    OpenedAddresses::forget();
    const std::array handlers{
        NamedHandler{"onWindowCreated", Handler<WindowCreated>([this](const WindowCreated& created) {
                         ++createdCalls;
                         whenCreated(created);
                     })},
        NamedHandler{"onCanvasCharInput",
                     Handler<CharInput>([this](const CharInput& input) { charInputs.push_back(input.charCode); })},
        NamedHandler{"onSpriteCollision", Handler<SpriteCollision>([](const SpriteCollision&) {})},
        NamedHandler{"onBoundaryCollision", Handler<BoundaryCollision>([](const BoundaryCollision&) {})},
    };
    // Stored before load(), so that game() already works if whenCreated() is called from within
    // it.
    m_game = std::make_unique<WindowLoader>(testPlatform());
    m_game->load(handlers);
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_game->window()));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_game->window()));
}

void LoadedWindow::TearDown()
{
    if (m_game && m_game->isOpen())
        m_game->window()->close();
    m_game.reset();
    QTest::qWait(1);
}

QWidget* LoadedWindow::canvasWidget() const
{
    return m_game->canvasWidget();
}

QWindow* LoadedWindow::windowHandle() const
{
    return m_game->window()->windowHandle();
}

QRect LoadedWindow::placeOf(Control control) const
{
    const WindowDescription::ControlDescription* description = WindowDescription::findControl(control);
    if (!description)
        return {};
    const auto* widget = m_game->window()->findChild<QWidget*>(toQString(description->name));
    // The cast gives null for a null widget as well, so a control that was not found falls through
    // to the empty rectangle.
    if (const auto* label = dynamic_cast<const UnclippedLabel*>(widget))
        return label->box();
    return widget ? widget->geometry() : QRect();
}

void whenABoxOpens(std::function<void(QMessageBox&)> action)
{
    // The box is found by polling: the timer fires inside the box's own nested loop.
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, action = std::move(action)] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        // Stopped before the action runs, since an action may spin the event loop itself and would
        // otherwise be started again.
        poll->stop();
        poll->deleteLater();
        action(*box);
    });
    poll->start();
}

} // namespace zelvor
