#pragma once

#include "qt/platform/DesktopClock.h"

#include <QObject>
#include <QTimer>

#include <functional>

class QSocketNotifier;

namespace zelvor {

// A single-shot timer that fires as a given millisecond of the desktop clock begins, wherever within
// a millisecond it was armed. A timer armed in whole milliseconds from a moment part-way through one
// would often fire in the millisecond after the one meant.
class TickTimer : public QObject {
public:
    TickTimer(const DesktopClock& clock, std::function<void()> onTimeout, QObject* parent = nullptr);
    ~TickTimer() override;
    TickTimer(const TickTimer&) = delete;
    TickTimer& operator=(const TickTimer&) = delete;

    // Fires at that millisecond, or at once if it has begun already.
    void startAt(std::int64_t ms);
    void stop();
    bool isActive() const { return m_active; }

private:
    void expired();
    void fire();
    void disarm();

    const DesktopClock& m_clock;
    std::function<void()> m_onTimeout;
    int m_descriptor = -1;
    QSocketNotifier* m_notifier = nullptr;
    QTimer m_fallback; // Where the system has no timer descriptors.
    bool m_active = false;
    // The system timer repeats at the spacing between the time it last fired and the time it was
    // armed for next, so that a steady rhythm (a forward motion's step every 10 ms) costs no system call to
    // arm it again. 0: not armed, never fired, not repeating.
    std::int64_t m_armedFor = 0;
    std::int64_t m_lastFired = 0;
    std::int64_t m_repeatMs = 0;
};

} // namespace zelvor
