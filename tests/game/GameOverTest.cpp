#include "tests/game/GameFixture.h"

#include <numeric>

using namespace zelvor;

TEST_F(GameTest, gameOverFreezesBallAndPaddleShowsTheBoxAndRebuildsOnlyAfterItIsDismissed)
{
    launch();
    host.keys.press(VirtualKey::left); // held all through the box
    struct AtTheBox {
        int ballLaunched = -1;
        bool ballMoving = true;
        bool ballExists = false;
        int ballTop = 0;
        int ballBottom = 0;
        int ballLeft = 0;
        int paddleLeft = 0;
        KeySteering steering;
        std::size_t sprites = 0;
        std::size_t events = 0;
    };
    AtTheBox before;
    AtTheBox after;
    const auto look = [&](AtTheBox& seen) {
        seen.ballLaunched = state().ballLaunched;
        seen.ballMoving = canvas().isMoving(ball());
        seen.ballExists = canvas().exists(ball());
        seen.ballLeft = canvas().spriteLeft(ball());
        seen.ballTop = canvas().spriteTop(ball());
        seen.ballBottom = seen.ballTop + canvas().spriteHeight(ball());
        seen.paddleLeft = canvas().spriteLeft(paddle());
        seen.steering = canvas().keySteering().value_or(KeySteering{});
        seen.sprites = canvas().sprites().size();
        seen.events = host.events.all().size();
    };
    host.whileMessageBoxOpen = [&] {
        look(before);
        host.ticks(40); // the timer goes on while the box is open
        look(after);
    };

    placeBall(668, 440, 155); // off the right wall, then down past the bottom edge
    for (int i = 0; i < 100 && host.messageBoxes.empty(); ++i)
        host.tick();
    ASSERT_EQ(host.messageBoxes.size(), 1u);
    EXPECT_EQ(host.messageBoxes[0].text, gameOverText);
    EXPECT_EQ(host.messageBoxes[0].flags, MessageBoxFlags::iconInformation);
    EXPECT_EQ(host.messageBoxes[0].title, gameOverTitle);

    // While the box is open: the game is over, the paddle has no keys, the ball stands still just
    // past the bottom edge and nothing moves or happens, however many ticks arrive.
    EXPECT_EQ(before.ballLaunched, 0);
    EXPECT_FALSE(before.ballMoving);
    EXPECT_TRUE(before.ballExists);
    EXPECT_GT(before.ballBottom, canvas().height());
    EXPECT_EQ(before.steering.sprite, firstPaddleId);
    EXPECT_EQ(before.steering.step, paddleStep);
    EXPECT_EQ(before.steering.interval, paddleIntervalMs);
    EXPECT_EQ(before.steering.keyLeft + before.steering.keyRight, 0);
    EXPECT_EQ(before.sprites, spritesOnBoard + 1);
    EXPECT_EQ(after.ballLeft, before.ballLeft);
    EXPECT_EQ(after.ballTop, before.ballTop);
    EXPECT_EQ(after.paddleLeft, before.paddleLeft);
    EXPECT_EQ(after.events, before.events);

    // The bottom edge alone ended it; after the box every old sprite went, in list order, each
    // block with its knock, and a new board stands.
    const std::vector<CanvasEvent>& events = host.events.all();
    const CanvasEvent crossing = events[before.events - 2];
    EXPECT_EQ(crossing.kind, EventKind::BoundaryCollision);
    EXPECT_EQ(crossing.boundaryHit().edges, BoundaryCode::bottom);
    std::vector<CanvasEvent> expectedAfterBox;
    for (SpriteId id = firstPaddleId; id <= firstBallId; ++id)
        expectedAfterBox.push_back(CanvasEvent::destroying(id));
    EXPECT_EQ(std::vector<CanvasEvent>(events.begin() + static_cast<long>(before.events), events.end()),
              expectedAfterBox);
    EXPECT_EQ(host.sound.count(TestSound::knock), blocksOnBoard);
    std::vector<SpriteId> newBoard(spritesOnBoard);
    std::iota(newBoard.begin(), newBoard.end(), secondPaddleId);
    EXPECT_EQ(spriteIds(), newBoard);
    EXPECT_EQ(state().ballLaunched, 0);
}

TEST_F(GameTest, aBounceAtTheSideGoesOnAndTheBottomEdgeStopsTheBallBeforeTheBoardIsCleared)
{
    launch();
    placeBall(668, 440, 155);
    for (int i = 0; i < 100 && host.messageBoxes.empty(); ++i)
        host.tick();
    const std::vector<CanvasEvent> significant = host.events.significant();
    // One bounce off the right wall, then the bottom edge; the ball's motion ends with
    // AutoForwardStopped before the board is cleared.
    ASSERT_GE(significant.size(), 4u);
    EXPECT_EQ(significant[0], CanvasEvent::boundary(firstBallId, 668, 440, BoundaryCode::right));
    EXPECT_EQ(significant[1].kind, EventKind::BoundaryCollision);
    EXPECT_EQ(significant[1].boundaryHit().edges, BoundaryCode::bottom);
    EXPECT_EQ(significant[2], CanvasEvent::stopped(firstBallId));
    EXPECT_EQ(significant[3], CanvasEvent::destroying(firstPaddleId));
}

TEST(MessageBoxCall, withItsTextAloneHasNoStyleBitsAndTheInformationCaption)
{
    FakeHost fake;
    Host& host = fake;
    host.showMessageBox("文字");
    host.showMessageBox("文字", MessageBoxFlags::yesNo);
    ASSERT_EQ(fake.messageBoxes.size(), 2u);
    EXPECT_EQ(fake.messageBoxes[0].flags, 0);
    EXPECT_EQ(fake.messageBoxes[0].title, "信息：");
    EXPECT_EQ(fake.messageBoxes[1].flags, MessageBoxFlags::yesNo);
    EXPECT_EQ(fake.messageBoxes[1].title, "信息：");
}
