#include "qt/platform/PrimaryMonitor.h"

#include <QGuiApplication>
#include <QScreen>

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sys/uio.h>
#include <vector>

namespace {

// Xinerama's request for the screens it joins, and its reply: a 32-byte header, then a rectangle for each
// screen. The request is sent through the connection's own extension mechanism, so that nothing beyond
// the core X library is needed to build the game.
constexpr std::uint8_t queryScreensOpcode = 5;

struct QueryScreensRequest {
    std::uint8_t majorOpcode = 0; // Both opcodes and the length are filled in as the request is sent.
    std::uint8_t minorOpcode = 0;
    std::uint16_t length = 0;
};

struct QueryScreensReply {
    std::uint8_t responseType;
    std::uint8_t unused;
    std::uint16_t sequence;
    std::uint32_t length; // In four-byte units after the header.
    std::uint32_t screenCount;
    std::uint8_t padding[20];
};

struct ScreenInfo {
    std::int16_t x;
    std::int16_t y;
    std::uint16_t width;
    std::uint16_t height;
};

xcb_extension_t xinerama{"XINERAMA", 0};

// The monitors as Xinerama lists them, in the server's pixels; none without X11 or without Xinerama.
std::vector<QRect> xineramaMonitors()
{
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return {};
    // A request of an extension that the server lacks would close the connection.
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xinerama);
    if (!extension || !extension->present)
        return {};

    QueryScreensRequest request;
    // The connection uses the two parts before the first one given.
    iovec parts[3]{};
    parts[2].iov_base = &request;
    parts[2].iov_len = sizeof request;
    const xcb_protocol_request_t protocol{1, &xinerama, queryScreensOpcode, 0};
    const unsigned int sequence = xcb_send_request(connection, XCB_REQUEST_CHECKED, parts + 2, &protocol);
    if (sequence == 0)
        return {};
    xcb_generic_error_t* error = nullptr;
    const std::unique_ptr<void, decltype(&std::free)> reply(xcb_wait_for_reply(connection, sequence, &error),
                                                            &std::free);
    std::free(error);
    if (!reply)
        return {};

    const auto* header = static_cast<const QueryScreensReply*>(reply.get());
    const std::size_t count =
        std::min<std::size_t>(header->screenCount, header->length * std::size_t{4} / sizeof(ScreenInfo));
    const auto* screens = reinterpret_cast<const ScreenInfo*>(header + 1);
    std::vector<QRect> monitors;
    for (std::size_t index = 0; index < count; ++index)
        monitors.emplace_back(screens[index].x, screens[index].y, screens[index].width, screens[index].height);
    return monitors;
}

} // namespace

QRect primaryMonitorArea()
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return {};
    // The toolkit keeps a screen's top-left corner in the server's pixels and divides its size by the
    // scale factor; a monitor inside the screen is brought into the same coordinates.
    const QRect area = primary->geometry();
    const qreal scale = primary->devicePixelRatio();
    const QRect serverArea(area.topLeft(), (QSizeF(area.size()) * scale).toSize());
    for (const QRect& monitor : xineramaMonitors()) {
        if (monitor != serverArea && serverArea.contains(monitor)) {
            const QPoint offset = monitor.topLeft() - area.topLeft();
            return {area.topLeft() + offset / scale, (QSizeF(monitor.size()) / scale).toSize()};
        }
    }
    return area;
}
