#include "qt/QtHost.h"

#include "qt/platform/MessageBox.h"
#include "qt/ui/MainWindow.h"

void QtHost::initPlatform()
{
    m_platform.start();
    m_window = std::make_unique<WindowLoader>(m_platform, m_data);
    m_platform.setOnTerminationRequest([this] { m_window->close(); });
}

void QtHost::runEventLoop()
{
    if (m_window->isOpen())
        m_platform.runEventLoop();
}

int QtHost::controlLeft(Control control) const
{
    return m_window->controlPlace(control).x();
}

int QtHost::controlTop(Control control) const
{
    return m_window->controlPlace(control).y();
}

int QtHost::controlWidth(Control control) const
{
    return m_window->controlPlace(control).width();
}

int QtHost::controlHeight(Control control) const
{
    return m_window->controlPlace(control).height();
}

int QtHost::showMessageBox(std::string_view text, int flags, std::string_view title)
{
    return ::showMessageBox(text, flags, title);
}
