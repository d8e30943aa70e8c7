#include "canvas/SpriteCanvas.h"
#include "game/Rules.h"
#include "qt/platform/Platform.h"
#include "qt/ui/CanvasWidget.h"
#include "qt/ui/LinkLabel.h"
#include "qt/ui/MainWindow.h"
#include "tests/widgets/WindowTestSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>
#include <QWindow>

#include <array>

using namespace zelvor;

namespace {

using FocusAndKeys = LoadedWindow;

TEST_F(FocusAndKeys, onlyTheCanvasCanTakeTheFocusAndItHasItOnceTheWindowIsShown)
{
    EXPECT_EQ(createdCalls, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return canvasWidget()->hasFocus(); }));
    EXPECT_EQ(QApplication::focusWidget(), canvasWidget());
    for (QWidget* widget : game().window()->findChildren<QWidget*>()) {
        if (widget != canvasWidget()) {
            EXPECT_EQ(widget->focusPolicy(), Qt::NoFocus) << widget->objectName().toStdString();
        }
    }
    EXPECT_EQ(game().window()->focusPolicy(), Qt::NoFocus);
}

TEST_F(FocusAndKeys, tabAndShiftTabLeaveTheFocusOnTheCanvasAndTypeNothing)
{
    for (Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
        QTest::keyClick(windowHandle(), Qt::Key_Tab, modifiers);
        EXPECT_TRUE(canvasWidget()->hasFocus());
    }
    QTest::keyClick(windowHandle(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(canvasWidget()->hasFocus());
    EXPECT_TRUE(charInputs.empty());
}

TEST_F(FocusAndKeys, aClickOnTheCanvasGivesItTheFocus)
{
    canvasWidget()->clearFocus();
    ASSERT_FALSE(canvasWidget()->hasFocus());
    QTest::mouseClick(canvasWidget(), Qt::LeftButton, {}, QPoint(344, 248));
    EXPECT_TRUE(canvasWidget()->hasFocus());
}

TEST_F(FocusAndKeys, clicksOnTheLabelAndTheLinkLeaveTheFocusOnTheCanvas)
{
    auto* label = game().window()->findChild<QLabel*>(QStringLiteral("instructionsLabel"));
    ASSERT_NE(label, nullptr);
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(20, 8));
    EXPECT_TRUE(canvasWidget()->hasFocus());
    QTest::mouseClick(game().homeLink(), Qt::LeftButton, {}, QPoint(100, 8));
    EXPECT_TRUE(canvasWidget()->hasFocus());
}

TEST_F(FocusAndKeys, theCanvasHasTheFocusAgainWhenTheWindowIsActivatedAgain)
{
    QWidget other;
    other.resize(100, 100);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_FALSE(canvasWidget()->hasFocus());

    game().window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(game().window()));
    EXPECT_TRUE(canvasWidget()->hasFocus());
    QTest::keyClick(windowHandle(), Qt::Key_Space);
    EXPECT_EQ(charInputs, std::vector<int>{32});
}

TEST_F(FocusAndKeys, escClosesTheWindowAndTypesNothing)
{
    QTest::keyClick(windowHandle(), Qt::Key_Escape);
    EXPECT_FALSE(game().isOpen());
    EXPECT_FALSE(game().window()->isVisible());
    EXPECT_TRUE(charInputs.empty());
}

TEST_F(FocusAndKeys, enterAndF1DoNothingAtWindowLevel)
{
    QTest::keyClick(windowHandle(), Qt::Key_Return);
    QTest::keyClick(windowHandle(), Qt::Key_Enter);
    QTest::keyClick(windowHandle(), Qt::Key_F1);
    EXPECT_TRUE(game().isOpen());
    EXPECT_TRUE(game().window()->isVisible());
    EXPECT_TRUE(canvasWidget()->hasFocus());
}

