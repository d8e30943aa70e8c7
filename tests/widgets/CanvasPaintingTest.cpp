/*
 * Compares what the canvas shows, pixel by pixel, with its frame buffer and with the shipped
 * pictures decoded afresh. The fixture puts one paddle and one ball on the canvas while the window
 * is being created. Tests then read the result back either by rendering the widget with grab or by
 * capturing the window from the screen. The remaining tests cover a display at twice the density
 * and count paint events when the focus changes.
 */
#include "canvas/SpriteCanvas.h"
#include "qt/ui/CanvasWidget.h"
#include "qt/ui/MainWindow.h"
#include "tests/widgets/WindowTestSupport.h"
#include "window/EmbeddedData.h"
#include "window/PictureDecoder.h"

#include <QScreen>
#include <QTest>

using namespace zelvor;

namespace {

constexpr QPoint paddleAt(100, 200);
constexpr QPoint ballAt(300, 300);
constexpr int ballSize = 20;

// A missing resource throws through value(). A picture that decodes to no frames gives an empty
// one, on which pixelOf throws, so neither case can pass as a match.
DecodedFrame shipped(std::string_view path)
{
    std::vector<DecodedFrame> frames = decodePicture(findEmbeddedData(path).value());
    return frames.empty() ? DecodedFrame{} : frames.front();
}

QRgb pixelOf(const DecodedFrame& frame, int x, int y)
{
    // Pixels are stored row by row: in a picture 108 wide, (3, 2) is at index 2 * 108 + 3 = 219.
    return frame.argb.at(static_cast<std::size_t>(y) * frame.width + x);
}

// The window with a paddle and a ball on the canvas, made while the window is created.
class CanvasPainting : public LoadedWindow {
protected:
    void whenCreated(const WindowCreated& created) override
    {
        m_paddle =
            created.canvas.createSprite(created.templates.at(Control::PaddleTemplate), paddleAt.x(), paddleAt.y());
        m_ball = created.canvas.createSprite(created.templates.at(Control::BallTemplate), ballAt.x(), ballAt.y());
    }

    // What the canvas shows on the screen, read back from the window's surface.
    QImage onScreen()
    {
        // Lets the event loop deliver pending paints before the screen is read.
        QTest::qWait(20);
        // The capture starts at the window's own (0, 0), and the tests use its coordinates as
        // canvas coordinates. That holds as long as the canvas sits in the window's top-left
        // corner.
        const QPixmap shot = canvasWidget()->screen()->grabWindow(game().window()->winId(), 0, 0, 688, 496);
        return shot.toImage().convertToFormat(QImage::Format_RGB32);
    }

    SpriteId m_paddle = 0;
    SpriteId m_ball = 0;
    const DecodedFrame m_tile = shipped(":/assets/background.png");
    const DecodedFrame m_paddlePicture = shipped(":/assets/paddle.gif");
    const DecodedFrame m_ballPicture = shipped(":/assets/ball.gif");
};

TEST_F(CanvasPainting, showsTheFrameBufferPixelForPixel)
{
    const QImage shown = canvasWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const FrameBuffer& frame = game().canvasWidget()->canvas().frameBuffer();
    // This image wraps the frame buffer's memory without copying it, so the buffer must stay alive
    // and unchanged until the conversion below has made a copy.
    const QImage buffer(reinterpret_cast<const uchar*>(frame.pixels().data()), frame.width(), frame.height(),
                        QImage::Format_ARGB32_Premultiplied);
    ASSERT_EQ(shown.size(), QSize(688, 496));
    EXPECT_EQ(shown, buffer.convertToFormat(QImage::Format_RGB32));
}

TEST_F(CanvasPainting, tilesTheBackgroundFromTheTopLeftCornerAndDrawsTheSpritesOverIt)
{
    // The wrapping below is written with 108, so a tile of another width must fail here rather
    // than as a puzzling pixel mismatch.
    ASSERT_EQ(m_tile.width, 108);
    const QImage shown = onScreen();
    ASSERT_EQ(shown.size(), QSize(688, 496));
    const QRect paddle(paddleAt, QSize(72, 16));
    const QRect ball(ballAt, QSize(ballSize, ballSize));
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            if (paddle.contains(x, y) || ball.contains(x, y))
                continue;
            // The tile repeats from (0, 0): canvas pixel (250, 120) shows the tile's (34, 12). The
            // check is fatal, so a shifted background reports one pixel instead of hundreds of
            // thousands.
            ASSERT_EQ(shown.pixel(x, y), pixelOf(m_tile, x % 108, y % 108)) << x << ", " << y;
        }
    }
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 72; ++x)
            ASSERT_EQ(shown.pixel(paddle.x() + x, paddle.y() + y), pixelOf(m_paddlePicture, x, y)) << x << ", " << y;
    }
    // The ball is drawn at 400 per mille: pixel (x, y) is the picture's (2.5 x, 2.5 y), and its
    // transparent corners let the background through.
    EXPECT_EQ(shown.pixel(ball.x() + 10, ball.y() + 10), pixelOf(m_ballPicture, 25, 25));
    // The ball's last corner is canvas pixel (319, 319), which wraps to the tile's (103, 103).
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{19, 0}, std::pair{0, 19}, std::pair{19, 19}})
        EXPECT_EQ(shown.pixel(ball.x() + x, ball.y() + y), pixelOf(m_tile, (ball.x() + x) % 108, (ball.y() + y) % 108));
}

