/*
 * Checks a clickable text link with simulated mouse input, at two levels. The HomeLink tests load
 * the whole game window, where a press goes out through the desktop's opener, replaced for the
 * tests by a script that logs addresses. The LinkLabel tests build a bare link with an opener
 * callback of their own, so they decide when and how the opener answers. Hover, cursor and logged
 * addresses change through the event loop or another process, so the tests wait for them before
 * comparing.
 */
#include "qt/ui/LinkLabel.h"

#include "qt/ui/MainWindow.h"
#include "tests/widgets/WindowTestSupport.h"
#include "window/EmbeddedData.h"

#include <QTest>

#include <array>
#include <functional>
#include <memory>

using namespace zelvor;

namespace {

const QColor normalColour(0, 0, 0);
const QColor hoverColour(10, 36, 106);

// How many pixels of exactly this colour the link shows.
int pixelsOf(QWidget* widget, const QColor& colour)
{
    // RGB32 pixels read back as fully opaque, just as QColor::rgb() gives them, so the two values
    // compare directly. A pixel blended at the edge of a glyph equals neither colour and is not
    // counted.
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) == colour.rgb();
    }
    return count;
}

using HomeLink = LoadedWindow;

TEST_F(HomeLink, sitsInItsBoxAndDrawsItsTextInTheNormalColourUntilThePointerIsOverIt)
{
    LinkLabel* link = game().homeLink();
    // The box spans x 435 to 762 and so runs past the right edge of the 689 pixel wide window,
    // while 498 + 16 = 514 is exactly the window's height.
    EXPECT_EQ(link->geometry(), QRect(435, 498, 328, 16));
    EXPECT_EQ(link->textColour(), normalColour);
    EXPECT_GT(pixelsOf(link, normalColour), 0);
    EXPECT_EQ(pixelsOf(link, hoverColour), 0);

    QTest::mouseMove(link, QPoint(30, 8));
    ASSERT_TRUE(QTest::qWaitFor([&] { return link->isHovered(); }));
    EXPECT_EQ(link->textColour(), hoverColour);
    EXPECT_GT(pixelsOf(link, hoverColour), 0);
    EXPECT_EQ(pixelsOf(link, normalColour), 0);

    // A point on the canvas, well above the link, so that the link sees the pointer leave.
    QTest::mouseMove(canvasWidget(), QPoint(300, 300));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !link->isHovered(); }));
    EXPECT_EQ(link->textColour(), normalColour);
}

TEST_F(HomeLink, showsAPointingHandOverTheWholeBox)
{
    LinkLabel* link = game().homeLink();
    // The cursor is set once the window has first been painted.
    ASSERT_TRUE(QTest::qWaitFor([&] { return link->cursor().shape() == Qt::BitmapCursor; }));
    const QCursor cursor = link->cursor();
    EXPECT_EQ(cursor.pixmap().size(), QSize(32, 32));
    EXPECT_EQ(cursor.hotSpot(), QPoint(6, 1));
    const std::span<const std::uint8_t> hand = findEmbeddedData(":/assets/hand-cursor.png").value();
    // QImage's equality also compares the pixel format, so the decoded file is first brought to
    // the format that the cursor's pixmap uses.
    EXPECT_EQ(cursor.pixmap().toImage(), QImage::fromData(hand.data(), static_cast<int>(hand.size()))
                                             .convertToFormat(cursor.pixmap().toImage().format()));

    // Corners and middle of the part of the box that lies inside the window.
    const int visibleRight = game().window()->width() - link->x() - 1;
    // With a window 689 wide and the link at x 435, visibleRight is 689 - 435 - 1 = 253, the last
    // column of the link that the pointer can reach.
    for (const QPoint point : {QPoint(0, 0), QPoint(visibleRight, 0), QPoint(0, 15), QPoint(visibleRight, 15),
                               QPoint(visibleRight / 2, 8)}) {
        QTest::mouseMove(link, point);
        EXPECT_TRUE(QTest::qWaitFor([&] { return windowHandle()->cursor().hotSpot() == QPoint(6, 1); }))
            << point.x() << ", " << point.y();
        // Back to the arrow between points: otherwise the hand left from the previous point would
        // satisfy the next wait at once.
        QTest::mouseMove(canvasWidget(), QPoint(300, 300));
        EXPECT_TRUE(QTest::qWaitFor([&] { return windowHandle()->cursor().shape() == Qt::ArrowCursor; }));
    }
}

