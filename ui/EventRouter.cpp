/*
 * Resolves the described bindings into a route table once, so that raising an event is a plain
 * search by source and event.
 */
#include "ui/EventRouter.h"

#include <algorithm>

bool EventRouter::bind(std::span<const NamedHandler> handlers)
{
    m_routes.clear();
    for (const WindowDescription::EventBinding& binding : WindowDescription::eventBindings) {
        const auto found = std::find_if(handlers.begin(), handlers.end(),
                                        [&](const NamedHandler& named) { return named.name == binding.handler; });
        // On failure the routes resolved so far stay in the table.
        if (found == handlers.end() || !found->handler)
            return false;
        m_routes.push_back({binding.source, binding.event, found->handler});
    }
    return true;
}

void EventRouter::raise(Control source, WindowDescription::Event event, std::initializer_list<std::int32_t> arguments)
{
    if (m_held)
        return;
    for (const Route& route : m_routes) {
        if (route.source == source && route.event == event) {
            route.handler(EventArguments(arguments.begin(), arguments.size()));
            // Routes keep the order of the bindings, and the first match ends the search.
            return;
        }
    }
}
