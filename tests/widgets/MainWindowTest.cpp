#include "MainWindow.h"

#include "CanvasWidget.h"
#include "WindowTestSupport.h"

#include <QScreen>
#include <QTest>

namespace {

using MainWindowFrame = LoadedWindow;

TEST_F(MainWindowFrame, opensCentredWithItsClientAreaAndNoMaximiseButton)
{
    MainWindow* window = game().window();
    EXPECT_EQ(window->size(), QSize(689, 514));
    const QRect available = window->screen()->availableGeometry();
    // The frame is known only once the window is on the screen; the window centres itself on it then.
    const auto centred = [&] {
        const QRect frame = window->frameGeometry();
        return frame.left() == available.left() + (available.width() - frame.width()) / 2 &&
               frame.top() == available.top() + (available.height() - frame.height()) / 2;
    };
    EXPECT_TRUE(QTest::qWaitFor(centred)) << window->frameGeometry().x() << ", " << window->frameGeometry().y();

    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowSystemMenuHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowStaysOnTopHint));
}

TEST_F(MainWindowFrame, undoesAMaximiseAndNeverMovesItsControls)
{
    MainWindow* window = game().window();
    window->setWindowState(Qt::WindowMaximized);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isMaximized(); }));

    // A resize by the user leaves everything inside where it was.
    window->resize(400, 300);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->size() == QSize(400, 300); }));
    EXPECT_EQ(canvasWidget()->geometry(), QRect(0, 0, 688, 496));
    EXPECT_EQ(game().controlLeft(Control::HomeLink), 435);
    EXPECT_EQ(game().controlTop(Control::HomeLink), 498);
    EXPECT_EQ(game().controlWidth(Control::BallTemplate), 24);
}

} // namespace
