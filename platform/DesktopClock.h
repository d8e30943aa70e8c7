#pragma once

#include "CanvasServices.h"

#include <QElapsedTimer>

// Milliseconds of the monotonic clock since the program started.
class DesktopClock : public Clock {
public:
    DesktopClock() { m_timer.start(); }
    std::int64_t nowMs() const override { return m_timer.elapsed() + 1; }

private:
    QElapsedTimer m_timer;
};