TEST_F(CanvasPainting, aMovedSpriteLeavesTheBackgroundBehindOnScreen)
{
    // The new place overlaps neither the old one nor the ball, so both rectangles can be compared
    // in full.
    game().canvasWidget()->canvas().moveSpriteTo(m_paddle, 400, 100);
    game().canvasWidget()->flush();
    const QImage shown = onScreen();
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 72; ++x) {
            const int oldX = paddleAt.x() + x;
            const int oldY = paddleAt.y() + y;
            ASSERT_EQ(shown.pixel(oldX, oldY), pixelOf(m_tile, oldX % 108, oldY % 108)) << x << ", " << y;
            ASSERT_EQ(shown.pixel(400 + x, 100 + y), pixelOf(m_paddlePicture, x, y)) << x << ", " << y;
        }
    }
}

} // namespace

// Run with QT_SCALE_FACTOR=2 (ctest does): the play field is drawn at twice the size, every canvas
// pixel a crisp 2 x 2 square, and the game's geometry stays the same.
using HighDensity = CanvasPainting;

TEST_F(HighDensity, drawsEveryCanvasPixelAsACrispSquareAndKeepsTheGeometry)
{
    const qreal ratio = canvasWidget()->devicePixelRatioF();
    if (ratio != 2.0)
        GTEST_SKIP() << "needs QT_SCALE_FACTOR=2, the ratio here is " << ratio;
    // Sizes and sprite positions are in logical pixels and must not change with the density; the
    // grabbed image alone doubles, to 1376 x 992.
    EXPECT_EQ(placeOf(Control::Canvas).size(), QSize(688, 496));
    EXPECT_EQ(game().canvasWidget()->canvas().width(), 688);
    EXPECT_EQ(game().canvasWidget()->canvas().spriteLeft(m_ball), ballAt.x());

    const QImage shown = canvasWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), QSize(2 * 688, 2 * 496));
    const FrameBuffer& frame = game().canvasWidget()->canvas().frameBuffer();
    int differing = 0;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            // The grabbed image has no alpha and reads as opaque, so the buffer's pixel is made
            // opaque before comparing.
            const QRgb expected = frame.pixels()[static_cast<std::size_t>(y) * frame.width() + x] | 0xff000000u;
            // Canvas pixel (10, 5) must fill (20, 10), (21, 10), (20, 11) and (21, 11) with one
            // colour. Smoothing would blend neighbours and show up in the count.
            for (const QPoint corner : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1)})
                differing += shown.pixel(2 * x + corner.x(), 2 * y + corner.y()) != expected;
        }
    }
    EXPECT_EQ(differing, 0) << "smoothed or misplaced pixels";
}

// Counts the paint events one widget receives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == QEvent::Paint;
        // Returning false passes the event on, so the widget paints as usual while being counted.
        return false;
    }
};

TEST_F(CanvasPainting, repaintsNothingWhenItLosesOrGetsTheFocus)
{
    // A repaint of the whole field on the first focus would hold up the window's first frame.
    QTest::qWait(20);
    // Counting starts after the wait, so paints left over from showing the window are not
    // included.
    PaintCounter paints(canvasWidget());
    canvasWidget()->clearFocus();
    // A requested repaint arrives as a later event. Without running the loop after each change,
    // the count could be zero merely because nothing had been delivered yet.
    QCoreApplication::processEvents();
    canvasWidget()->setFocus(Qt::ActiveWindowFocusReason);
    QCoreApplication::processEvents();
    ASSERT_TRUE(canvasWidget()->hasFocus());
    EXPECT_EQ(paints.count, 0);
}
