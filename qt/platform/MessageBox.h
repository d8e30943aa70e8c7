#pragma once

#include <QMessageBox>

#include <optional>
#include <string_view>
#include <vector>

namespace zelvor {

// How a box with given style bits looks and answers: its icon, its buttons in order, the one that
// Enter presses, what Esc and the close box answer (nothing where the box has neither a Cancel
// button nor a single OK), and whether it is modal to the whole system rather than to this program.
struct MessageBoxStyle {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    std::vector<QMessageBox::StandardButton> buttons;
    std::size_t defaultButton = 0; // Its place among the buttons.
    std::optional<QMessageBox::StandardButton> escapeButton;
    bool systemModal = false;
};

MessageBoxStyle messageBoxStyle(int flags);

// The code the game sees for the button that closed a box: 0 OK, 1 Cancel, 2 Abort, 3 Retry,
// 4 Ignore, 5 Yes, 6 No.
int buttonCode(QMessageBox::StandardButton button);

// Builds the box, owned by no window and modal to every window of the program (or stays on top of
// everything when system-modal), with the buttons labelled in the game's language.
void setUpMessageBox(QMessageBox& box, std::string_view text, int flags, std::string_view title);

// Shows the box and waits in a nested loop, during which timers keep firing, until it is dismissed.
int showMessageBox(std::string_view text, int flags, std::string_view title);

} // namespace zelvor
