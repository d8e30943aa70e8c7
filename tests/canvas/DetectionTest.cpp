/*
 * Checks which events a sprite's move raises, in what order and with which positions, when
 * collision detection is on. The tests draw small pictures as text, # for an opaque pixel and .
 * for a transparent one, place them on a fresh canvas, move one sprite and compare the listener's
 * record with the events expected. Position events carry the new place, boundary and collision
 * events the place the sprite left. Where position events do not matter the tests read
 * significant(), which leaves them out. The last hit is kept by the canvas between moves, so the
 * tests that make several moves depend on their order.
 */
#include "tests/support/TestCanvas.h"
#include "tests/support/TestPictures.h"
#include "tests/support/TestTemplates.h"

#include <array>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string_view>
#include <vector>

using namespace zelvor;

namespace {

// Takes the type before the layer, while collidingSettings() takes the layer first. Both are ints,
// so a swap would compile and quietly change who collides with whom.
SpriteTemplate drawn(std::initializer_list<std::string_view> picture, int type = 0, int layer = 0,
                     bool collideAllowed = true)
{
    TemplateSettings settings = collidingSettings(layer, type);
    settings.collideAllowed = collideAllowed;
    return templateFromPicture(pictureFromRows(picture), settings);
}

} // namespace

TEST(MoveWithDetection, aStepWithinTheSamePixelRaisesNothingAndTheNextRaisesBoundaryBeforeCollision)
{
    TestCanvas test(20, 10);
    // Partly past the bottom edge and on top of an eligible sprite already.
    const SpriteId mover = test.canvas.createSprite(drawn({"##", "##", "##"}, 1), 5, 8);
    // Creating a sprite on top of another raises nothing: the record is still empty after the
    // first tick.
    const SpriteId other = test.canvas.createSprite(drawn({"##", "##"}, 0), 5, 8);
    // Heading 135 points down and to the right, so a step of 1 adds about 0.7071 to both left and
    // top.
    test.canvas.setSpriteHeading(mover, 135);
    test.canvas.startAutoForward(mover, 1, 10);

    test.tickAfter(10); // to (5.71, 8.71): the same pixel
    EXPECT_NEAR(test.sprite(mover).left, 5.7071, 1e-4);
    EXPECT_EQ(test.canvas.spriteLeft(mover), 5);
    EXPECT_TRUE(test.listener.all().empty());

    test.tickAfter(10); // to (6.41, 9.41)
    // At (6, 9) the mover has rows 10 and 11 below the canvas and shares pixel (6, 9) with the
    // other sprite, so both events are due. They report (5, 8), the pixel position before this
    // step.
    EXPECT_EQ(test.listener.all(), (std::vector{CanvasEvent::changing(mover, 6, 9), CanvasEvent::changed(mover, 6, 9),
                                                CanvasEvent::boundary(mover, 5, 8, BoundaryCode::bottom),
                                                CanvasEvent::collision(mover, 5, 8, other)}));
}

TEST(MoveWithDetection, aRefusedMoveLeavesTheSpriteAndTestsNothing)
{
    TestCanvas test(20, 10);
    const SpriteId mover = test.canvas.createSprite(drawn({"##", "##"}, 1), 5, 5);
    // At (-1, 0) the mover would lie past the left edge and on this sprite, so a test made in
    // spite of the refusal would show up as extra events.
    test.canvas.createSprite(drawn({"##", "##"}, 0), 0, 0);
    test.listener.allowMove = [](const CanvasEvent&) { return false; };

    test.canvas.moveSpriteTo(mover, -1, 0, CollisionDetection::On);
    EXPECT_EQ(test.listener.all(), std::vector{CanvasEvent::changing(mover, -1, 0)});
    EXPECT_EQ(test.canvas.spriteLeft(mover), 5);
    EXPECT_EQ(test.canvas.spriteTop(mover), 5);
}

