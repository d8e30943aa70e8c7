#include "qt/platform/PrimaryMonitor.h"

#include <QGuiApplication>
#include <QScreen>

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sys/uio.h>
#include <vector>

namespace zelvor {

namespace {

// The requests below are sent through the connection's own extension mechanism, so that nothing beyond
// the core X library is needed to build the game. Each reply begins with a 32-byte header.
using Reply = std::unique_ptr<void, decltype(&std::free)>;

xcb_extension_t randr{"RANDR", 0};
xcb_extension_t xinerama{"XINERAMA", 0};

// Sends `request`, whose first four bytes the connection fills in, to an extension and waits for the reply;
// none when the server lacks the extension or refuses the request.
Reply askExtension(xcb_extension_t& extension, std::uint8_t opcode, const void* request, std::size_t size)
{
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return {nullptr, &std::free};
    // A request of an extension that the server lacks would close the connection.
    const xcb_query_extension_reply_t* present = xcb_get_extension_data(connection, &extension);
    if (!present || !present->present)
        return {nullptr, &std::free};
    // The connection uses the two parts before the first one given.
    iovec parts[3]{};
    parts[2].iov_base = const_cast<void*>(request);
    parts[2].iov_len = size;
    const xcb_protocol_request_t protocol{1, &extension, opcode, 0};
    const unsigned int sequence = xcb_send_request(connection, XCB_REQUEST_CHECKED, parts + 2, &protocol);
    if (sequence == 0)
        return {nullptr, &std::free};
    xcb_generic_error_t* error = nullptr;
    Reply reply(xcb_wait_for_reply(connection, sequence, &error), &std::free);
    std::free(error);
    return reply;
}

// RandR 1.5's request for the monitors, and its reply: a header, then each monitor followed by its outputs.
// Unlike the outputs, the monitors may be marked out by the user on parts of an output, and one of them is
// marked primary.
constexpr std::uint8_t getMonitorsOpcode = 42;

struct GetMonitorsRequest {
    std::uint8_t majorOpcode = 0; // Both opcodes and the length are filled in as the request is sent.
    std::uint8_t minorOpcode = 0;
    std::uint16_t length = 0;
    std::uint32_t window = 0;
    std::uint8_t activeOnly = 1;
    std::uint8_t padding[3]{};
};

struct GetMonitorsReply {
    std::uint8_t responseType;
    std::uint8_t unused;
    std::uint16_t sequence;
    std::uint32_t length; // In four-byte units after the header.
    std::uint32_t timestamp;
    std::uint32_t monitorCount;
    std::uint32_t outputCount;
    std::uint8_t padding[12];
};

struct MonitorInfo {
    std::uint32_t name;
    std::uint8_t primary;
    std::uint8_t automatic;
    std::uint16_t outputCount; // Output ids of four bytes each follow.
    std::int16_t x;
    std::int16_t y;
    std::uint16_t width;
    std::uint16_t height;
    std::uint32_t widthMillimetres;
    std::uint32_t heightMillimetres;
};

// The monitor that RandR marks primary, in the server's pixels; none without RandR 1.5 or a primary monitor.
std::optional<QRect> randrPrimaryMonitor()
{
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    const xcb_screen_t* screen = connection ? xcb_setup_roots_iterator(xcb_get_setup(connection)).data : nullptr;
    if (!screen)
        return std::nullopt;
    GetMonitorsRequest request;
    request.window = screen->root;
    const Reply reply = askExtension(randr, getMonitorsOpcode, &request, sizeof request);
    if (!reply)
        return std::nullopt;

    const auto* header = static_cast<const GetMonitorsReply*>(reply.get());
    const auto* byte = reinterpret_cast<const std::uint8_t*>(header + 1);
    const std::uint8_t* end = byte + header->length * std::size_t{4};
    for (std::uint32_t index = 0; index < header->monitorCount && byte + sizeof(MonitorInfo) <= end; ++index) {
        MonitorInfo monitor;
        std::copy_n(byte, sizeof monitor, reinterpret_cast<std::uint8_t*>(&monitor));
        if (monitor.primary)
            return QRect(monitor.x, monitor.y, monitor.width, monitor.height);
        byte += sizeof monitor + monitor.outputCount * std::size_t{4};
    }
    return std::nullopt;
}

// Xinerama's request for the screens it joins, and its reply: a header, then a rectangle for each screen.
constexpr std::uint8_t queryScreensOpcode = 5;

struct QueryScreensRequest {
    std::uint8_t majorOpcode = 0;
    std::uint8_t minorOpcode = 0;
    std::uint16_t length = 0;
};

struct QueryScreensReply {
    std::uint8_t responseType;
    std::uint8_t unused;
    std::uint16_t sequence;
    std::uint32_t length;
    std::uint32_t screenCount;
    std::uint8_t padding[20];
};

struct ScreenInfo {
    std::int16_t x;
    std::int16_t y;
    std::uint16_t width;
    std::uint16_t height;
};

// The monitors as Xinerama lists them, in the server's pixels; none without X11 or without Xinerama.
std::vector<QRect> xineramaMonitors()
{
    const QueryScreensRequest request;
    const Reply reply = askExtension(xinerama, queryScreensOpcode, &request, sizeof request);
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

// The toolkit keeps a screen's top-left corner in the server's pixels and divides its size by the scale
// factor: a screen's area in the server's pixels.
QRect serverArea(const QScreen& screen)
{
    const QRect area = screen.geometry();
    return {area.topLeft(), (QSizeF(area.size()) * screen.devicePixelRatio()).toSize()};
}

// A monitor given in the server's pixels, brought into the coordinates of the screen that holds it.
QRect inToolkitCoordinates(const QRect& monitor, const QScreen& screen)
{
    const QRect area = screen.geometry();
    const qreal scale = screen.devicePixelRatio();
    const QPoint offset = monitor.topLeft() - area.topLeft();
    return {area.topLeft() + offset / scale, (QSizeF(monitor.size()) / scale).toSize()};
}

} // namespace

QRect primaryMonitorArea()
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return {};
    if (const std::optional<QRect> monitor = randrPrimaryMonitor()) {
        for (const QScreen* screen : QGuiApplication::screens()) {
            if (serverArea(*screen).contains(*monitor))
                return inToolkitCoordinates(*monitor, *screen);
        }
    }
    const QRect whole = serverArea(*primary);
    for (const QRect& monitor : xineramaMonitors()) {
        if (monitor != whole && whole.contains(monitor))
            return inToolkitCoordinates(monitor, *primary);
    }
    return primary->geometry();
}

} // namespace zelvor
