#pragma once

#include <QApplication>

#include <memory>

namespace zelvor {

// Starting the toolkit on a display, or ending the program with the start-up error when there is none.

// Whether the environment names a display that a window could be opened on.
bool hasDisplay();

// Ends the program with the start-up error that names the missing display, in the game's language and
// in English. Safe to call from a signal handler.
[[noreturn]] void endWithoutDisplay();

// Keeps the toolkit's warnings quiet unless ZELVOR_VERBOSE asks for them, and turns what it reports
// about the display, and any fatal message of it, into the game's own start-up error instead of an
// abort.
void routeToolkitMessages();

// Makes the application object, which opens the display; a display that takes the connection but does
// not answer ends the program with the no-display error.
std::unique_ptr<QApplication> startToolkit(int& argc, char** argv);

} // namespace zelvor