TEST_F(FocusAndKeys, everyTypedCharacterRaisesOneCharInputAndOtherKeysNone)
{
    for (char key : {'a', ' ', 'Z', '1', '.'})
        QTest::keyClick(windowHandle(), key);
    EXPECT_EQ(charInputs, (std::vector<int>{'a', ' ', 'Z', '1', '.'}));

    charInputs.clear();
    for (Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Shift, Qt::Key_F1, Qt::Key_Home})
        QTest::keyClick(windowHandle(), key);
    EXPECT_TRUE(charInputs.empty());
}

TEST_F(FocusAndKeys, aHeldKeyRaisesOneCharInputPerRepeatAndAHeldArrowNone)
{
    // A press, three auto-repeats and the release, as the keyboard sends them for a held key.
    const auto hold = [this](Qt::Key key, const QString& text) {
        QTest::simulateEvent(windowHandle(), true, key, {}, text, false);
        for (int i = 0; i < 3; ++i)
            QTest::simulateEvent(windowHandle(), true, key, {}, text, true);
        QTest::simulateEvent(windowHandle(), false, key, {}, text, false);
    };
    hold(Qt::Key_Space, QStringLiteral(" "));
    EXPECT_EQ(charInputs, (std::vector<int>{32, 32, 32, 32}));
    charInputs.clear();
    hold(Qt::Key_Left, {});
    EXPECT_TRUE(charInputs.empty());
}

TEST_F(FocusAndKeys, heldKeysFollowPressAndReleaseAndAreLetGoWhenTheProgramLosesTheFocus)
{
    using VirtualKey::left;
    using VirtualKey::right;
    const HeldKeys& keys = testPlatform().keys();
    QTest::keyPress(windowHandle(), Qt::Key_Left);
    EXPECT_TRUE(keys.isDown(left));
    QTest::keyRelease(windowHandle(), Qt::Key_Left);
    EXPECT_FALSE(keys.isDown(left));

    // A key still held when the program loses the focus would never see its release. The offscreen
    // display has no other program to switch to, so the test announces the switch as the desktop would.
    QTest::keyPress(windowHandle(), Qt::Key_Right);
    ASSERT_TRUE(keys.isDown(right));
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_FALSE(keys.isDown(right));
}

// A paddle that the arrows steer, and nothing else on the board: nothing is due, and the canvas's timer
// sleeps until a key wakes it.
class SteeredPaddle : public LoadedWindow {
protected:
    void whenCreated(const WindowCreated& created) override
    {
        m_paddle = created.canvas.createSprite(created.templates.at(Control::PaddleTemplate), paddleLeft, 400);
        created.canvas.setKeySteering(
            {.sprite = m_paddle, .step = paddleStep, .keyLeft = VirtualKey::left, .keyRight = VirtualKey::right});
    }

    static constexpr int paddleLeft = 300;
    SpriteId m_paddle = 0;
};

TEST_F(SteeredPaddle, anArrowFoundHeldWhenTheProgramIsActiveAgainSteersAsAPressDoes)
{
    const SpriteCanvas& canvas = game().canvasWidget()->canvas();
    // The arrow goes down while another program has the focus; back here, the program reads the keys
    // held on the keyboard. The offscreen display has neither another program nor a keyboard to read:
    // the press goes to a window of the test's own, where only the held keys see it, and the test
    // announces the switches as the desktop would.
    QWindow elsewhere;
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    // What the window's own activation left queued has run before the key goes down.
    QTest::qWait(20);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QCoreApplication::sendEvent(&elsewhere, &press);
    const bool held = testPlatform().keys().isDown(VirtualKey::right);
    QTest::qWait(100);
    const int leftBefore = canvas.spriteLeft(m_paddle);

    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    const bool steered = QTest::qWaitFor([&] { return canvas.spriteLeft(m_paddle) > paddleLeft; }, 1000);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier);
    QCoreApplication::sendEvent(&elsewhere, &release);

    ASSERT_TRUE(held);
    EXPECT_EQ(leftBefore, paddleLeft) << "the paddle moved before the program was active again";
    EXPECT_TRUE(steered) << "the held arrow did not wake the canvas";
}

} // namespace
