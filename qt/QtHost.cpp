/*
 * Carries the game's requests to the Qt platform; initPlatform must come first, because it creates
 * the window that runEventLoop asks about.
 */
#include "qt/QtHost.h"

#include "qt/platform/MessageBox.h"
#include "window/WindowDescription.h"

namespace zelvor {

void QtHost::initPlatform()
{
    m_platform.start();
    m_window = std::make_unique<WindowLoader>(m_platform, m_data);
    // Registered only once m_window is set, since the callback dereferences it.
    m_platform.setOnTerminationRequest([this] { m_window->close(); });
}

void QtHost::runEventLoop()
{
    // With the window no longer open, this returns at once instead of entering the loop.
    if (m_window->isOpen())
        m_platform.runEventLoop();
}

// The controls never move: the templates are hidden and resizing moves nothing inside.
int QtHost::controlLeft(Control control) const
{
    return WindowDescription::designedPlace(control).left;
}

int QtHost::controlTop(Control control) const
{
    return WindowDescription::designedPlace(control).top;
}

int QtHost::showMessageBox(std::string_view text, int flags, std::string_view title)
{
    return zelvor::showMessageBox(text, flags, title);
}

} // namespace zelvor
