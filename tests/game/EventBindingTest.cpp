#include "game/Game.h"
#include "tests/support/FakeHost.h"
#include "tests/support/FatalExit.h"
#include "window/WindowDescription.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>

using namespace zelvor;

// The window description binds the game's routines by name: every name it binds must be a routine of
// the game that answers that very event, so that a renamed routine or a changed event shows here and
// not when the program starts.
TEST(EventBindings, nameARoutineOfTheGameThatAnswersTheBoundEvent)
{
    FakeHost host;
    Game game(host);
    const std::vector<NamedHandler> routines = game.handlers();
    for (const WindowDescription::EventBinding& binding : WindowDescription::eventBindings) {
        const auto found = std::ranges::find(routines, binding.handler, &NamedHandler::name);
        ASSERT_NE(found, routines.end()) << "the game has no routine " << binding.handler;
        EXPECT_EQ(found->handler.index(), binding.event) << binding.handler << " answers another event";
    }
}

// The game plays on the canvas and the templates that Created hands over: a routine that runs before
// then ends the program on the fatal path, saying so, rather than crash on a null canvas.
TEST(EventBindingsDeathTest, aRoutineCalledBeforeCreatedEndsTheProgramOnTheFatalPath)
{
    const std::array<std::function<void(Game&)>, 3> routines{
        [](Game& game) { game.onCanvasCharInput(CharacterCode::space); },
        [](Game& game) { game.onBoundaryCollision(1, 0, 0, BoundaryCode::top); },
        [](Game& game) { game.setUpBoard(); },
    };
    for (const auto& routine : routines) {
        FakeHost host;
        Game game(host);
        EXPECT_EXIT(routine(game), testing::ExitedWithCode(fatalExitStatus), "handed over by Created \\(game/Game\\.");
    }
}
