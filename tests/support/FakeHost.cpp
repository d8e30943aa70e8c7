#include "FakeHost.h"

#include <algorithm>

#include "TestTemplates.h"
#include "WindowDescription.h"

FakeHost::FakeHost()
    : field(WindowDescription::designedPlace(Control::Canvas).width,
            WindowDescription::designedPlace(Control::Canvas).height, clock, keys, sound)
    , m_paddle(paddleTemplate())
    , m_block(blockTemplate())
    , m_ball(ballTemplate())
{
    field.setListener(&events);
}

void FakeHost::loadWindow(std::span<const NamedHandler> handlers)
{
    calls.emplace_back("loadWindow");
    for (const NamedHandler& handler : handlers)
        m_handlers[std::string(handler.name)] = handler.handler;
    events.onEvent = [this](const CanvasEvent& event) { dispatch(event); };
    call("onWindowCreated", {});
}

int FakeHost::controlLeft(Control control) const
{
    return WindowDescription::designedPlace(control).left;
}

int FakeHost::controlTop(Control control) const
{
    return WindowDescription::designedPlace(control).top;
}

int FakeHost::controlWidth(Control control) const
{
    return WindowDescription::designedPlace(control).width;
}

int FakeHost::controlHeight(Control control) const
{
    return WindowDescription::designedPlace(control).height;
}

int FakeHost::showMessageBox(std::string_view text, int flags, std::string_view title)
{
    messageBoxes.push_back({std::string(text), flags, std::string(title)});
    if (whileMessageBoxOpen)
        whileMessageBoxOpen();
    return MessageBoxButton::ok;
}

const SpriteTemplate& FakeHost::spriteTemplate(Control control) const
{
    switch (control) {
    case Control::PaddleTemplate: return m_paddle;
    case Control::BlockTemplate: return m_block;
    default: return m_ball;
    }
}

void FakeHost::tick()
{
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
    const std::int64_t end = clock.nowMs() + forMs;
    std::vector<std::int64_t> fired;
    for (auto at = field.nextTickTime(); at && *at <= end; at = field.nextTickTime()) {
        clock.set(*at + timerLateness(*at));
        (void)field.tick();
        fired.push_back(*at);
    }
    clock.set(std::max(end, clock.nowMs()));
    return fired;
}

void FakeHost::call(const std::string& name, std::vector<std::int32_t> arguments)
{
    if (const auto found = m_handlers.find(name); found != m_handlers.end())
        found->second(arguments);
}

void FakeHost::dispatch(const CanvasEvent& event)
{
    if (event.kind == EventKind::SpriteCollision)
        call("onSpriteCollision", {event.sprite, event.first, event.second, event.third});
    else if (event.kind == EventKind::BoundaryCollision)
        call("onBoundaryCollision", {event.sprite, event.first, event.second, event.third});
}
