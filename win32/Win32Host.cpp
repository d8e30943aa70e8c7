#include "win32/Win32Host.h"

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

int Win32Host::showMessageBox(std::string_view text, int flags, std::string_view title)
{
    return m_window->showMessageBox(text, flags, title);
}
