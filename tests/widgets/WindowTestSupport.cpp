#include "WindowTestSupport.h"

#include "CanvasWidget.h"
#include "MainWindow.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <array>

OpenedAddresses& OpenedAddresses::instance()
{
    static OpenedAddresses addresses;
    return addresses;
}

void LoadedWindow::SetUp()
{
    OpenedAddresses::instance().addresses.clear();
    const std::array handlers{
        NamedHandler{"onWindowCreated",
                     [this](EventArguments) {
                         ++createdCalls;
                         whenCreated(*m_game);
                     }},
        NamedHandler{"onCanvasCharInput",
                     [this](EventArguments arguments) { charInputs.push_back(arguments.empty() ? -1 : arguments[0]); }},
        NamedHandler{"onSpriteCollision", [](EventArguments) {}},
        NamedHandler{"onBoundaryCollision", [](EventArguments) {}},
    };
    m_game = std::make_unique<GameWindow>(testPlatform());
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

void whenABoxOpens(std::function<void(QMessageBox&)> action)
{
    // The box is found by polling: the timer fires inside the box's own nested loop.
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, action = std::move(action)] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        action(*box);
    });
    poll->start();
}
