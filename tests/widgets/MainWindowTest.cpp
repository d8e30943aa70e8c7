#include "qt/ui/MainWindow.h"

#include "qt/ui/CanvasWidget.h"
#include "tests/widgets/WindowTestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>

#include <algorithm>

using namespace zelvor;

namespace {

using MainWindowFrame = LoadedWindow;

TEST_F(MainWindowFrame, opensCentredWithItsClientAreaAndNoMaximiseButton)
{
    MainWindow* window = game().window();
    EXPECT_EQ(window->size(), QSize(689, 514));
    // The primary monitor's whole area: where panels stand makes no difference.
    const QRect monitor = QGuiApplication::primaryScreen()->geometry();
    // The frame is known only once the window is on the screen; the window centres itself on it then.
    const auto centred = [&] {
        const QRect frame = window->frameGeometry();
        return frame.left() == monitor.left() + (monitor.width() - frame.width()) / 2 &&
               frame.top() == monitor.top() + (monitor.height() - frame.height()) / 2;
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
    EXPECT_EQ(placeOf(Control::HomeLink).topLeft(), QPoint(435, 498));
    EXPECT_EQ(placeOf(Control::BallTemplate).width(), 24);
}

TEST_F(MainWindowFrame, theHelpLineRunsOnPastItsBoxInALargerFontWhileTheBoxStaysAsDescribed)
{
    // A desktop's larger interface font, as a style sheet gives it.
    qApp->setStyleSheet(QStringLiteral("QWidget { font-size: 11pt; }"));
    const struct Restore {
        ~Restore() { qApp->setStyleSheet({}); }
    } restore;
    auto* label = game().window()->findChild<QLabel*>(QStringLiteral("instructionsLabel"));
    ASSERT_NE(label, nullptr);
    const int textRight = 5 + QFontMetrics(label->font()).horizontalAdvance(label->text());
    ASSERT_GT(textRight, 317 + 20) << "the larger font does not reach past the box";

    // The text's dark pixels, on the window, between the play field and the link's box.
    const QImage line = game().window()->grab(QRect(0, 496, 435, 18)).toImage();
    int rightmostDark = -1;
    for (int y = 0; y < line.height(); ++y) {
        for (int x = 0; x < line.width(); ++x) {
            const QColor colour = line.pixelColor(x, y);
            if (std::max({colour.red(), colour.green(), colour.blue()}) < 96)
                rightmostDark = std::max(rightmostDark, x);
        }
    }
    EXPECT_NEAR(rightmostDark, textRight, 3) << "the text is cut off";
    EXPECT_EQ(placeOf(Control::InstructionsLabel), QRect(5, 498, 312, 16));
}

} // namespace
