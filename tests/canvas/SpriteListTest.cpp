/*
 * Checks the canvas's sprite list: how ids are given out, where a new sprite is placed by its
 * layer, and what is raised and played when sprites come and go. The list is ordered from the
 * lowest layer to the highest, and destroying everything works from its head. Handlers installed
 * on the listener change the list while it is being emptied, so several tests compare the full
 * event record to fix the order of nested destruction.
 */
#include "tests/support/TestCanvas.h"
#include "tests/support/TestPictures.h"
#include "tests/support/TestTemplates.h"

#include <gtest/gtest.h>
#include <vector>

using namespace zelvor;

namespace {

// Returns the ids from the head of the list to its end, which is from the lowest sprite to the
// topmost.
std::vector<SpriteId> listOrder(const SpriteCanvas& canvas)
{
    std::vector<SpriteId> ids;
    for (const Sprite& sprite : canvas.sprites())
        ids.push_back(sprite.id);
    return ids;
}

SpriteTemplate squareOnLayer(int layer)
{
    return templateFromPicture(pictureFromRows({"##", "##"}), collidingSettings(layer));
}

} // namespace

TEST(SpriteList, idsCountFromOneAndNeverComeBackAfterDestroyAll)
{
    TestCanvas test;
    const SpriteTemplate square = squareOnLayer(0);
    EXPECT_EQ(test.canvas.createSprite(square, 0, 0), 1);
    EXPECT_EQ(test.canvas.createSprite(square, 0, 0), 2);
    // Destroying the newest sprite is the telling case: an id taken from the highest one still
    // alive would be 2 again, not 3.
    test.canvas.destroySprite(2);
    EXPECT_EQ(test.canvas.createSprite(square, 0, 0), 3);
    test.canvas.destroyAllSprites();
    EXPECT_TRUE(test.canvas.sprites().empty());
    EXPECT_EQ(test.canvas.createSprite(square, 0, 0), 4);
}

TEST(SpriteList, aNewSpriteGoesOnTopOfItsLayerAndBelowEveryHigherOne)
{
    TestCanvas test;
    const SpriteTemplate middle = squareOnLayer(0);
    const SpriteTemplate high = squareOnLayer(1);
    const SpriteTemplate low = squareOnLayer(-1);
    test.canvas.createSprite(middle, 0, 0); // 1
    test.canvas.createSprite(high, 0, 0);   // 2
    test.canvas.createSprite(middle, 0, 0); // 3
    test.canvas.createSprite(low, 0, 0);    // 4
    test.canvas.createSprite(high, 0, 0);   // 5
    // The list grows as 1; 1 2; 1 3 2; 4 1 3 2; 4 1 3 2 5. This last sprite then goes after 3, the
    // end of layer 0, and before 2, the start of layer 1.
    test.canvas.createSprite(middle, 0, 0); // 6

    EXPECT_EQ(listOrder(test.canvas), (std::vector<SpriteId>{4, 1, 3, 6, 2, 5}));
}

TEST(SpriteList, creatingASpriteOverOthersOrPastAnEdgeRaisesNothing)
{
    TestCanvas test(20, 10);
    const SpriteTemplate square = squareOnLayer(0);
    const SpriteTemplate other = templateFromPicture(pictureFromRows({"##", "##"}), collidingSettings(0, 1));
    test.canvas.createSprite(square, 5, 5);
    test.canvas.createSprite(other, 5, 5);
    // This one hangs over the top left corner, and the next lies wholly outside the 20 by 10
    // canvas. Creation neither refuses nor moves them.
    test.canvas.createSprite(other, -1, -1);
    test.canvas.createSprite(other, 50, 50);

    EXPECT_TRUE(test.listener.all().empty());
    EXPECT_EQ(test.canvas.sprites().size(), 4u);
}

TEST(SpriteList, destroyingRaisesSpriteDestroyingWhileTheSpriteStillExistsThenPlaysItsDestroySound)
{
    TestCanvas test;
    const SpriteId block = test.canvas.createSprite(blockTemplate(), 10, 10);
    const SpriteId paddle = test.canvas.createSprite(paddleTemplate(), 10, 60);
    bool existedDuringEvent = false;
    // Asks the canvas from inside the event, because a handler may still want to read the sprite
    // that is about to go.
    test.listener.onEvent = [&](const CanvasEvent&) { existedDuringEvent = test.canvas.exists(block); };
    test.clock.set(1234);

    test.canvas.destroySprite(block);
    EXPECT_TRUE(existedDuringEvent);
    EXPECT_EQ(test.listener.all(), std::vector{CanvasEvent::destroying(block)});
    EXPECT_EQ(test.sound.played(), (std::vector<RecordingSound::Played>{{TestSound::knock, 1234}}));
    EXPECT_FALSE(test.canvas.exists(block));

    // The paddle has no destroy sound; an id that names nothing is passed over.
    test.canvas.destroySprite(paddle);
    test.canvas.destroySprite(block);
    test.canvas.destroySprite(0);
    test.canvas.destroySprite(-3);
    EXPECT_EQ(test.sound.played().size(), 1u);
    // The second event is the paddle's. The repeated destroy of the block and the ids 0 and -3
    // added none.
    EXPECT_EQ(test.listener.all().size(), 2u);
}

