#include "canvas/SpriteCanvas.h"
#include "tests/win32/Win32TestSupport.h"
#include "win32/platform/Dpi.h"
#include "win32/ui/CanvasWidget.h"
#include "win32/ui/LinkLabel.h"
#include "win32/ui/MainWindow.h"
#include "window/FrameSampling.h"
#include "window/WindowDescription.h"

#include <cmath>

using namespace zelvor;

namespace {

// A block and the ball on the tiled field; the ball is the sprite that moves.
class CanvasPainting : public LoadedWindow {
protected:
    void whenCreated(const WindowCreated& created) override
    {
        created.canvas.createSprite(created.templates.at(Control::BlockTemplate), 80, 88);
        m_ball = created.canvas.createSprite(created.templates.at(Control::BallTemplate), 100, 92);
    }

    SpriteCanvas& canvas() { return game().canvasWidget()->canvas(); }

    // How many device pixels of the canvas window differ from the frame as the shared rule samples it.
    int pixelsUnlikeTheFrame(double ratio)
    {
        const FrameBuffer& frame = canvas().frameBuffer();
        const FrameSampling sampling(frame.width(), frame.height(), ratio);
        // What the screen shows of the canvas: a window at twice the size may reach past its edge.
        RECT shownArea{0, 0, sampling.deviceWidth(), sampling.deviceHeight()};
        MapWindowPoints(LoadedWindow::canvas(), HWND_DESKTOP, reinterpret_cast<POINT*>(&shownArea), 2);
        shownArea.right = std::min<LONG>(shownArea.right, GetSystemMetrics(SM_CXSCREEN));
        shownArea.bottom = std::min<LONG>(shownArea.bottom, GetSystemMetrics(SM_CYSCREEN));
        MapWindowPoints(HWND_DESKTOP, LoadedWindow::canvas(), reinterpret_cast<POINT*>(&shownArea), 2);
        const Rect whole{0, 0, shownArea.right, shownArea.bottom};
        std::vector<std::uint32_t> expected(static_cast<std::size_t>(whole.width) * whole.height);
        sampling.sample(frame.pixels().data(), frame.width(), whole, expected.data(), whole.width);
        const Pixels shown = readPixels(LoadedWindow::canvas(), whole);
        int unlike = 0;
        for (std::size_t i = 0; i < expected.size(); ++i)
            unlike += (expected[i] & 0xffffff) != shown.rgb[i] ? 1 : 0;
        return unlike;
    }

    // Steps the ball by fractions of a pixel, as the game does, and has each step drawn.
    void moveTheBall()
    {
        for (int step = 0; step < 12; ++step) {
            canvas().moveSpriteTo(m_ball, 100 + step * 3, 92 + step * 2);
            game().canvasWidget()->flush();
        }
        pumpFor(50);
    }

    SpriteId m_ball = 0;
};

TEST_F(CanvasPainting, showsTheTiledFieldAndTheSpritesPixelForPixelAsTheFrameHoldsThem)
{
    ASSERT_TRUE(pumpUntil([this] { return pixelsUnlikeTheFrame(1) == 0; }));
    // A tile pixel and a block pixel, as a check that the frame itself holds the field.
    const Pixels shown = readPixels(LoadedWindow::canvas(), {0, 0, 688, 496});
    EXPECT_NE(shown.at(5, 5), 0x008000u) << "the tile covers the background colour";
    EXPECT_NE(shown.at(90, 95), shown.at(90, 200)) << "the block stands out from the field";
    moveTheBall();
    EXPECT_EQ(pixelsUnlikeTheFrame(1), 0) << "the moving ball leaves no trail";
}

class ScaledWindow : public CanvasPainting, public ::testing::WithParamInterface<int> {
protected:
    // The window moved to a monitor of this DPI, as the system tells it.
    void moveToMonitorOfDpi(int dpi)
    {
        RECT suggested;
        GetWindowRect(window(), &suggested);
        SendMessageW(window(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
        pumpFor(100);
    }
};

TEST_P(ScaledWindow, growsByTheRatioAndDrawsTheCanvasByTheSharedRuleWhileTheGameKeepsItsCoordinates)
{
    const int dpi = GetParam();
    const double ratio = scaleRatio(dpi);
    moveToMonitorOfDpi(dpi);

    RECT client;
    GetClientRect(window(), &client);
    EXPECT_EQ(client.right, scaled(WindowDescription::clientWidth, dpi));
    EXPECT_EQ(client.bottom, scaled(WindowDescription::clientHeight, dpi));
    RECT canvasArea;
    GetClientRect(LoadedWindow::canvas(), &canvasArea);
    EXPECT_EQ(canvasArea.right, static_cast<int>(std::ceil(688 * ratio)));
    EXPECT_EQ(canvasArea.bottom, static_cast<int>(std::ceil(496 * ratio)));
    RECT link;
    GetClientRect(game().homeLink()->handle(), &link);
    EXPECT_EQ(link.right, scaled(435 + 328, dpi) - scaled(435, dpi));

    for (const WindowDescription::ControlDescription& control : WindowDescription::controls)
        EXPECT_EQ(game().controlPlace(control.control), WindowDescription::designedPlace(control.control));
    EXPECT_EQ(canvas().width(), 688);
    EXPECT_EQ(canvas().height(), 496);

    EXPECT_TRUE(pumpUntil([&] { return pixelsUnlikeTheFrame(ratio) == 0; }));
    moveTheBall();
    EXPECT_EQ(pixelsUnlikeTheFrame(ratio), 0) << "the moving ball leaves no trail";
}

INSTANTIATE_TEST_SUITE_P(EveryUsualDpi, ScaledWindow, ::testing::Values(120, 144, 168, 192));

} // namespace
