#pragma once

#include "qt/ui/WindowLoader.h"

#include <QMessageBox>
#include <QStringList>

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace zelvor {

class Platform;

// The platform that the test program started on the offscreen display.
Platform& testPlatform();

// Every address handed to the desktop's opener: the tests put an xdg-open of their own first on PATH,
// which writes each address down and opens nothing.
namespace OpenedAddresses {
// Makes that opener; once, before any test.
void installFakeOpener();
QStringList all();
void forget();
// Waits until at least `count` addresses have been written down.
bool waitFor(qsizetype count);
} // namespace OpenedAddresses

// The window as the game loads it, with a handler table of the test's own that records what it is
// called with. A test that needs sprites on the board makes them in whenCreated(), from the canvas and
// the templates that Created hands over, as the game does.
class LoadedWindow : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    virtual void whenCreated(const WindowCreated&) {}

    WindowLoader& game() { return *m_game; }
    QWidget* canvasWidget() const;
    QWindow* windowHandle() const;
    // Where a control of the window stands on the client area, found by its name; the help line's
    // box, which its text may run past.
    QRect placeOf(Control control) const;

    // What the handlers were called with.
    int createdCalls = 0;
    std::vector<int> charInputs;

private:
    std::unique_ptr<WindowLoader> m_game;
};

// Dismisses the next message box that opens, from inside its nested loop, with the given action.
void whenABoxOpens(std::function<void(QMessageBox&)> action);

} // namespace zelvor
