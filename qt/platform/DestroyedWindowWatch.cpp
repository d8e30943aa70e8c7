#include "qt/platform/DestroyedWindowWatch.h"

#include <QCoreApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdint>

namespace zelvor {

namespace {

// The top bit of an event's type marks it as sent by another client rather than by the server.
constexpr std::uint8_t eventTypeMask = 0x7f;

} // namespace

DestroyedWindowWatch::DestroyedWindowWatch(const QWidget& window, std::function<void()> onDestroyed)
    : m_window(window)
    , m_onDestroyed(std::move(onDestroyed))
{
    QCoreApplication::instance()->installNativeEventFilter(this);
}

DestroyedWindowWatch::~DestroyedWindowWatch()
{
    QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool DestroyedWindowWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & eventTypeMask) != XCB_DESTROY_NOTIFY)
        return false;
    const auto* destroyed = static_cast<const xcb_destroy_notify_event_t*>(message);
    const WId window = m_window.internalWinId();
    // Posted: the toolkit is in the middle of handing out the display's events.
    if (window != 0 && destroyed->window == window)
        QMetaObject::invokeMethod(QCoreApplication::instance(), m_onDestroyed, Qt::QueuedConnection);
    return false;
}

} // namespace zelvor
