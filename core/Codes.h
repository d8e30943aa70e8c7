#pragma once

namespace zelvor {

// The numbers that the game, its canvas and the desktop under them agree on, each written once.

// The character that a typed key gives, as the canvas's CharInput event passes it.
namespace CharacterCode {
inline constexpr int space = 32;
} // namespace CharacterCode

// Keys by virtual-key code: steering and the held-key state name keys by these numbers. A letter's or a
// digit's code is its upper-case character, 'A' to 'Z' and '0' to '9'; F1 to F24 follow one another.
namespace VirtualKey {
inline constexpr int backspace = 8;
inline constexpr int tab = 9;
inline constexpr int enter = 13;
inline constexpr int shift = 16;
inline constexpr int control = 17;
inline constexpr int alt = 18;
inline constexpr int pause = 19;
inline constexpr int capsLock = 20;
inline constexpr int escape = 27;
inline constexpr int space = 32;
inline constexpr int pageUp = 33;
inline constexpr int pageDown = 34;
inline constexpr int end = 35;
inline constexpr int home = 36;
inline constexpr int left = 37;
inline constexpr int up = 38;
inline constexpr int right = 39;
inline constexpr int down = 40;
inline constexpr int insert = 45;
inline constexpr int deleteKey = 46;
inline constexpr int f1 = 112;
} // namespace VirtualKey

// The canvas's edges as bits of a boundary code; a move across a corner sets two.
namespace BoundaryCode {
inline constexpr int left = 1;
inline constexpr int top = 2;
inline constexpr int right = 4;
inline constexpr int bottom = 8;
} // namespace BoundaryCode

// Message-box style bits: the buttons in the lowest four bits, then the icon, the default button
// and the modality.
namespace MessageBoxFlags {
inline constexpr int ok = 0;
inline constexpr int okCancel = 1;
inline constexpr int abortRetryIgnore = 2;
inline constexpr int yesNoCancel = 3;
inline constexpr int yesNo = 4;
inline constexpr int retryCancel = 5;
inline constexpr int buttonsMask = 0xf;
inline constexpr int iconError = 16;
inline constexpr int iconQuestion = 32;
inline constexpr int iconWarning = 48;
inline constexpr int iconInformation = 64;
inline constexpr int iconMask = 0xf0;
inline constexpr int defaultButton2 = 256;
inline constexpr int defaultButton3 = 512;
inline constexpr int defaultButtonMask = 0xf00;
inline constexpr int systemModal = 4096;
inline constexpr int taskModal = 8192;
} // namespace MessageBoxFlags

// The button that closed a message box.
namespace MessageBoxButton {
inline constexpr int ok = 0;
inline constexpr int cancel = 1;
inline constexpr int abort = 2;
inline constexpr int retry = 3;
inline constexpr int ignore = 4;
inline constexpr int yes = 5;
inline constexpr int no = 6;
} // namespace MessageBoxButton

} // namespace zelvor
