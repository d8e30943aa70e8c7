#include "tests/support/FakeHost.h"

#include "tests/support/TestTemplates.h"
#include "window/WindowDescription.h"

#include <algorithm>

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
    m_handlers.assign(handlers.begin(), handlers.end());
    events.onEvent = [this](const CanvasEvent& event) { dispatch(event); };
    raise(WindowCreated{field, m_templates});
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

template<class Event>
void FakeHost::raise(const Event& event)
{
    for (const WindowDescription::EventBinding& binding : WindowDescription::eventBindings) {
        if (binding.event != eventKind<Event>)
            continue;
        for (const NamedHandler& named : m_handlers) {
            if (named.name == binding.handler && named.handler.index() == eventKind<Event>)
                std::get<Handler<Event>>(named.handler)(event);
        }
    }
}

void FakeHost::typeChar(int charCode)
{
    raise(CharInput{charCode});
}

void FakeHost::dispatch(const CanvasEvent& event)
{
    if (event.kind == EventKind::SpriteCollision)
        raise(SpriteCollision{event.sprite, event.first, event.second, event.third});
    else if (event.kind == EventKind::BoundaryCollision)
        raise(BoundaryCollision{event.sprite, event.first, event.second, event.third});
}