// Makes the same move as the refused one above, past the edge and onto a sprite, but leaves out
// the last argument, so detection is off and neither is reported.
TEST(MoveWithDetection, aMoveWithoutDetectionRaisesOnlyThePositionEvents)
{
    TestCanvas test(20, 10);
    const SpriteId mover = test.canvas.createSprite(drawn({"##", "##"}, 1), 5, 5);
    test.canvas.createSprite(drawn({"##", "##"}, 0), 0, 0);

    test.canvas.moveSpriteTo(mover, -1, 0);
    EXPECT_EQ(test.listener.all(),
              (std::vector{CanvasEvent::changing(mover, -1, 0), CanvasEvent::changed(mover, -1, 0)}));
}

TEST(MoveWithDetection, edgeCodesCountOpaquePixelsBeyondEachEdgeOnly)
{
    // A 5 x 3 picture with transparent corners, one with a lone opaque corner, and one opaque only
    // on its left: moved from the middle of a 20 x 10 canvas.
    const std::initializer_list<std::string_view> rounded{".###.", "#####", ".###."};
    // At (-1, -1) the first corner lands on pixel (-1, -1), beyond the left and the top edge at
    // once. Such a pixel counts for neither edge, so no event is expected.
    const std::initializer_list<std::string_view> cornerOnly{"#....", ".....", "....#"};
    // At 16 the columns run from 16 to 20 and only a transparent one is beyond the edge. At -2
    // both opaque columns are outside, which gives OutOfBounds although the rectangle still
    // reaches into the canvas.
    const std::initializer_list<std::string_view> leftOnly{"##...", "##..."};
    struct Case {
        const char* name;
        // Copying an initializer_list does not copy its elements, so the pictures above are named
        // locals that outlive the cases.
        std::initializer_list<std::string_view> picture;
        int left, top;
        std::vector<EventKind> events; // beyond the position events
        // The sum of the edges crossed: 1 left, 2 top, 4 right, 8 bottom. A top-left crossing is 1
        // + 2 = 3, a bottom-right one 4 + 8 = 12.
        int edges = 0;
    };
    const std::array cases{
        Case{"touching the left edge", rounded, 0, 4, {}},
        Case{"touching the top edge", rounded, 4, 0, {}},
        Case{"touching the right edge", rounded, 15, 4, {}},
        Case{"touching the bottom edge", rounded, 8, 7, {}},
        Case{"left", rounded, -1, 4, {EventKind::BoundaryCollision}, 1},
        Case{"top", rounded, 4, -1, {EventKind::BoundaryCollision}, 2},
        Case{"right", rounded, 16, 4, {EventKind::BoundaryCollision}, 4},
        Case{"bottom", rounded, 8, 8, {EventKind::BoundaryCollision}, 8},
        Case{"top-left", rounded, -1, -1, {EventKind::BoundaryCollision}, 3},
        Case{"top-right", rounded, 16, -1, {EventKind::BoundaryCollision}, 6},
        Case{"bottom-left", rounded, -1, 8, {EventKind::BoundaryCollision}, 9},
        Case{"bottom-right", rounded, 16, 8, {EventKind::BoundaryCollision}, 12},
        Case{"only a corner pixel beyond both edges", cornerOnly, -1, -1, {}},
        Case{"a transparent column beyond the right edge", leftOnly, 16, 4, {}},
        Case{"an opaque column beyond the left edge", leftOnly, -1, 4, {EventKind::BoundaryCollision}, 1},
        Case{"only transparent pixels left inside", leftOnly, -2, 4, {EventKind::OutOfBounds}},
        Case{"wholly outside", rounded, 30, 4, {EventKind::OutOfBounds}},
    };
    for (const Case& c : cases) {
        TestCanvas test(20, 10);
        // All the pictures fit wholly inside at (8, 4), so what is reported comes from the move
        // alone, and boundary events must name (8, 4) as the place left.
        const SpriteId id = test.canvas.createSprite(drawn(c.picture), 8, 4);
        test.canvas.moveSpriteTo(id, c.left, c.top, CollisionDetection::On);

        std::vector<EventKind> kinds;
        for (const CanvasEvent& event : test.listener.significant()) {
            kinds.push_back(event.kind);
            if (event.kind == EventKind::BoundaryCollision) {
                EXPECT_EQ(event, CanvasEvent::boundary(id, 8, 4, c.edges)) << c.name;
            }
        }
        // Comparing the whole list also fails on an extra event, such as a boundary event raised
        // along with OutOfBounds.
        EXPECT_EQ(kinds, c.events) << c.name;
    }
}