TEST_F(HomeLink, aLeftPressAnywhereInTheBoxOpensTheHomePage)
{
    LinkLabel* link = game().homeLink();
    const int visibleRight = game().window()->width() - link->x() - 1;
    const std::array points{QPoint(0, 0), QPoint(visibleRight, 15), QPoint(visibleRight / 2, 8), QPoint(3, 14)};
    for (const QPoint point : points) {
        // The press alone opens it, before the button comes up.
        QTest::mousePress(link, Qt::LeftButton, {}, point);
        QTest::mouseRelease(link, Qt::LeftButton, {}, point);
    }
    // The opener is a separate process, so its lines appear some time after the presses. The wait
    // ends at four or more addresses; the comparison after it also rejects a surplus already
    // logged.
    ASSERT_TRUE(OpenedAddresses::waitFor(static_cast<qsizetype>(points.size())));
    EXPECT_EQ(OpenedAddresses::all(), QStringList(points.size(), QStringLiteral("http://zelvor.example")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return link->isVisited(); }));
    // The pointer still rests on the link after the last press, so it has to leave before the
    // colour of a visited link can be told from the hover colour.
    QTest::mouseMove(canvasWidget(), QPoint(300, 300));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !link->isHovered(); }));
    EXPECT_EQ(link->textColour(), QColor(0, 0, 0));
}

TEST_F(HomeLink, otherButtonsOpenNothing)
{
    LinkLabel* link = game().homeLink();
    for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton})
        QTest::mouseClick(link, button, {}, QPoint(100, 8));
    QTest::qWait(200); // time enough for an opener that was started to write its address down
    EXPECT_TRUE(OpenedAddresses::all().isEmpty());
    EXPECT_FALSE(link->isVisited());
}

TEST(LinkLabel, isVisitedAfterEachPressExactlyWhenTheOpenerSucceeded)
{
    // One answer is used up per press. The failure in the middle shows that a visited link turns
    // unvisited again, rather than staying visited after its first success.
    std::vector<bool> answers{true, false, true};
    QStringList asked;
    LinkLabel link(QStringLiteral("home"), QStringLiteral("http://zelvor.example"),
                   [&](const QString& address, const std::function<void(bool)>& done) {
                       asked.push_back(address);
                       const bool answer = answers.front();
                       answers.erase(answers.begin());
                       // Answering before the opener returns lets the loop below check isVisited()
                       // straight after the press, without waiting.
                       done(answer);
                   });
    link.resize(200, 16);
    link.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&link));

    for (bool expected : {true, false, true}) {
        QTest::mousePress(&link, Qt::LeftButton, {}, QPoint(50, 8));
        EXPECT_EQ(link.isVisited(), expected);
        QTest::mouseRelease(&link, Qt::LeftButton, {}, QPoint(50, 8));
    }
    EXPECT_EQ(asked, QStringList(3, QStringLiteral("http://zelvor.example")));
}

TEST(LinkLabel, takesTheOpenersAnswerWhenItComesAndNoneOnceTheLinkIsGone)
{
    // Keeps the callbacks instead of calling them, so the test can answer after the press has
    // returned, or after the link has been destroyed.
    std::vector<std::function<void(bool)>> pending;
    const auto opener = [&](const QString&, std::function<void(bool)> done) { pending.push_back(std::move(done)); };
    auto link = std::make_unique<LinkLabel>(QStringLiteral("home"), QStringLiteral("http://zelvor.example"), opener);
    QTest::mousePress(link.get(), Qt::LeftButton, {}, QPoint(50, 8));
    EXPECT_FALSE(link->isVisited()) << "not visited before the page has been opened";
    pending.back()(true);
    EXPECT_TRUE(link->isVisited());

    QTest::mousePress(link.get(), Qt::LeftButton, {}, QPoint(50, 8));
    // The second callback now outlives its link. Calling it must not reach into the destroyed
    // object.
    link.reset();
    pending.back()(false); // the window closed before the opener ended
    EXPECT_EQ(pending.size(), 2u);
}

TEST(LinkLabel, withoutAnAddressOpensNothingAndIsNotVisited)
{
    int calls = 0;
    // This opener would report success, so a press that got through to it would show both in the
    // count and in isVisited().
    LinkLabel link(QStringLiteral("home"), QString(), [&](const QString&, const std::function<void(bool)>& done) {
        ++calls;
        done(true);
    });
    link.resize(200, 16);
    link.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&link));
    QTest::mouseClick(&link, Qt::LeftButton, {}, QPoint(50, 8));
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(link.isVisited());
}

} // namespace
