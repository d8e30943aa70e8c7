#pragma once

// What the program is handed when it starts and must not take on trust, and what it can begin before
// the toolkit starts. Each runs before the toolkit starts, on the thread that becomes the
// user-interface thread.

// Opens every standard stream that the program was started without on /dev/null. Otherwise the next
// descriptor opened, such as the display connection, would take the stream's number, and a line meant
// for the terminal would be written into it. A line written into a pipe that nobody reads any more
// is lost, rather than ending the program.
void keepStandardStreamsSafe();

// Takes away each scaling setting of the toolkit whose value is not a usable scale (a number above 0
// and at most the largest scale the window is drawn at), with one line on standard error naming it,
// so that the game starts at scale 1 rather than crashing, hanging or drawing a window of gigabytes.
void dropUnusableScaleSettings();

// Ends the program, with one line on standard error and status 255, when fewer file descriptors may be
// opened than the toolkit needs to start. It opens the display connection, and a wake-up pipe for each
// of its threads; a library of it stops the program with a trap when it cannot make one.
void requireFreeDescriptors();

// Starts reading the desktop's font configuration on a thread of its own, while the toolkit connects to
// the display: the help line is sized from its font before the window is shown, and that first look at
// a font otherwise waits on the user-interface thread for the whole configuration to be read. The
// toolkit later finds it read. Does nothing, and returns false, where the font configuration library is
// not loaded or the limit on open files leaves no descriptors to spare.
bool startReadingFontConfiguration();
