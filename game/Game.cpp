#include "game/Game.h"

#include "core/RealMath.h"

namespace zelvor {

namespace {

// How close two edges must be to count as touching.
constexpr double contactMargin = 1e-7;

} // namespace

int startProgram(Host& host)
{
    Game game(host);
    return game.run();
}

int Game::run()
{
    m_host.initPlatform();
    resetFloatingPointEnvironment();
    initProgramState();
    m_host.setEndHook(onProgramEnd);
    const std::vector<NamedHandler> routines = handlers();
    m_host.loadWindow(routines);
    m_host.runEventLoop();
    return 0;
}

void Game::initProgramState()
{
    // The state needs nothing beyond its start at 0.
}

void Game::onProgramEnd() {}

std::vector<NamedHandler> Game::handlers()
{
    return {
        {"onWindowCreated", Handler<WindowCreated>([this](const WindowCreated& e) { onWindowCreated(e); })},
        {"onCanvasCharInput", Handler<CharInput>([this](const CharInput& e) { onCanvasCharInput(e.charCode); })},
        {"onSpriteCollision", Handler<SpriteCollision>([this](const SpriteCollision& e) {
             onSpriteCollision(e.mover, e.leftBefore, e.topBefore, e.other);
         })},
        {"onBoundaryCollision", Handler<BoundaryCollision>([this](const BoundaryCollision& e) {
             onBoundaryCollision(e.sprite, e.leftBefore, e.topBefore, e.edges);
         })},
    };
}

void Game::onWindowCreated(const WindowCreated& window)
{
    m_canvas = &window.canvas;
    m_templates = &window.templates;
    setUpBoard();
}

const SpriteTemplate& Game::spriteTemplate(Control control) const
{
    assume(m_templates != nullptr, "the window's templates, handed over by Created");
    static const SpriteTemplate none;
    const auto found = m_templates->find(control);
    return found == m_templates->end() ? none : found->second;
}

void Game::setUpBoard()
{
    const SpriteTemplate& paddle = spriteTemplate(Control::PaddleTemplate);
    const SpriteTemplate& block = spriteTemplate(Control::BlockTemplate);

    // The paddle stands centred on the bottom edge, its left truncated, not rounded.
    const double paddleLeft = (canvas().width() - canvas().templateWidth(paddle)) / 2.0;
    const double paddleTop = static_cast<double>(canvas().height()) - canvas().templateHeight(paddle);
    m_state.paddleId = canvas().createSprite(paddle, truncateToInt(paddleLeft), truncateToInt(paddleTop));

    // The blocks start where the block template stands on the window, row by row from the top, and
    // touch each other: the pitch is the picture's size, not the template control's.
    for (int row = 1; row <= boardRows; ++row) {
        for (int column = 1; column <= boardColumns; ++column) {
            const double left = m_host.controlLeft(Control::BlockTemplate) +
                                static_cast<double>(column - 1) * canvas().templateWidth(block);
            const double top = m_host.controlTop(Control::BlockTemplate) +
                               static_cast<double>(row - 1) * canvas().templateHeight(block);
            canvas().createSprite(block, truncateToInt(left), truncateToInt(top));
        }
    }
}

void Game::onCanvasCharInput(int charCode)
{
    if (charCode != CharacterCode::space || m_state.ballLaunched != 0)
        return;
    m_state.ballLaunched = 1;
    const SpriteTemplate& ball = spriteTemplate(Control::BallTemplate);
    m_state.ballId = canvas().createSprite(ball, m_host.controlLeft(Control::BallTemplate),
                                           m_host.controlTop(Control::BallTemplate));
    // Up and a little to the left.
    m_state.launchHeading = truncateToInt(randomInt(m_random, 1, launchDraws) + launchHeadingBase);
    canvas().setSpriteHeading(m_state.ballId, m_state.launchHeading);
    canvas().startAutoForward(m_state.ballId, ballStep, ballIntervalMs,
                              {.stopOnSpriteHit = true, .destroyOnStop = true});
    canvas().setKeySteering({.sprite = m_state.paddleId,
                             .step = paddleStep,
                             .interval = paddleIntervalMs,
                             .keyLeft = VirtualKey::left,
                             .keyRight = VirtualKey::right});
}

void Game::onSpriteCollision(int moverId, int leftBefore, int topBefore, int otherId)
{
    SpriteId ball = 0;
    SpriteId hitSprite = 0;
    if (moverId == m_state.ballId) {
        ball = moverId;
        hitSprite = otherId;
    } else if (otherId == m_state.ballId) {
        ball = otherId;
        hitSprite = moverId;
    } else {
        return; // Neither sprite is the ball.
    }

    if (ball == moverId) {
        // The ball goes back to where it stood before its step.
        canvas().moveSpriteTo(ball, leftBefore, topBefore, CollisionDetection::On);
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
        canvas().moveSpriteTo(ball, left, top, CollisionDetection::On);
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
    const bool beside =
        (ballLeft + ballWidth) - otherLeft <= contactMargin || ballLeft - (otherLeft + otherWidth) >= -contactMargin;
    const bool aboveOrBelow =
        (ballTop + ballHeight) - otherTop <= contactMargin || ballTop - (otherTop + otherHeight) >= -contactMargin;
    const double heading = canvas().spriteHeading(ball);
    const int newHeading = (!beside && aboveOrBelow) ? truncateToInt(180.0 - heading) : truncateToInt(heading * -1.0);

    if (hitSprite != m_state.paddleId)
        canvas().destroySprite(hitSprite);
    setNormalisedHeading(ball, newHeading);
    sendBallOn(ball);
}

void Game::onBoundaryCollision(int spriteId, int /*leftBefore*/, int /*topBefore*/, int edges)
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

void Game::gameOver()
{
    m_state.ballLaunched = 0;
    // The paddle keeps its binding but loses its keys until the next launch.
    canvas().setKeySteering({.sprite = m_state.paddleId, .step = paddleStep, .interval = paddleIntervalMs});
    canvas().stopAutoForward(m_state.ballId);
    m_host.showMessageBox(gameOverText, MessageBoxFlags::iconInformation, gameOverTitle);
    canvas().destroyAllSprites();
    setUpBoard();
}

// The ball goes on along its new heading with every stop option off.
void Game::sendBallOn(SpriteId ball)
{
    canvas().startAutoForward(ball, ballStep, ballIntervalMs, {.edgeStopMode = EdgeStopMode::Never});
}

void Game::setNormalisedHeading(SpriteId sprite, int newHeading)
{
    canvas().setSpriteHeading(sprite, truncateToInt(realRemainder(newHeading, 360.0)));
}

} // namespace zelvor
