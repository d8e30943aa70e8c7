/*
 * Turns the description's bindings into routes, kept in binding order, of which raise calls the
 * first that matches.
 */
#include "window/EventRouter.h"

#include "window/WindowDescription.h"

#include <algorithm>

namespace zelvor {

bool EventRouter::bind(std::span<const NamedHandler> handlers)
{
    m_routes.clear();
    for (const WindowDescription::EventBinding& binding : WindowDescription::eventBindings) {
        const auto found = std::find_if(handlers.begin(), handlers.end(),
                                        [&](const NamedHandler& named) { return named.name == binding.handler; });
        // The variant's index must equal the bound event kind, because raise picks routes by that
        // index.
        if (found == handlers.end() || found->handler.index() != binding.event)
            return false;
        // A routine can be listed by name yet be empty.
        if (std::visit([](const auto& routine) { return !routine; }, found->handler))
            return false;
        m_routes.push_back({binding.source, found->handler});
    }
    return true;
}

} // namespace zelvor
