/*
 * Checks how numeric flags become a message box and how the user's answer becomes a return code.
 * The MessageBoxStyle tests look at the mapping and at a box that is set up but not shown. The
 * MessageBox tests open real boxes: showMessageBox() returns only after the box is closed, so each
 * case first arms whenABoxOpens() with the input that will close it. The OpenMessageBox tests do
 * the same over a loaded game window, to see what the box blocks and which icon it carries.
 */
#include "qt/platform/MessageBox.h"

#include "qt/ui/LinkLabel.h"
#include "qt/ui/MainWindow.h"
#include "tests/widgets/WindowTestSupport.h"
#include "window/EmbeddedData.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QTimer>

#include <array>
#include <optional>

using namespace zelvor;

namespace {

using B = QMessageBox::StandardButton;

TEST(MessageBoxStyle, mapsTheButtonAndIconBitsOfTheFlags)
{
    struct Case {
        int flags;
        std::vector<B> buttons;
        QMessageBox::Icon icon;
    };
    // Values 0 to 5 choose the set of buttons and 16, 32, 48 and 64 the icon, independently of
    // each other. The bits 4096 and 8192 change neither: 16 | 4096 | 2 still gives the critical
    // icon with Abort, Retry and Ignore.
    const std::array cases{
        Case{0, {B::Ok}, QMessageBox::NoIcon},
        Case{1, {B::Ok, B::Cancel}, QMessageBox::NoIcon},
        Case{2, {B::Abort, B::Retry, B::Ignore}, QMessageBox::NoIcon},
        Case{3, {B::Yes, B::No, B::Cancel}, QMessageBox::NoIcon},
        Case{4, {B::Yes, B::No}, QMessageBox::NoIcon},
        Case{5, {B::Retry, B::Cancel}, QMessageBox::NoIcon},
        Case{16, {B::Ok}, QMessageBox::Critical},
        Case{32 | 4, {B::Yes, B::No}, QMessageBox::Question},
        Case{48 | 1, {B::Ok, B::Cancel}, QMessageBox::Warning},
        Case{64, {B::Ok}, QMessageBox::Information},
        Case{64 | 8192, {B::Ok}, QMessageBox::Information},
        Case{16 | 4096 | 2, {B::Abort, B::Retry, B::Ignore}, QMessageBox::Critical},
    };
    for (const Case& c : cases) {
        const MessageBoxStyle style = messageBoxStyle(c.flags);
        // Vectors compare element by element, so the order of the buttons counts too. The default
        // bits pick a button by its position in that order.
        EXPECT_EQ(style.buttons, c.buttons) << "flags " << c.flags;
        EXPECT_EQ(style.icon, c.icon) << "flags " << c.flags;
    }
}

TEST(MessageBoxStyle, isModalToTheProgramAndStaysOnTopOnlyWhenSystemModal)
{
    struct Case {
        int flags;
        bool onTop;
    };
    // Bit 4096 alone decides about staying on top; 8192 neither sets it nor takes it away, as the
    // last case shows.
    for (const Case c : {Case{64, false}, Case{64 | 8192, false}, Case{64 | 4096, true}, Case{4096 | 8192, true}}) {
        QMessageBox box;
        setUpMessageBox(box, "text", c.flags, "title");
        // Without a parent, application modality is what makes the box block the program's
        // windows.
        EXPECT_EQ(box.parent(), nullptr);
        EXPECT_EQ(box.windowModality(), Qt::ApplicationModal) << "flags " << c.flags;
        EXPECT_EQ(box.windowFlags().testFlag(Qt::WindowStaysOnTopHint), c.onTop) << "flags " << c.flags;
    }
}

TEST(MessageBoxStyle, showsTheTextWithItsLineBreaksAndTheTitle)
{
    QMessageBox box;
    // The carriage returns must go while the line feeds stay. The ampersand and the tag are there
    // to show that the text is not read as rich text.
    setUpMessageBox(box, "第一行\r\n第二行 & <b>", 64, "信息：");
    EXPECT_EQ(box.text(), QStringLiteral("第一行\n第二行 & <b>"));
    EXPECT_EQ(box.textFormat(), Qt::PlainText);
    EXPECT_EQ(box.windowTitle(), QStringLiteral("信息："));
}

TEST(MessageBox, returnsTheCodeOfTheButtonThatClosedIt)
{
    struct Case {
        int flags;
        B button;
        int code;
    };
    // A code belongs to the button, not to its place in the box: Cancel gives 1 in sets 1, 3 and
    // 5, and Retry gives 3 in sets 2 and 5.
    constexpr std::array cases{
        Case{0, B::Ok, 0},     Case{1, B::Ok, 0},    Case{1, B::Cancel, 1}, Case{2, B::Abort, 2},  Case{2, B::Retry, 3},
        Case{2, B::Ignore, 4}, Case{3, B::Yes, 5},   Case{3, B::No, 6},     Case{3, B::Cancel, 1}, Case{4, B::Yes, 5},
        Case{4, B::No, 6},     Case{5, B::Retry, 3}, Case{5, B::Cancel, 1}, Case{64, B::Ok, 0},
    };
    for (const Case& c : cases) {
        // Armed before the box is opened, because the next statement blocks until this click has
        // closed the box.
        whenABoxOpens([button = c.button](QMessageBox& box) {
            ASSERT_NE(box.button(button), nullptr);
            QTest::mouseClick(box.button(button), Qt::LeftButton);
        });
        EXPECT_EQ(showMessageBox("text", c.flags, "title"), c.code) << "flags " << c.flags;
    }
}

// The window manager's close box is tried on the real window system, in the end-to-end tests.
TEST(MessageBox, escAnswersAsCancelOrALoneOkAndNotAtAllInOtherBoxes)
{
    struct Case {
        int flags;
        std::optional<int> answer;
        B clickedAfterwards; // Where Esc does not answer, the box stays open until this is clicked.
    };
    // Esc gives 0 in a box with OK alone and 1 where there is a Cancel button. Sets 2 and 4 have
    // neither, so their answer is empty.
    const std::array cases{
        Case{0, 0, B::Ok},
        Case{64, 0, B::Ok},
        Case{1, 1, B::Ok},
        Case{3, 1, B::Yes},
        Case{5, 1, B::Retry},
        Case{2, std::nullopt, B::Retry},
        Case{4, std::nullopt, B::No},
    };
    for (const Case& c : cases) {
        whenABoxOpens([c](QMessageBox& box) {
            QTest::keyClick(&box, Qt::Key_Escape);
            // Where Esc is expected to answer, the box is already closing and needs no further
            // input.
            if (c.answer)
                return;
            ASSERT_TRUE(box.isVisible());
            QTest::mouseClick(box.button(c.clickedAfterwards), Qt::LeftButton);
        });
        // For flags 2 there is no answer to Esc, so the expected code is that of the Retry click
        // that follows, which is 3.
        EXPECT_EQ(showMessageBox("text", c.flags, "title"), c.answer.value_or(buttonCode(c.clickedAfterwards)))
            << "flags " << c.flags;
    }
}

TEST(MessageBox, enterPressesTheButtonThatTheDefaultBitsChooseAndTheFirstOtherwise)
{
    struct Case {
        int flags;
        int code;
    };
    // Bit 256 chooses the second button and 512 the third: 4 | 256 makes No the default and gives
    // 6. Where the set has no such button, as with 64 | 256 or 4 | 512, the first one is pressed.
    constexpr std::array cases{
        Case{1, 0}, Case{1 | 256, 1}, Case{2, 2},       Case{2 | 256, 3},  Case{2 | 512, 4}, Case{3 | 512, 1},
        Case{4, 5}, Case{4 | 256, 6}, Case{5 | 256, 1}, Case{64 | 256, 0}, Case{4 | 512, 5},
    };
    for (const Case& c : cases) {
        whenABoxOpens([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); });
        EXPECT_EQ(showMessageBox("text", c.flags, "title"), c.code) << "flags " << c.flags;
    }
}

