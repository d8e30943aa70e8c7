/*
 * Checks how the ball's heading changes at the canvas edges, the blocks and the paddle, and what
 * each hit destroys. Tests launch first, because only then is there a ball to place, then put it
 * at a chosen spot and heading and tick the host until the canvas raises the expected event.
 * Headings are degrees clockwise from straight up, so 90 is right and 180 is down. A side hit
 * turns heading h into 360 - h, and a hit from above or below turns it into 180 - h, taken modulo
 * 360.
 */
#include "tests/game/GameFixture.h"

using namespace zelvor;

namespace {

// Ticks until the canvas raises an event of this kind, at most three hundred ball steps; an event
// of no kind when none came.
CanvasEvent stepUntil(FakeHost& host, EventKind kind)
{
    // Events raised before the call are counted first, so events[seen] is the first new one even
    // when a single tick raises several.
    const std::size_t seen = host.events.ofKind(kind).size();
    for (int i = 0; i < 600; ++i) {
        host.tick();
        const std::vector<CanvasEvent> events = host.events.ofKind(kind);
        if (events.size() > seen)
            return events[seen];
    }
    // ADD_FAILURE marks the test as failed but does not stop it, so the caller still needs an
    // event to look at.
    ADD_FAILURE() << "no such event";
    return {};
}

// Edges add up as bits: 1 is left, 2 top, 4 right and 8 bottom, so the top left corner is 3 and
// the bottom right one 12.
struct EdgeCase {
    const char* name;
    int left, top, heading;
    int edges;
    int headingAfter;
    bool gameOver = false;
};

class EdgeBounce : public GameTest, public testing::WithParamInterface<EdgeCase> {};

} // namespace

TEST_P(EdgeBounce, mirrorsTheHeadingForTheEdgesCrossed)
{
    const EdgeCase& c = GetParam();
    launch();
    placeBall(c.left, c.top, c.heading);
    canvas().startAutoForward(ball(), ballStep, ballIntervalMs); // as every bounce before this one left it
    // After a game over the board is rebuilt without a ball, so the heading can be read only while
    // the message box is open. The other cases open no box and are checked further down.
    host.whileMessageBoxOpen = [&] { EXPECT_EQ(canvas().spriteHeading(ball()), c.headingAfter); };

    // The event carries the position from before the crossing step, which is the case's own
    // starting place because the first step already crosses.
    EXPECT_EQ(stepUntil(host, EventKind::BoundaryCollision), CanvasEvent::boundary(ball(), c.left, c.top, c.edges));
    EXPECT_EQ(host.messageBoxes.size(), c.gameOver ? 1u : 0u);
    EXPECT_EQ(state().ballLaunched, c.gameOver ? 0 : 1);
    if (!c.gameOver) {
        EXPECT_EQ(canvas().spriteHeading(ball()), c.headingAfter);
        EXPECT_TRUE(canvas().isMoving(ball()));
    }
}

// On the left edge 335 becomes 360 - 335 = 25, and on the top 25 becomes 180 - 25 = 155. Corners
// follow the side rule alone, so 205 at the bottom left becomes 155 and the ball stays in play.
// Only the bottom edge by itself ends the game, with the heading left at 180.
INSTANTIATE_TEST_SUITE_P(
    Game, EdgeBounce,
    testing::Values(EdgeCase{"left_335", 0, 200, 335, 1, 25}, EdgeCase{"top_25", 300, 0, 25, 2, 155},
                    EdgeCase{"right_155", 668, 200, 155, 4, 205}, EdgeCase{"top_0", 300, 0, 0, 2, 180},
                    EdgeCase{"right_90", 668, 200, 90, 4, 270}, EdgeCase{"topLeft_335", 0, 0, 335, 3, 25},
                    EdgeCase{"topRight_25", 668, 0, 25, 6, 335}, EdgeCase{"bottomLeft_205", 0, 476, 205, 9, 155},
                    EdgeCase{"bottomRight_155", 668, 476, 155, 12, 205},
                    EdgeCase{"bottomAlone_180", 100, 476, 180, 8, 180, true}),
    [](const testing::TestParamInfo<EdgeCase>& info) { return info.param.name; });

