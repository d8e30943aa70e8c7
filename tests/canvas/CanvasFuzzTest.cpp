// Random sequences of canvas operations and ticks, with handlers that destroy and create sprites
// in the middle of them, checked against what must always hold.
#include "tests/support/TestCanvas.h"
#include "tests/support/TestPictures.h"
#include "tests/support/TestTemplates.h"

#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <sstream>
#include <vector>

using namespace zelvor;

namespace {

// The six drawn here span layers -1 to 1 and types 0 to 2, with solid, hollow and partly
// transparent pictures, so that random meetings fall on both sides of the collision rule.
std::vector<SpriteTemplate> fuzzTemplates()
{
    std::vector<SpriteTemplate> templates;
    // The reference returned is good only until the next push_back, which may move the vector's
    // elements, so a template's extra settings must be finished before another is added.
    const auto add = [&](Picture picture, int layer, int type, bool collide) -> SpriteTemplate& {
        TemplateSettings settings = collidingSettings(layer, type);
        settings.collideAllowed = collide;
        templates.push_back(templateFromPicture(picture, settings));
        return templates.back();
    };
    add(pictureFromRows({"####", "####", "####"}), 0, 0, true);
    add(pictureFromRows({".#.", "###", ".#."}), 0, 1, true);
    add(pictureFromRows({"####", "#..#", "####"}), 1, 0, true).settings.rotateFollow = true;
    add(pictureFromRows({"#"}), -1, 2, true).destroySound = TestSound::knock;
    // Ticks of 100 ms or more, which operate() makes now and then, pass this sprite's 40 ms in one
    // go.
    add(pictureFromRows({"###"}), 0, 2, false).settings.existTimeMs = 40;
    SpriteTemplate& animated = add(pictureFromRows({"##"}), 0, 1, true);
    animated.settings.playGif = true;
    animated.settings.gifAutoDestroy = 3;
    animated.frames = std::make_shared<const std::vector<PictureFrame>>(
        std::vector<PictureFrame>{{pictureFromRows({"##"}), 20}, {pictureFromRows({"#."}), 20}});
    templates.push_back(SpriteTemplate{}); // no picture at all
    templates.push_back(ballTemplate());
    return templates;
}

// Keeps its own account of the living sprites, from the ids that createSprite returns and the
// SpriteDestroying events, and compares it with the canvas's list after each operation. Operations
// and handlers draw from one generator, so adding or removing a single pick changes everything
// that follows it in a run.
class FuzzRun {
public:
    explicit FuzzRun(std::uint32_t seed)
        : m_random(seed)
        , m_templates(fuzzTemplates())
    {
        // Both callbacks hold `this`, so a run has to stay where it was constructed: a copy's
        // canvas would call back into the first object.
        m_test.listener.onEvent = [this](const CanvasEvent& event) { onEvent(event); };
        // One move in twenty is refused at the top level. Moves made while a handler is reacting
        // are allowed without drawing a number.
        m_test.listener.allowMove = [this](const CanvasEvent&) { return m_depth > 0 || pick(20) != 0; };
    }

    // Failed EXPECTs are recorded and the run goes on; only a fatal failure ends it early.
    void run(int operations)
    {
        for (int i = 0; i < operations && !::testing::Test::HasFatalFailure(); ++i) {
            m_step = i;
            operate();
            checkInvariants();
        }
    }

private:
    // Gives 0 to count - 1, and count must be above zero. The remainder is taken unsigned, so that
    // a large random number cannot turn negative.
    int pick(int count) { return static_cast<int>(m_random() % static_cast<std::uint32_t>(count)); }
    // Both ends are included: between(-3, 3) is -3 + pick(7), which is -3 to 3.
    int between(int low, int high) { return low + pick(high - low + 1); }

    // Mostly a sprite in the list, but one time in eight, or when the list is empty, a number from
    // -2 to two past the newest id. That range takes in negative ids, zero, sprites already
    // destroyed and ids not handed out yet, so the canvas's calls also meet ids that name nothing.
    SpriteId someId()
    {
        const auto& sprites = m_test.canvas.sprites();
        if (sprites.empty() || pick(8) == 0)
            return between(-2, m_lastCreated + 2);
        return sprites[static_cast<std::size_t>(pick(static_cast<int>(sprites.size())))].id;
    }

    // Positions reach ten pixels past each edge of the 60 x 40 canvas, so sprites also start
    // partly or wholly outside.
    SpriteId create()
    {
        const SpriteTemplate& chosen =
            m_templates[static_cast<std::size_t>(pick(static_cast<int>(m_templates.size())))];
        const SpriteId id = m_test.canvas.createSprite(chosen, between(-10, 70), between(-10, 50), pick(10) != 0);
        // Ids must go up by one and not be reused. The order within a layer, checked later, rests
        // on this.
        EXPECT_EQ(id, m_lastCreated + 1) << where();
        m_lastCreated = id;
        m_alive.insert(id);
        return id;
    }

