#pragma once

#include <QRect>

namespace zelvor {

// The primary monitor's whole area, panels included, in the toolkit's coordinates; empty when there is no
// screen. RandR 1.5 marks one monitor primary, and its monitors may be parts of one output that the user
// marked out (xrandr --setmonitor), of which the toolkit knows only the output: the monitor is read from
// RandR itself. An X server that joins several monitors into one screen through Xinerama alone shows the
// toolkit a single screen as wide as the desktop; the monitors are then read from Xinerama, and the first
// one it lists stands for the primary, as Xinerama has no other.
QRect primaryMonitorArea();

} // namespace zelvor
