#pragma once

#include <QRect>

// The primary monitor's whole area, panels included, in the toolkit's coordinates; empty when there is no
// screen. The toolkit knows the monitors that RandR describes. An X server that joins several monitors
// into one screen through Xinerama alone shows the toolkit a single screen as wide as the desktop; the
// monitors are then read from Xinerama itself, and the first one it lists stands for the primary, as
// Xinerama has no other.
QRect primaryMonitorArea();
