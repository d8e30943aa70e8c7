#include "tests/e2e/XErrorTrap.h"

namespace e2e {
namespace {

// Xlib error handlers are process-wide and get no user data, so the trapped error has to live here.
int g_trappedError = 0;

int recordError(Display*, XErrorEvent* event)
{
    g_trappedError = event->error_code;
    return 0;
}

} // namespace

XErrorTrap::XErrorTrap(Display* display)
    : m_display(display)
{
    XSync(m_display, False);
    g_trappedError = 0;
    m_previous = XSetErrorHandler(recordError);
}

XErrorTrap::~XErrorTrap()
{
    XSync(m_display, False);
    XSetErrorHandler(m_previous);
}

bool XErrorTrap::failed()
{
    XSync(m_display, False);
    return g_trappedError != 0;
}

} // namespace e2e
