#pragma once

#include "canvas/SpriteCanvas.h"
#include "game/Host.h"
#include "tests/support/FakeKeys.h"
#include "tests/support/ManualClock.h"
#include "tests/support/RecordingListener.h"
#include "tests/support/RecordingSound.h"
#include "window/EventRouter.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zelvor {

// The desktop as the game sees it, without a desktop: the shipped window's control places, the
// three templates, a canvas on a manual clock and fake keys, the shells' own router between the
// events and the game's routines, and a message box that records each call and returns OK at once
// (after running whileMessageBoxOpen, as if ticks arrived meanwhile).
class FakeHost : public Host {
public:
    struct MessageBoxCall {
        std::string text;
        int flags = 0;
        std::string title;
    };

    static constexpr int tickMs = 5;

    FakeHost();

    void initPlatform() override { calls.emplace_back("initPlatform"); }
    void setEndHook(void (*hook)()) override
    {
        calls.emplace_back("setEndHook");
        endHook = hook;
    }
    // Binds the handlers by name as the shells do, routes the canvas's events to them and raises
    // Created.
    void loadWindow(std::span<const NamedHandler> handlers) override;
    // Returns at once, as if the window were closed as soon as it was shown.
    void runEventLoop() override
    {
        calls.emplace_back("runEventLoop");
        spritesWhenLoopRan = field.sprites().size();
    }

    int controlLeft(Control control) const override;
    int controlTop(Control control) const override;

    int showMessageBox(std::string_view text, int flags, std::string_view title) override;

    // A character typed while the canvas has the focus, raised by the canvas as the widget raises it.
    void typeChar(int charCode);
    // The canvas's timer: the clock moves on by tickMs, then the canvas ticks.
    void tick();
    void ticks(int count);
    // The canvas's timer as the desktop runs it, on time, for the next forMs of the clock. Gives the
    // tick counts it fired on.
    std::vector<std::int64_t> runTimer(std::int64_t forMs);

    // What the game asked of the host, in order.
    std::vector<std::string> calls;
    std::size_t spritesWhenLoopRan = 0;
    void (*endHook)() = nullptr;
    std::vector<MessageBoxCall> messageBoxes;
    std::function<void()> whileMessageBoxOpen;

    ManualClock clock;
    FakeKeys keys;
    RecordingSound sound{clock};
    RecordingListener events;
    SpriteCanvas field;

private:
    void dispatch(const CanvasEvent& event);

    SpriteTemplates m_templates;
    EventRouter m_router;
};

} // namespace zelvor
