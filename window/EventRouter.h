#pragma once

#include "canvas/CanvasEvents.h"
#include "core/Control.h"

#include <span>
#include <vector>

namespace zelvor {

// Delivers the window's and the canvas's events to the game routines that the window description
// binds them to. Events of no binding, and every event while delivery is held, are dropped.
class EventRouter {
public:
    // Resolves each binding's routine by name; returns false when a bound name has no routine, or
    // names one that answers another kind of event.
    bool bind(std::span<const NamedHandler> handlers);

    void hold() { m_held = true; }
    void resume() { m_held = false; }

    template<class Event>
    void raise(Control source, const Event& event)
    {
        if (m_held)
            return;
        for (const Route& route : m_routes) {
            if (route.source == source && route.handler.index() == eventKind<Event>) {
                std::get<Handler<Event>>(route.handler)(event);
                return;
            }
        }
    }

private:
    struct Route {
        Control source;
        EventHandler handler;
    };
    std::vector<Route> m_routes;
    bool m_held = true;
};

} // namespace zelvor
