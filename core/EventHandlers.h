#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

// A game routine that the window description binds to an event by its name. The platform passes the
// event's arguments, all 32-bit integers, in their fixed order.
using EventArguments = std::span<const std::int32_t>;
using EventHandler = std::function<void(EventArguments)>;

struct NamedHandler {
    std::string_view name;
    EventHandler handler;
};
