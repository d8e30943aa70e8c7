// The game in motion: the launch, the bounces off sprites and edges, and game over.
#include "Game.h"

#include "GameHost.h"
#include "Random.h"
#include "RealMath.h"

namespace {

constexpr int space = 32;
// Virtual-key codes of the arrow keys that steer the paddle.
constexpr int keyLeftArrow = 37;
constexpr int keyRightArrow = 39;
constexpr int ballStep = 4;
constexpr int ballIntervalMs = 10;
constexpr int paddleStep = 8;
// How close two edges must be to count as touching.
constexpr double contactMargin = 1e-7;
constexpr std::string_view gameOverTitle = "提示：";
constexpr std::string_view gameOverText = "游戏结束，官方网站zelvor.example";

SpriteCanvas& canvas()
{
    return gameHost().canvas();
}

// The ball goes on along its new heading with every stop option off.
void sendBallOn(SpriteId ball)
{
    canvas().startAutoForward(ball, ballStep, ballIntervalMs, {.edgeStopMode = 0});
}

void setNormalisedHeading(SpriteId sprite, int newHeading)
{
    canvas().setSpriteHeading(sprite, truncateToInt(realRemainder(newHeading, 360.0)));
}

void gameOver()
{
    GameState& state = gameState();
    state.ballLaunched = 0;
    // The paddle keeps its binding but loses its keys until the next launch.
    canvas().setKeySteering({.sprite = state.paddleId, .step = paddleStep});
    canvas().stopAutoForward(state.ballId);
    gameHost().showMessageBox(gameOverText, MessageBoxFlags::iconInformation, gameOverTitle);
    canvas().destroyAllSprites();
    setUpBoard();
}

} // namespace

void onCanvasCharInput(int charCode)
{
    GameState& state = gameState();
    if (charCode != space || state.ballLaunched != 0)
        return;
    state.ballLaunched = 1;
    const SpriteTemplate& ball = gameHost().spriteTemplate(Control::BallTemplate);
    state.ballId = canvas().createSprite(ball, gameHost().controlLeft(Control::BallTemplate),
                                         gameHost().controlTop(Control::BallTemplate));
    // Up and a little to the left: -29 to -20 degrees.
    state.launchHeading = truncateToInt(randomInt(1, 10) + (-30.0));
    canvas().setSpriteHeading(state.ballId, state.launchHeading);
    canvas().startAutoForward(state.ballId, ballStep, ballIntervalMs, {.stopOnSpriteHit = true, .destroyOnStop = true});
    canvas().setKeySteering(
        {.sprite = state.paddleId, .step = paddleStep, .keyLeft = keyLeftArrow, .keyRight = keyRightArrow});
}

void onSpriteCollision(int moverId, int leftBefore, int topBefore, int otherId)
{
    const GameState& state = gameState();
    SpriteId ball = 0;
    SpriteId hitSprite = 0;
    if (moverId == state.ballId) {
        ball = moverId;
        hitSprite = otherId;
    } else if (otherId == state.ballId) {
        ball = otherId;
        hitSprite = moverId;
    } else {
        return; // Neither sprite is the ball.
    }

    if (ball == moverId) {
        // The ball goes back to where it stood before its step.
        canvas().moveSpriteTo(ball, leftBefore, topBefore, true);
    } else {
        // The paddle was steered into the ball: the ball is carried along by the paddle's own
        // displacement, so it stands where it stood relative to the paddle before the contact and
        // is never left inside it. A ball that the paddle would push into a side wall has no room
        // there: it is lifted onto the paddle instead, and bounces off its top. Pushed past the
        // wall, it would stick between wall and paddle, and could drop out of the field without
        // ever crossing the bottom edge alone, which would leave the game waiting for ever.
        const int dx = canvas().spriteLeft(hitSprite) - leftBefore;
        const int dy = canvas().spriteTop(hitSprite) - topBefore;
        int left = canvas().spriteLeft(ball) + dx;
        int top = canvas().spriteTop(ball) + dy;
        if (left < 0 || left + canvas().spriteWidth(ball) > canvas().width()) {
            left = canvas().spriteLeft(ball);
            top = canvas().spriteTop(hitSprite) - canvas().spriteHeight(ball);
        }
        canvas().moveSpriteTo(ball, left, top, true);
    }

    // Side contact when the ball lies wholly left or right of the other sprite, top-or-bottom
    // contact when wholly above or below, and side contact again when they still overlap.
    const double ballLeft = canvas().spriteLeft(ball);
    const double ballTop = canvas().spriteTop(ball);
    const double ballWidth = canvas().spriteWidth(ball);
    const double ballHeight = canvas().spriteHeight(ball);
    const double otherLeft = canvas().spriteLeft(hitSprite);
    const double otherTop = canvas().spriteTop(hitSprite);
    const double otherWidth = canvas().spriteWidth(hitSprite);
    const double otherHeight = canvas().spriteHeight(hitSprite);
    const bool beside = (ballLeft + ballWidth) - otherLeft <= contactMargin ||
                        ballLeft - (otherLeft + otherWidth) >= -contactMargin;
    const bool aboveOrBelow = (ballTop + ballHeight) - otherTop <= contactMargin ||
                              ballTop - (otherTop + otherHeight) >= -contactMargin;
    const double heading = canvas().spriteHeading(ball);
    const int newHeading = (!beside && aboveOrBelow) ? truncateToInt(180.0 - heading) : truncateToInt(heading * -1.0);

    if (hitSprite != state.paddleId)
        canvas().destroySprite(hitSprite);
    setNormalisedHeading(ball, newHeading);
    sendBallOn(ball);
}

void onBoundaryCollision(int spriteId, int /*leftBefore*/, int /*topBefore*/, int edges)
{
    if (edges == BoundaryCode::bottom) {
        gameOver();
        return;
    }
    const double heading = canvas().spriteHeading(spriteId);
    // Only the top edge alone turns the ball vertically; corners turn it horizontally.
    const int newHeading = edges == BoundaryCode::top ? truncateToInt(180.0 - heading) : truncateToInt(heading * -1.0);
    setNormalisedHeading(spriteId, newHeading);
    sendBallOn(spriteId);
}