// The first case collides; each of the others changes one condition from it, so a failure points
// to the rule that broke.
TEST(OverlapTest, onlySpritesOfTheSameLayerAndAnotherTypeCollideAndOnlyWhenBothAllowIt)
{
    struct Case {
        const char* name;
        int moverLayer, moverType;
        bool moverAllows;
        int otherLayer, otherType;
        bool otherAllows;
        bool collides;
    };
    constexpr std::array cases{
        Case{"same layer, other type, both allow", 0, 1, true, 0, 0, true, true},
        Case{"the same type", 0, 0, true, 0, 0, true, false},
        Case{"a higher layer", 0, 1, true, 1, 0, true, false},
        Case{"a lower layer", 0, 1, true, -1, 0, true, false},
        Case{"the mover does not allow", 0, 1, false, 0, 0, true, false},
        Case{"the other does not allow", 0, 1, true, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        TestCanvas test(40, 40);
        const SpriteId other =
            test.canvas.createSprite(drawn({"###", "###"}, c.otherType, c.otherLayer, c.otherAllows), 10, 10);
        const SpriteId mover =
            test.canvas.createSprite(drawn({"##", "##"}, c.moverType, c.moverLayer, c.moverAllows), 0, 0);
        // The mover then covers columns 11 and 12 of the other's 10 to 12, in the same two rows.
        // The pixels overlap in each case, and only the settings decide.
        test.canvas.moveSpriteTo(mover, 11, 10, CollisionDetection::On);
        const std::vector<CanvasEvent> expected =
            c.collides ? std::vector{CanvasEvent::collision(mover, 0, 0, other)} : std::vector<CanvasEvent>{};
        EXPECT_EQ(test.listener.significant(), expected) << c.name;
        EXPECT_EQ(test.canvas.lastHitId(mover), c.collides ? other : 0) << c.name;
    }
}

TEST(OverlapTest, rectanglesThatMeetOnlyInATransparentCornerDoNotCollide)
{
    TestCanvas test(40, 40);
    const SpriteId other = test.canvas.createSprite(drawn({"##", "##"}, 0), 13, 13);
    const SpriteId mover = test.canvas.createSprite(drawn({".##.", "####", "####", ".##."}, 1), 0, 0);

    test.canvas.moveSpriteTo(mover, 10, 10,
                             CollisionDetection::On); // its transparent corner lies on the other's corner
    EXPECT_TRUE(test.listener.significant().empty());
    // One pixel further, the mover's opaque pixel at column 2, row 2 lies on (13, 13), the other's
    // top-left pixel.
    test.canvas.moveSpriteTo(mover, 11, 11, CollisionDetection::On);
    EXPECT_EQ(test.listener.significant(), std::vector{CanvasEvent::collision(mover, 10, 10, other)});
}

TEST(OverlapTest, theHitIsTheOverlappedSpriteLatestInTheList)
{
    TestCanvas test(40, 40);
    test.canvas.createSprite(drawn({"####"}, 0), 10, 10);
    const SpriteId later = test.canvas.createSprite(drawn({"####"}, 0), 12, 10);
    test.canvas.createSprite(drawn({"####"}, 0), 30, 30);
    test.canvas.createSprite(drawn({"####"}, 0, 1), 10, 10); // a higher layer is never hit
    const SpriteId mover = test.canvas.createSprite(drawn({"######"}, 1), 0, 0);

    // The mover spans columns 10 to 15 and so overlaps the first sprite, at 10 to 13, and the
    // second, at 12 to 15. One event is raised, for the second. The two created after it must not
    // win merely by being later: one is not touched and one is on another layer.
    test.canvas.moveSpriteTo(mover, 10, 10, CollisionDetection::On);
    EXPECT_EQ(test.listener.significant(), std::vector{CanvasEvent::collision(mover, 0, 0, later)});
}

TEST(OverlapTest, theLastHitIsNotReportedAgainUntilTheMoverHasBeenClearOfIt)
{
    TestCanvas test(40, 40);
    SpriteTemplate noisy = drawn({"##", "##"}, 1);
    noisy.collidedSound = TestSound::collided;
    const SpriteId other = test.canvas.createSprite(drawn({"#####"}, 0), 10, 10);
    const SpriteId mover = test.canvas.createSprite(noisy, 0, 0);

    struct Move {
        int left;
        int top;
        bool reported;
        SpriteId lastHit;
    };
    // The rows build on one another. At top 9 the mover's lower row lies on the other sprite's row
    // 10; at top 0 it is clear, which sets the last hit back to 0 and lets the final move report
    // again.
    const std::array moves{
        Move{10, 9, true, other},  Move{11, 9, false, other}, // still on it
        Move{12, 9, false, other}, Move{12, 0, false, 0},     // clear of it
        Move{12, 9, true, other},
    };
    for (const Move& move : moves) {
        // Only the records are emptied here; the canvas keeps its last hit, which is what the next
        // move is judged by.
        test.listener.clear();
        test.sound.clear();
        test.canvas.moveSpriteTo(mover, move.left, move.top, CollisionDetection::On);
        EXPECT_EQ(test.listener.ofKind(EventKind::SpriteCollision).size(), move.reported ? 1u : 0u)
            << move.left << "," << move.top;
        EXPECT_EQ(test.sound.count(TestSound::collided), move.reported ? 1 : 0) << move.left << "," << move.top;
        EXPECT_EQ(test.canvas.lastHitId(mover), move.lastHit) << move.left << "," << move.top;
    }
}

TEST(OverlapTest, aHandlerThatPartsTheTwoSpritesEndsTheContactSoTheNextMeetingIsReported)
{
    // As the game does when its paddle is steered into the ball: the ball is carried out of the way.
    TestCanvas test(80, 40);
    const SpriteId pusher = test.canvas.createSprite(drawn({"####", "####"}, 0), 10, 10);
    const SpriteId pushed = test.canvas.createSprite(drawn({"##", "##"}, 1), 15, 10);
    test.listener.onEvent = [&](const CanvasEvent& event) {
        // The handler's own move raises position events that come back here, and this condition
        // lets them pass without moving the ball again.
        if (event.kind == EventKind::SpriteCollision)
            test.canvas.moveSpriteTo(pushed, test.canvas.spriteLeft(pushed) + 2, 10);
    };

    // The pusher is four wide, so at 12 it reaches column 15, where the other sprite starts, and
    // the handler carries that one to 17. The moves to 14 and 16 reach 17 and 19 in turn, so each
    // meets it afresh, and it ends at 21.
    for (const int left : {12, 14, 16}) {
        test.canvas.moveSpriteTo(pusher, left, 10, CollisionDetection::On);
        // Zero although a collision was just reported, because the handler had already parted the
        // two by the time the move returned.
        EXPECT_EQ(test.canvas.lastHitId(pusher), 0) << left;
    }
    EXPECT_EQ(
        test.listener.ofKind(EventKind::SpriteCollision),
        (std::vector{CanvasEvent::collision(pusher, 10, 10, pushed), CanvasEvent::collision(pusher, 12, 10, pushed),
                     CanvasEvent::collision(pusher, 14, 10, pushed)}));
    EXPECT_EQ(test.canvas.spriteLeft(pushed), 21);
}
