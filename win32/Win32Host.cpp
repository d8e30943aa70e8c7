#include "win32/Win32Host.h"

#include "window/WindowDescription.h"

namespace zelvor {

void Win32Host::initPlatform()
{
    m_platform.start();
    m_window = std::make_unique<WindowLoader>(m_platform, m_data);
}

void Win32Host::runEventLoop()
{
    if (m_window->isOpen())
        m_platform.runEventLoop();
}

// The controls never move in the design's pixels: the templates are hidden, and neither resizing nor
// a change of scale moves anything inside.
int Win32Host::controlLeft(Control control) const
{
    return WindowDescription::designedPlace(control).left;
}

int Win32Host::controlTop(Control control) const
{
    return WindowDescription::designedPlace(control).top;
}

int Win32Host::showMessageBox(std::string_view text, int flags, std::string_view title)
{
    return m_window->showMessageBox(text, flags, title);
}

} // namespace zelvor