// At the corner 335 turns into 25, which still points up, so the next event is the top edge alone
// and gives 155.
TEST_F(GameTest, aCornerTurnsTheBallOnlySidewaysAndTheTopAloneLaterTurnsItDown)
{
    launch();
    placeBall(0, 0, 335);
    EXPECT_EQ(stepUntil(host, EventKind::BoundaryCollision).boundaryHit().edges, 3);
    EXPECT_EQ(canvas().spriteHeading(ball()), 25);
    EXPECT_EQ(stepUntil(host, EventKind::BoundaryCollision).boundaryHit().edges, 2);
    EXPECT_EQ(canvas().spriteHeading(ball()), 155);
}

TEST_F(GameTest, aBallThatOnlyTouchesAnEdgeKeepsItsHeading)
{
    launch();
    placeBall(300, ballStep, 0); // the next step puts its top row exactly on y = 0
    stepBall();
    EXPECT_EQ(canvas().spriteTop(ball()), 0);
    EXPECT_TRUE(host.events.ofKind(EventKind::BoundaryCollision).empty());
    EXPECT_EQ(canvas().spriteHeading(ball()), 0);
    // The top row is already at 0, so this step would leave the canvas, and that is what counts as
    // a crossing.
    stepBall();
    EXPECT_EQ(host.events.ofKind(EventKind::BoundaryCollision).size(), 1u);
    EXPECT_EQ(canvas().spriteHeading(ball()), 180);
}

namespace {

// Where a case puts the ball: its top is counted from the top of the board's bottom row of blocks,
// wherever the board ends, or from the canvas's top.
enum class From { BottomRow, Canvas };

struct HitCase {
    const char* name;
    int left, top;
    From from;
    int heading;
    SpriteId hit;
    int headingAfter;
    bool hitDestroyed;
};

class SpriteBounce : public GameTest, public testing::WithParamInterface<HitCase> {};

} // namespace

TEST_P(SpriteBounce, putsTheBallBackMirrorsItAndKnocksOutBlocksOnly)
{
    const HitCase& c = GetParam();
    launch();
    // Block cases are placed relative to the bottom row, so they hold wherever the grid ends; the
    // paddle case uses canvas coordinates as they are.
    placeBall(c.left, c.from == From::BottomRow ? bottomRowTop() + c.top : c.top, c.heading);

    const CanvasEvent hit = stepUntil(host, EventKind::SpriteCollision);
    EXPECT_EQ(hit.sprite, ball());
    EXPECT_EQ(hit.spriteHit().other, c.hit);
    // Back where it stood before the step, heading on, and moving again.
    EXPECT_EQ(canvas().spriteLeft(ball()), hit.spriteHit().leftBefore);
    EXPECT_EQ(canvas().spriteTop(ball()), hit.spriteHit().topBefore);
    EXPECT_EQ(canvas().spriteHeading(ball()), c.headingAfter);
    EXPECT_TRUE(canvas().isMoving(ball()));
    EXPECT_EQ(canvas().exists(c.hit), !c.hitDestroyed);
    EXPECT_EQ(host.sound.count(TestSound::knock), c.hitDestroyed ? 1 : 0);
    EXPECT_EQ(paddle(), firstPaddleId);
    EXPECT_TRUE(canvas().exists(paddle()));
    // The step that hit the paddle has been undone, so no overlap may remain that could raise the
    // same hit again.
    EXPECT_FALSE(ballOverlapsPaddle());
}

