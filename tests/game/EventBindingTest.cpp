#include "game/Game.h"
#include "tests/support/FakeHost.h"
#include "window/WindowDescription.h"

#include <gtest/gtest.h>

#include <algorithm>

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