    // Steps of -1 and 0 and an interval of 0 are drawn on purpose, beside ordinary ones. The cast
    // relies on EdgeStopMode taking the values 0 to 3.
    void startMotion(SpriteId id)
    {
        ForwardMotionOptions options;
        options.maxDistance = pick(3) == 0 ? between(1, 40) : 0;
        options.maxTime = pick(3) == 0 ? between(1, 200) : 0;
        options.stopOnSpriteHit = pick(2) == 0;
        options.edgeStopMode = static_cast<EdgeStopMode>(between(0, 3));
        options.destroyOnStop = pick(10) == 0;
        m_test.canvas.startAutoForward(id, between(-1, 6), between(0, 20), options);
    }

    void operate()
    {
        SpriteCanvas& canvas = m_test.canvas;
        // Four numbers in sixteen create a sprite and one destroys one, so the canvas tends to
        // stay populated. The numbers without a case, 14 and 15, fall to the default and let time
        // pass.
        switch (pick(16)) {
        case 0:
        case 1:
        case 11:
        case 12: create(); break;
        case 2: canvas.destroySprite(someId()); break;
        case 3:
            // One operation in 160 clears the canvas, about 25 times in a run of 4000; more often
            // would leave few sprites to meet.
            if (pick(10) == 0)
                canvas.destroyAllSprites();
            break;
        case 4: {
            // Often onto another sprite, so that overlaps are common.
            const SpriteId target = someId();
            // Each axis is drawn apart, so about a quarter of these moves aim within three pixels
            // of the target on both.
            const int left = pick(2) ? canvas.spriteLeft(target) + between(-3, 3) : between(-10, 70);
            const int top = pick(2) ? canvas.spriteTop(target) + between(-3, 3) : between(-10, 50);
            canvas.moveSpriteTo(someId(), left, top, pick(3) != 0 ? CollisionDetection::On : CollisionDetection::Off);
            break;
        }
        // Up to two full turns either way, while checkInvariants() demands a stored heading from 0
        // to 359.
        case 5: canvas.setSpriteHeading(someId(), between(-720, 720)); break;
        case 6:
        case 7: startMotion(someId()); break;
        case 8: canvas.stopAutoForward(someId()); break;
        case 13: canvas.moveSpriteTo(someId(), between(-10, 70), between(-10, 50), CollisionDetection::On); break;
        case 9: {
            const std::array keys{0, VirtualKey::up, VirtualKey::down, VirtualKey::left, VirtualKey::right};
            // Keys are drawn independently, so one key may serve several directions, and 0 may
            // stand in for any of the four.
            const auto key = [&] { return keys[static_cast<std::size_t>(pick(keys.size()))]; };
            canvas.setKeySteering({.sprite = someId(),
                                   .step = between(-1, 8),
                                   .interval = between(-5, 15),
                                   .blockOnOverlap = pick(2) == 0,
                                   .animationMode = static_cast<AnimationMode>(between(0, 2)),
                                   .keyUp = key(),
                                   .keyDown = key(),
                                   .keyLeft = key(),
                                   .keyRight = key(),
                                   .keyTurnLeft = pick(4) == 0 ? TurnKey::left : 0,
                                   .keyTurnRight = pick(4) == 0 ? TurnKey::right : 0});
            break;
        }
        case 10: {
            const std::array keys{VirtualKey::up,    VirtualKey::down, VirtualKey::left,
                                  VirtualKey::right, TurnKey::left,    TurnKey::right};
            const int key = keys[static_cast<std::size_t>(pick(keys.size()))];
            // A key changes state each time it is drawn and so stays down over the operations
            // between, letting steering overlap with other motions.
            if (m_test.keys.isDown(key))
                m_test.keys.release(key);
            else
                m_test.keys.press(key);
            break;
        }
        // Most ticks come within 20 ms, some with no time passed at all. One in ten jumps 100 to
        // 400 ms, far past the intervals used above, so that many steps fall due together.
        default: tickAfter(pick(10) == 0 ? between(100, 400) : between(0, 20)); break;
        }
    }

    void tickAfter(int ms)
    {
        m_test.clock.advance(ms);
        (void)m_test.canvas.tick();
    }

