#pragma once

#include "canvas/Sprite.h"
#include "core/Control.h"

#include <cstddef>
#include <functional>
#include <map>
#include <string_view>
#include <type_traits>
#include <variant>

namespace zelvor {

class SpriteCanvas;

// The window's sprite templates, by the template control each one belongs to.
using SpriteTemplates = std::map<Control, SpriteTemplate>;

// The events the game answers, each with its arguments by name, from where it is raised to the
// game's routine.

// The window has been created, its controls and templates with it: the game is handed the canvas it
// plays on and the templates its sprites are made from, once, for the life of the window.
struct WindowCreated {
    SpriteCanvas& canvas;
    const SpriteTemplates& templates;
};

// A character typed while the canvas has the focus, as its UTF-16 code.
struct CharInput {
    int charCode = 0;
};

// A sprite's move took an opaque pixel across one or two of the canvas's edges.
struct BoundaryCollision {
    SpriteId sprite = 0;
    int leftBefore = 0;
    int topBefore = 0;
    int edges = 0; // BoundaryCode bits.
    bool operator==(const BoundaryCollision&) const = default;
};

// A sprite's move brought it to overlap another sprite.
struct SpriteCollision {
    SpriteId mover = 0;
    int leftBefore = 0;
    int topBefore = 0;
    SpriteId other = 0;
    bool operator==(const SpriteCollision&) const = default;
};

// A game routine that answers one kind of event. The kind of an event is the place of its routine's
// type in EventHandler, which the window description names as eventKind<SpriteCollision>.
template<class Event>
using Handler = std::function<void(const Event&)>;
using EventHandler =
    std::variant<Handler<WindowCreated>, Handler<CharInput>, Handler<SpriteCollision>, Handler<BoundaryCollision>>;

template<class Event, class... Routines>
constexpr std::size_t routineIndex(const std::variant<Routines...>*)
{
    constexpr bool matches[] = {std::is_same_v<Routines, Handler<Event>>...};
    std::size_t index = 0;
    while (index < sizeof...(Routines) && !matches[index])
        ++index;
    return index;
}

template<class Event>
inline constexpr std::size_t eventKind = routineIndex<Event>(static_cast<const EventHandler*>(nullptr));

// A game routine by the name that the window description binds to an event.
struct NamedHandler {
    std::string_view name;
    EventHandler handler;
};

} // namespace zelvor
