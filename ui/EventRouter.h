#pragma once

#include "core/EventHandlers.h"
#include "ui/WindowDescription.h"

#include <array>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

// Delivers the window's and the canvas's events to the game routines that the window description
// binds them to. Events of no binding, and every event while delivery is held, are dropped.
class EventRouter {
public:
    // Resolves each binding's routine by name; returns false when a bound name has no routine.
    bool bind(std::span<const NamedHandler> handlers);

    void hold() { m_held = true; }
    void resume() { m_held = false; }
    bool isHeld() const { return m_held; }

    void raise(Control source, WindowDescription::Event event, std::initializer_list<std::int32_t> arguments);

private:
    struct Route {
        Control source;
        WindowDescription::Event event;
        EventHandler handler;
    };
    std::vector<Route> m_routes;
    bool m_held = true;
};