TEST(SpriteList, destroyAllTakesTheHeadOfTheListFirstAndEndsMotionsSilently)
{
    TestCanvas test;
    // Created first but on a higher layer than the blocks, so it stands last in the list and is
    // destroyed last.
    const SpriteId first = test.canvas.createSprite(squareOnLayer(1), 10, 10);
    const SpriteId second = test.canvas.createSprite(blockTemplate(), 10, 10);
    const SpriteId third = test.canvas.createSprite(blockTemplate(), 30, 30);
    test.canvas.startAutoForward(first, 4, 10);

    test.canvas.destroyAllSprites();
    // The whole record is compared, so an event for the end of the running motion would make this
    // fail.
    EXPECT_EQ(test.listener.all(), (std::vector{CanvasEvent::destroying(second), CanvasEvent::destroying(third),
                                                CanvasEvent::destroying(first)}));
    EXPECT_EQ(test.sound.count(TestSound::knock), 2);
}

TEST(SpriteList, aHandlerMayDestroyOrCreateSpritesWhileAllAreBeingDestroyed)
{
    TestCanvas test;
    const SpriteTemplate square = squareOnLayer(0);
    for (int i = 0; i < 4; ++i)
        test.canvas.createSprite(square, 0, 0);
    bool created = false;
    // Sprite 1's event destroys 3, which calls this handler again before 1 is finished. Sprite 2's
    // event then adds sprite 5 at the end of the list. Destroying all has to look at the list
    // afresh after each event: a list of ids taken at the start would still hold 3 and would miss
    // 5.
    test.listener.onEvent = [&](const CanvasEvent& event) {
        if (event.sprite == 1)
            test.canvas.destroySprite(3);
        if (event.sprite == 2 && !created) {
            created = true;
            test.canvas.createSprite(square, 0, 0);
        }
    };

    test.canvas.destroyAllSprites();
    EXPECT_TRUE(test.canvas.sprites().empty());
    EXPECT_EQ(test.listener.all(),
              (std::vector{CanvasEvent::destroying(1), CanvasEvent::destroying(3), CanvasEvent::destroying(2),
                           CanvasEvent::destroying(4), CanvasEvent::destroying(5)}));
}

TEST(SpriteList, aSpriteDestroyedAgainFromItsOwnDestroyingHandlerIsReportedOnce)
{
    TestCanvas test;
    for (int i = 0; i < 3; ++i)
        test.canvas.createSprite(blockTemplate(), 10, 10 + 20 * i);
    // While 1 is being destroyed, both calls below come upon it again and must pass over it, or
    // the handler would call itself without end. `destroyAllSprites` still takes 2 and 3, whose
    // events return at once.
    test.listener.onEvent = [&](const CanvasEvent& event) {
        if (event.sprite != 1)
            return;
        test.canvas.destroySprite(1);
        test.canvas.destroyAllSprites();
    };

    test.canvas.destroySprite(1);
    EXPECT_EQ(test.listener.all(),
              (std::vector{CanvasEvent::destroying(1), CanvasEvent::destroying(2), CanvasEvent::destroying(3)}));
    EXPECT_TRUE(test.canvas.sprites().empty());
    // One knock per block: sprite 1's sound is not played a second time by the nested calls.
    EXPECT_EQ(test.sound.count(TestSound::knock), 3);
}

TEST(SpriteList, idsThatNameNoSpriteReadZeroAndChangeNothing)
{
    TestCanvas test;
    // Its position is not zero, so a lookup that fell back on the remaining sprite would be
    // noticed in the reads below.
    const SpriteId kept = test.canvas.createSprite(squareOnLayer(0), 7, 8);
    const SpriteId gone = test.canvas.createSprite(squareOnLayer(0), 1, 1);
    test.canvas.destroySprite(gone);
    test.listener.clear();

    // Zero, a negative id, an id already destroyed and one not yet given out are all treated
    // alike.
    for (const SpriteId id : {SpriteId{0}, SpriteId{-1}, gone, SpriteId{99}}) {
        EXPECT_EQ(test.canvas.spriteLeft(id), 0);
        EXPECT_EQ(test.canvas.spriteTop(id), 0);
        EXPECT_EQ(test.canvas.spriteWidth(id), 0);
        EXPECT_EQ(test.canvas.spriteHeight(id), 0);
        EXPECT_EQ(test.canvas.spriteHeading(id), 0);
        test.canvas.setSpriteHeading(id, 90);
        test.canvas.moveSpriteTo(id, 3, 3, CollisionDetection::On);
        test.canvas.startAutoForward(id, 4, 10);
        test.canvas.stopAutoForward(id);
        EXPECT_FALSE(test.canvas.isMoving(id));
    }
    EXPECT_TRUE(test.listener.all().empty());
    EXPECT_EQ(test.canvas.sprites().size(), 1u);
    EXPECT_EQ(test.canvas.spriteLeft(kept), 7);
}

TEST(SpriteList, createPlaysTheCreateSoundAndAnInvisibleSpriteIsNeitherPaintedNorMoved)
{
    TestCanvas test;
    SpriteTemplate noisy = squareOnLayer(0);
    noisy.createSound = TestSound::created;
    const SpriteId hidden = test.canvas.createSprite(noisy, 10, 10, false, "hidden");
    EXPECT_EQ(test.sound.count(TestSound::created), 1);
    EXPECT_EQ(test.sprite(hidden).tag, "hidden");

    test.canvas.setSpriteHeading(hidden, 90);
    test.canvas.startAutoForward(hidden, 4, 10);
    // Five intervals' worth of time passes, in which a visible sprite heading right would have
    // moved from 10.
    test.tickAfter(50);
    EXPECT_EQ(test.canvas.spriteLeft(hidden), 10);
}
