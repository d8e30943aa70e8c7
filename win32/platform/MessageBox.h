#pragma once

#include <string_view>

namespace zelvor {

// The style that goes to the system for the game's style bits: passed through, made task-modal (every
// window of the program disabled while the box is open) unless the game asks for a system-modal box.
unsigned messageBoxStyle(int flags);

// The code the game sees for the system's answer: 0 OK, 1 Cancel, 2 Abort, 3 Retry, 4 Ignore, 5 Yes,
// 6 No. Try Again counts as Retry and Continue as Ignore; a box that could not be shown answers OK.
int buttonCode(int answer);

// Shows a box owned by no window and waits in its nested loop, which goes on dispatching the messages
// posted to the program's windows (the canvas's beat among them), until the player dismisses it.
int showMessageBox(std::string_view text, int flags, std::string_view title);

// The system's box with a style as the system takes it; gives the system's answer, 0 or less when no box
// could be shown. Where the system's font for boxes lacks characters of the text (a system whose own
// language is not Chinese), the text is drawn in the window's user-interface font, which has them in
// their Simplified Chinese forms, and the box grows to fit it.
int showSystemMessageBox(std::string_view text, std::string_view title, unsigned style);

} // namespace zelvor
