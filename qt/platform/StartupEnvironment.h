#pragma once

namespace zelvor {

// What the program is handed when it starts and must not take on trust: its standard streams, its
// environment's scale settings and its limit on open files. All of it is checked on the thread that
// becomes the user-interface thread; only fewDescriptorsToSpare is asked again once the toolkit runs.

// Opens every standard stream that the program was started without on /dev/null. Otherwise the next
// descriptor opened, such as the display connection, would take the stream's number, and a line meant
// for the terminal would be written into it. Called before anything else opens a descriptor.
void openMissingStandardStreams();

// Makes a write into a pipe that nobody reads any more fail, so that the line is lost rather than the
// program ended by SIGPIPE. A program started from the game still gets the signal's default.
void letWritesToClosedPipesFail();

// Takes away each scaling setting of the toolkit whose value is not a usable scale (a number above 0
// and at most the largest scale the window is drawn at), with one line on standard error naming it,
// so that the game starts at scale 1 rather than crashing, hanging or drawing a window of gigabytes.
void dropUnusableScaleSettings();

// Ends the program, with one line on standard error and status 255, when fewer file descriptors may be
// opened than the toolkit needs to start. It opens the display connection, and a wake-up pipe for each
// of its threads; a library of it stops the program with a trap when it cannot make one.
void requireFreeDescriptors();
// Whether the limit on open files is so low that the toolkit's threads could take the descriptors that
// the font library needs to read its configuration.
bool fewDescriptorsToSpare();

} // namespace zelvor