// From below, 335 gives 180 - 335 = -155, which is 205; on a block's left side 25 gives 335. In
// the last case the ball reaches under two neighbours, and the event names the one in column 2,
// with a single knock.
INSTANTIATE_TEST_SUITE_P(
    Game, SpriteBounce,
    testing::Values(
        HitCase{"fromBelowABlocksMiddle_335", 310, 20, From::BottomRow, 335, blockAt(boardRows, 3), 205, true},
        HitCase{"ontoThePaddle_155", 330, 455, From::Canvas, 155, firstPaddleId, 25, false},
        HitCase{"atABlocksLeftSide_25", 59, 4, From::BottomRow, 25, blockAt(boardRows, 1), 335, true},
        HitCase{"underTwoBlocksTheLaterOne_0", 166, 18, From::BottomRow, 0, blockAt(boardRows, 2), 180, true}),
    [](const testing::TestParamInfo<HitCase>& info) { return info.param.name; });

TEST_F(GameTest, aBallThatMeetsABlockOnlyWithATransparentCornerGoesOn)
{
    launch();
    // Its top-right corner, transparent, comes to lie on the bottom-left block's bottom-left corner.
    placeBall(gridLeft() - 18, gridBottom() - 1 + ballStep, 0);
    stepBall();
    // The ball's top row now lies on the block's last row, so the rectangles overlap; the missing
    // event shows that transparent pixels do not count as contact.
    ASSERT_EQ(canvas().spriteTop(ball()), gridBottom() - 1);
    EXPECT_TRUE(host.events.ofKind(EventKind::SpriteCollision).empty());
    EXPECT_EQ(canvas().spriteHeading(ball()), 0);
    EXPECT_TRUE(canvas().exists(blockAt(boardRows, 1)));
    // One step further its disc reaches the block.
    stepBall();
    EXPECT_FALSE(canvas().exists(blockAt(boardRows, 1)));
}

TEST_F(GameTest, thePaddleAndTheBlocksNeverCollide)
{
    // Both moves lay the paddle over blocks with detection on, so the silence shows that this pair
    // is ignored, not that nobody looked.
    canvas().moveSpriteTo(paddle(), gridLeft(), bottomRowTop(), CollisionDetection::On);
    canvas().moveSpriteTo(paddle(), gridLeft() + 20, bottomRowTop() + blockHeight() / 2, CollisionDetection::On);
    EXPECT_TRUE(host.events.ofKind(EventKind::SpriteCollision).empty());
    EXPECT_EQ(canvas().sprites().size(), spritesOnBoard);
}

TEST_F(GameTest, afterTheLastBlockTheBallStillBouncesOffThePaddleAndTheWalls)
{
    // The last block is left for the ball. The blocks destroyed here directly count towards the
    // knocks expected at the end, so the sound goes with a block's destruction and not with the
    // ball's hit.
    for (SpriteId block = firstBlockId; block < lastBlockId; ++block)
        canvas().destroySprite(block);
    // The ball flies straight up and down at left 500, so the paddle is moved to where it will
    // come down.
    canvas().moveSpriteTo(paddle(), 470, paddleStartTop());
    launch();
    placeBall(500, gridBottom() + 13, 0);

    // Each call waits for an event newer than itself, so these checks follow the flight in order:
    // up to the block, down to the paddle, then up through the emptied grid to the top edge.
    EXPECT_EQ(stepUntil(host, EventKind::SpriteCollision).spriteHit().other, lastBlockId);
    EXPECT_EQ(canvas().spriteHeading(ball()), 180);
    EXPECT_EQ(canvas().sprites().size(), 2u);
    EXPECT_EQ(stepUntil(host, EventKind::SpriteCollision).spriteHit().other, paddle());
    EXPECT_EQ(canvas().spriteHeading(ball()), 0);
    EXPECT_EQ(stepUntil(host, EventKind::BoundaryCollision).boundaryHit().edges, BoundaryCode::top);
    EXPECT_EQ(canvas().spriteHeading(ball()), 180);
    EXPECT_EQ(host.sound.count(TestSound::knock), blocksOnBoard);
    EXPECT_EQ(state().ballLaunched, 1);
}
