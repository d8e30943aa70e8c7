#include "qt/platform/LegacyWindowTitles.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace zelvor {

namespace {

xcb_atom_t atomNamed(xcb_connection_t* connection, std::string_view name)
{
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// WM_NAME as UTF8_STRING: the type that X's own text conversions have read for two decades, into any
// locale's encoding, and the one that needs no character set of the locale to write.
void writeLegacyTitle(const QWidget& window)
{
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    const WId id = window.internalWinId();
    if (!connection || id == 0)
        return;
    static const xcb_atom_t utf8String = atomNamed(connection, "UTF8_STRING");
    if (utf8String == XCB_ATOM_NONE)
        return;
    const QByteArray title = window.windowTitle().toUtf8();
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(id), XCB_ATOM_WM_NAME, utf8String,
                        8, static_cast<std::uint32_t>(title.size()), title.constData());
}

} // namespace

void LegacyWindowTitles::watchAll()
{
    if (!qGuiApp || !qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        return;
    qGuiApp->installEventFilter(new LegacyWindowTitles(qGuiApp));
}

bool LegacyWindowTitles::eventFilter(QObject* watched, QEvent* event)
{
    // Both come after the toolkit has written the title: a window is shown once it exists, before it
    // is mapped, and a change of title is told once it is made.
    if (event->type() == QEvent::Show || event->type() == QEvent::WindowTitleChange) {
        if (const auto* widget = qobject_cast<const QWidget*>(watched); widget && widget->isWindow())
            writeLegacyTitle(*widget);
    }
    return false;
}

} // namespace zelvor
