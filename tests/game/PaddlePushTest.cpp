#include "tests/game/GameFixture.h"

#include <string>

using namespace zelvor;

namespace {

struct Push {
    std::string name;
    int paddleLeft;
    int ballLeft;
    int ballTop;
    int heading;
    int key;
};

// The paddle steered sideways into a ball coming down beside it, at both ends of the field and
// from both sides: towards the near wall with the ball between, and away from it with the ball
// ahead. The ball starts level with the paddle or just above it, falling left, right or straight.
std::vector<Push> pushes()
{
    struct Side {
        const char* name;
        int paddleLeft;
        int ballLeft;
        int key;
    };
    const Side sides[] = {
        {"leftEndTowardTheWall", 36, 12, VirtualKey::left},
        {"leftEndAwayFromTheWall", 4, 84, VirtualKey::right},
        {"rightEndTowardTheWall", 580, 656, VirtualKey::right},
        {"rightEndAwayFromTheWall", 612, 588, VirtualKey::left},
    };
    std::vector<Push> result;
    for (const Side& side : sides) {
        for (const int top : {452, 462, 470}) {
            for (const int heading : {155, 180, 205}) {
                result.push_back(
                    {std::string(side.name) + "_top" + std::to_string(top) + "_heading" + std::to_string(heading),
                     side.paddleLeft, side.ballLeft, top, heading, side.key});
            }
        }
    }
    return result;
}

class PaddlePush : public GameTest, public testing::WithParamInterface<Push> {
protected:
    // -1 when the ball is left of the paddle's middle, 1 when right of it, 0 when it is not level
    // with the paddle at all.
    int sideOfThePaddle()
    {
        const int ballTop = canvas().spriteTop(ball());
        const int paddleTop = canvas().spriteTop(paddle());
        if (ballTop + canvas().spriteHeight(ball()) <= paddleTop ||
            ballTop >= paddleTop + canvas().spriteHeight(paddle()))
            return 0;
        const int ballMiddle = 2 * canvas().spriteLeft(ball()) + canvas().spriteWidth(ball());
        const int paddleMiddle = 2 * canvas().spriteLeft(paddle()) + canvas().spriteWidth(paddle());
        return ballMiddle < paddleMiddle ? -1 : 1;
    }
};

} // namespace

TEST_P(PaddlePush, theBallNeverEndsInsideThePaddleNorPassesThroughItNorStopsInPlay)
{
    const Push& push = GetParam();
    launch();
    canvas().moveSpriteTo(paddle(), push.paddleLeft, paddleStartTop());
    placeBall(push.ballLeft, push.ballTop, push.heading);
    canvas().startAutoForward(ball(), ballStep, ballIntervalMs);
    host.keys.press(push.key);

    int side = sideOfThePaddle();
    for (int tick = 0; tick < 600 && host.messageBoxes.empty(); ++tick) {
        if (tick == 300)
            host.keys.releaseAll();
        host.tick();
        ASSERT_FALSE(ballOverlapsPaddle()) << "after tick " << tick;
        // Level with the paddle from one tick to the next, it must stay on its side.
        const int now = sideOfThePaddle();
        if (side != 0 && now != 0) {
            ASSERT_EQ(now, side) << "the ball went through the paddle at tick " << tick;
        }
        side = now;
        // A ball that stands still while the game runs would leave it waiting for ever.
        if (state().ballLaunched) {
            ASSERT_TRUE(canvas().isMoving(ball())) << "the ball stopped at tick " << tick;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Game, PaddlePush, testing::ValuesIn(pushes()),
                         [](const testing::TestParamInfo<Push>& info) { return info.param.name; });
