/*
 * Puts the game on a canvas of the designed size with a manual clock, and carries events between
 * the two. loadWindow has to come before input and ticks can reach the game, because it binds the
 * handlers and connects the canvas's events to the router. After that, a collision is first
 * recorded by the listener, then passed through onEvent to dispatch, which raises it for the game.
 */
#include "tests/support/FakeHost.h"

#include "core/FatalError.h"
#include "tests/support/DesktopTimer.h"
#include "tests/support/TestTemplates.h"
#include "window/WindowDescription.h"

#include <algorithm>

namespace zelvor {

// The header declares field after clock, keys and sound, so these exist when the canvas is built
// on them.
FakeHost::FakeHost()
    : field(WindowDescription::designedPlace(Control::Canvas).width,
            WindowDescription::designedPlace(Control::Canvas).height, clock, keys, sound)
    , m_templates{{Control::PaddleTemplate, paddleTemplate()},
                  {Control::BlockTemplate, blockTemplate()},
                  {Control::BallTemplate, ballTemplate()}}
{
    field.setListener(&events);
}

void FakeHost::loadWindow(std::span<const NamedHandler> handlers)
{
    calls.emplace_back("loadWindow");
    if (!m_router.bind(handlers))
        fatalRuntimeError(FatalMessage::startupWindowFailed);
    // Connected before WindowCreated is raised, so a collision that arises while the game handles
    // it is already passed on.
    events.onEvent = [this](const CanvasEvent& event) { dispatch(event); };
    m_router.resume();
    m_router.raise(Control::MainWindow, WindowCreated{field, m_templates});
}

int FakeHost::controlLeft(Control control) const
{
    return WindowDescription::designedPlace(control).left;
}

int FakeHost::controlTop(Control control) const
{
    return WindowDescription::designedPlace(control).top;
}

int FakeHost::showMessageBox(std::string_view text, int flags, std::string_view title)
{
    // Recorded before the callback runs, so code in the callback already finds this call in the
    // list.
    messageBoxes.push_back({std::string(text), flags, std::string(title)});
    if (whileMessageBoxOpen)
        whileMessageBoxOpen();
    return MessageBoxButton::ok;
}

void FakeHost::tick()
{
    // The clock moves first, so the canvas ticks at the new time; ticks(3) moves it 15 ms in three
    // steps.
    clock.advance(tickMs);
    (void)field.tick();
}

void FakeHost::ticks(int count)
{
    for (int i = 0; i < count; ++i)
        tick();
}

std::vector<std::int64_t> FakeHost::runTimer(std::int64_t forMs)
{
    return DesktopTimer{}.run(field, clock, forMs);
}

void FakeHost::typeChar(int charCode)
{
    m_router.raise(Control::Canvas, CharInput{charCode});
}

void FakeHost::dispatch(const CanvasEvent& event)
{
    // The canvas's own event goes on as it was raised, as the widget hands it on.
    if (const auto* hit = std::get_if<SpriteCollision>(&event.hit))
        m_router.raise(Control::Canvas, *hit);
    else if (const auto* hit = std::get_if<BoundaryCollision>(&event.hit))
        m_router.raise(Control::Canvas, *hit);
}

} // namespace zelvor
