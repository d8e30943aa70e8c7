/*
 * Runs the real game on the Qt host with one built-in resource damaged, and checks that it still
 * starts and plays. The replacing function makes a data source that swaps a single resource and
 * passes other paths through, and the host is built on that source. For the templates,
 * seeingTheTemplates wraps the game's Created handler so that the test can look at what the window
 * loaded. Each run builds the host, then the game, then initialises the platform and loads the
 * window.
 */
#include "game/Game.h"
#include "qt/QtHost.h"
#include "qt/ui/CanvasWidget.h"
#include "qt/ui/MainWindow.h"
#include "tests/widgets/WindowTestSupport.h"
#include "window/EmbeddedData.h"

#include <QTest>

#include <array>

using namespace zelvor;

namespace {

struct DamagedData {
    const char* resource;
    std::vector<std::uint8_t> bytes;
    std::optional<Control> spriteTemplate; // The template whose picture is gone, if any.
};

std::vector<std::uint8_t> firstBytes(std::string_view resource, std::size_t count)
{
    // The count is capped at the resource's size, so asking for too many bytes gives the whole
    // resource.
    const auto data = findEmbeddedData(resource).value();
    return {data.begin(), data.begin() + static_cast<std::ptrdiff_t>(std::min(count, data.size()))};
}

// The data built into the program, but for one resource that holds the given bytes instead.
DataSource replacing(std::string_view resource, const std::vector<std::uint8_t>& bytes)
{
    // The source keeps a view of the name and a reference to the bytes, so both must outlive the
    // host that uses it. Empty bytes still count as found: the caller gets an empty span, not a
    // missing resource.
    return [resource, &bytes](std::string_view path) -> std::optional<std::span<const std::uint8_t>> {
        return path == resource ? std::span<const std::uint8_t>(bytes) : findEmbeddedData(path);
    };
}

// The game's routines, with Created also showing the test the templates that the window handed over.
std::vector<NamedHandler> seeingTheTemplates(std::vector<NamedHandler> routines, const SpriteTemplates*& seen)
{
    for (NamedHandler& named : routines) {
        if (const auto* created = std::get_if<Handler<WindowCreated>>(&named.handler)) {
            // The game's handler is copied into the new one before the assignment replaces it;
            // keeping the pointer would leave it dangling. The variable behind seen is held by
            // reference and must live as long as the handlers.
            named.handler = Handler<WindowCreated>([&seen, game = *created](const WindowCreated& window) {
                seen = &window.templates;
                game(window);
            });
        }
    }
    return routines;
}

} // namespace

TEST(DamagedData, aTemplateWithoutItsPictureOrSoundLeavesAGameThatRunsWithoutCrashing)
{
    const std::array cases{
        DamagedData{":/assets/ball.gif", {}, Control::BallTemplate},
        DamagedData{":/assets/paddle.gif", firstBytes(":/assets/paddle.gif", 40), Control::PaddleTemplate},
        DamagedData{":/assets/block.jpg", {0xff, 0xd8, 0xff, 0x00, 0x13}, Control::BlockTemplate},
        DamagedData{":/assets/knock.wav", firstBytes(":/assets/knock.wav", 30), std::nullopt},
    };
    for (const DamagedData& damaged : cases) {
        SCOPED_TRACE(damaged.resource);
        QtHost host(testPlatform(), replacing(damaged.resource, damaged.bytes));
        Game game(host);
        host.initPlatform();
        const SpriteTemplates* templates = nullptr;
        host.loadWindow(seeingTheTemplates(game.handlers(), templates));
        WindowLoader& window = host.window();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.window()));

        // Still null here would mean that Created never ran.
        ASSERT_NE(templates, nullptr);
        if (damaged.spriteTemplate) {
            EXPECT_FALSE(templates->at(*damaged.spriteTemplate).hasPicture());
        }
        // The board holds one sprite more than its blocks in each case, so a template without its
        // picture still yields sprites.
        EXPECT_EQ(host.window().canvasWidget()->canvas().sprites().size(), 1u + blocksOnBoard);
        // Play on for a while: launch, steer, let the ball go where it goes.
        QTest::keyClick(window.canvasWidget(), Qt::Key_Space);
        EXPECT_EQ(game.state().ballLaunched, 1);
        QTest::keyPress(window.canvasWidget(), Qt::Key_Left);
        // The wait runs the event loop with the arrow held, so steering and the ball's flight go
        // on with the damaged data.
        QTest::qWait(400);
        QTest::keyRelease(window.canvasWidget(), Qt::Key_Left);
        EXPECT_TRUE(window.isOpen());

        window.window()->close();
    }
}

TEST(DamagedData, aBackgroundTileThatDoesNotDecodeLeavesThePlayFieldInTheCanvasColour)
{
    // This needs a name of its own, declared before the host, because the data source refers to
    // these bytes without copying them.
    const std::vector<std::uint8_t> damagedTile = firstBytes(":/assets/background.png", 60);
    QtHost host(testPlatform(), replacing(":/assets/background.png", damagedTile));
    Game game(host);
    host.initPlatform();
    host.loadWindow(game.handlers());
    WindowLoader& window = host.window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.window()));

    const QImage shown = window.canvasWidget()->grab().toImage();
    // Below the blocks and above the paddle nothing stands on the canvas.
    for (const QPoint point : {QPoint(0, 0), QPoint(10, 300), QPoint(600, 400), QPoint(687, 495)})
        EXPECT_EQ(shown.pixelColor(point), QColor(0, 128, 0)) << point.x() << ", " << point.y();

    window.window()->close();
}