using OpenMessageBox = LoadedWindow;

TEST_F(OpenMessageBox, keepsTheGameWindowFromInputWhileTimersGoOn)
{
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(5);
    bool clickedWhileOpen = false;
    whenABoxOpens([&](QMessageBox& box) {
        // Input as the window system delivers it, to the game's window under the box.
        QTest::mouseClick(windowHandle(), Qt::LeftButton, {}, game().homeLink()->geometry().center());
        // The middle of the 688 by 496 canvas, which starts at the window's top left corner.
        QTest::mouseClick(windowHandle(), Qt::LeftButton, {}, QPoint(344, 248));
        QTest::keyClick(windowHandle(), Qt::Key_Space);
        clickedWhileOpen = true;
        // Counting from here shows that the timer fires while the box is open, whatever it did
        // before.
        const int ticksBefore = ticks;
        EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= ticksBefore + 3; }));
        box.button(B::Ok)->click();
    });
    EXPECT_EQ(showMessageBox("游戏结束", 64, "信息："), 0);
    // Guards the two checks for silence below, which would also pass if the action had not run at
    // all.
    EXPECT_TRUE(clickedWhileOpen);
    EXPECT_GE(ticks, 3);
    EXPECT_TRUE(OpenedAddresses::all().isEmpty());
    EXPECT_TRUE(charInputs.empty());

    // Once the box is gone, the same input reaches the window again. The offscreen display has no
    // window manager to hand the activation back, so the test does.
    game().window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(game().window()));
    QTest::mouseClick(windowHandle(), Qt::LeftButton, {}, game().homeLink()->geometry().center());
    QTest::keyClick(windowHandle(), Qt::Key_Space);
    ASSERT_TRUE(OpenedAddresses::waitFor(1));
    EXPECT_EQ(OpenedAddresses::all(), QStringList{QStringLiteral("http://zelvor.example")});
    // Exactly one space, though the key was pressed twice: the press made under the box was
    // dropped, not held back and delivered later.
    EXPECT_EQ(charInputs, std::vector<int>{32});
}

TEST_F(OpenMessageBox, showsTheGamesOwnIcon)
{
    // The icon is put up once the window has first been painted.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !game().window()->windowIcon().isNull(); }));
    // Holds a copy of the icon, since the box is gone by the time the checks run.
    QIcon shown;
    whenABoxOpens([&](QMessageBox& box) {
        shown = box.windowIcon();
        box.button(B::Ok)->click();
    });
    showMessageBox("游戏结束", 64, "提示：");

    EXPECT_EQ(shown.availableSizes(), (QList<QSize>{{16, 16}, {32, 32}, {48, 48}, {64, 64}, {128, 128}}));
    const std::span<const std::uint8_t> shipped = findEmbeddedData(":/assets/icon-32.png").value();
    const QImage shippedImage = QImage::fromData(shipped.data(), static_cast<int>(shipped.size()));
    // Pixmaps hold premultiplied pixels, so the shipped picture is compared in that form.
    EXPECT_EQ(shown.pixmap(32).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
              shippedImage.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

} // namespace