    // Handlers react at random, as the game's do: destroy the sprite the event names or another,
    // create one, clear the canvas, restart a motion, move with detection, or tick again.
    void onEvent(const CanvasEvent& event)
    {
        SpriteCanvas& canvas = m_test.canvas;
        // An event names only sprites that exist at the moment it is raised.
        EXPECT_TRUE(canvas.exists(event.sprite)) << event << where();
        if (event.kind == EventKind::SpriteCollision) {
            EXPECT_TRUE(canvas.exists(event.spriteHit().other)) << event << where();
        }
        // Noted before the depth check below, because a sprite destroyed deep inside nested
        // handlers must still leave the account. It is erased only later, since it still exists
        // while this event is raised.
        if (event.kind == EventKind::SpriteDestroying)
            m_destroying.push_back(event.sprite);
        // Reactions raise events that come back here, so without a limit they could nest
        // endlessly. Events at depths 0, 1 and 2 may react; deeper ones are only checked and
        // noted.
        if (m_depth >= 3)
            return;
        ++m_depth;
        // At least 31 events in 40 get no reaction, which lets most operations run their course.
        switch (pick(40)) {
        case 0:
        case 1: canvas.destroySprite(event.sprite); break;
        case 2: canvas.destroySprite(someId()); break;
        case 3:
        case 4: create(); break;
        case 5:
            // As the game does at game over, from inside an edge or collision event.
            if (event.kind == EventKind::BoundaryCollision || event.kind == EventKind::SpriteCollision) {
                canvas.destroyAllSprites();
                create();
            }
            break;
        case 6: startMotion(event.sprite); break;
        case 7: canvas.moveSpriteTo(someId(), between(-10, 70), between(-10, 50), CollisionDetection::On); break;
        case 8:
            tickAfter(between(0, 50)); // arrives while this tick waits: skipped
            break;
        default: break;
        }
        --m_depth;
    }

    void checkInvariants()
    {
        const SpriteCanvas& canvas = m_test.canvas;
        // Every SpriteDestroying took its sprite away, and only those were taken.
        for (const SpriteId id : m_destroying) {
            // erase() returns how many ids it removed, so a second SpriteDestroying for the same
            // sprite gives 0 and fails.
            EXPECT_EQ(m_alive.erase(id), 1u) << "destroyed twice or never made: " << id << where();
            EXPECT_FALSE(canvas.exists(id)) << id << where();
        }
        m_destroying.clear();

        std::set<SpriteId> listed;
        const Sprite* previous = nullptr;
        for (const Sprite& sprite : canvas.sprites()) {
            EXPECT_TRUE(listed.insert(sprite.id).second) << "listed twice: " << sprite.id << where();
            EXPECT_TRUE(canvas.exists(sprite.id)) << sprite.id << where();
            if (previous) {
                // By layer, and by creation within a layer.
                EXPECT_LE(previous->layer(), sprite.layer()) << where();
                if (previous->layer() == sprite.layer()) {
                    EXPECT_LT(previous->id, sprite.id) << where();
                }
            }
            EXPECT_GE(sprite.heading, 0) << where();
            EXPECT_LT(sprite.heading, 360) << where();
            previous = &sprite;
        }
        // Compared as whole sets, this catches both a sprite that vanished without its event and
        // one still listed after it.
        EXPECT_EQ(listed, m_alive) << where();

        // When the canvas says it needs no ticks, a tick much later changes nothing.
        if (!canvas.nextDueTime() && !::testing::Test::HasFailure()) {
            // The listener's record is not cleared during a run, so an equal count afterwards
            // means that nothing was raised.
            const std::size_t events = m_test.listener.all().size();
            std::vector<std::tuple<SpriteId, double, double, int>> before;
            for (const Sprite& sprite : canvas.sprites())
                before.emplace_back(sprite.id, sprite.left, sprite.top, sprite.heading);
            // A second outlasts the intervals of up to 20 and the maxTime of up to 200 handed out
            // above. The clock stays advanced for the operations that follow.
            tickAfter(1000);
            std::vector<std::tuple<SpriteId, double, double, int>> after;
            for (const Sprite& sprite : canvas.sprites())
                after.emplace_back(sprite.id, sprite.left, sprite.top, sprite.heading);
            EXPECT_EQ(after, before) << "an idle canvas changed" << where();
            EXPECT_EQ(m_test.listener.all().size(), events) << "an idle canvas raised events" << where();
        }
    }

    std::string where() const
    {
        std::ostringstream out;
        out << " (operation " << m_step << ")";
        return out.str();
    }

    std::mt19937 m_random;
    std::vector<SpriteTemplate> m_templates;
    TestCanvas m_test{60, 40};
    // Ids created and not yet reported destroyed, brought up to date with m_destroying between
    // operations.
    std::set<SpriteId> m_alive;
    std::vector<SpriteId> m_destroying;
    // Zero before the first sprite, whose id is therefore expected to be 1.
    SpriteId m_lastCreated = 0;
    int m_depth = 0;
    int m_step = 0;
};

} // namespace

TEST(CanvasFuzz, randomOperationsAndHandlersKeepTheSpriteListConsistent)
{
    constexpr std::array<std::uint32_t, 12> seeds{1, 2, 3, 5, 8, 13, 42, 1234, 4321, 65537, 987654, 20261212};
    for (const std::uint32_t seed : seeds) {
        // Adds the seed to each failure message, beside the operation number from where();
        // together they tell which run to repeat and how far.
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        FuzzRun run(seed);
        run.run(4000);
    }
}
