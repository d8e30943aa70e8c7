/*
 * Follows which keys are held while the program has the keyboard focus, over the toolkit's own
 * Wayland connection but on a separate event queue. Events put on that queue change nothing until
 * catchUp or waitForAnswers dispatches them; the listeners then update the Connection, and
 * heldKeysyms translates its key codes through the compositor's key map. Setting up takes a chain
 * of answers: the registry names the seat, the seat reports a keyboard, and the keyboard sends its
 * key map and focus.
 */
#include "qt/platform/WaylandKeyboard.h"

#include <QGuiApplication>
#include <qpa/qplatformnativeinterface.h>

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

namespace zelvor {

namespace {

// The seat's version whose keyboard events are all answered below: keymap, enter, leave, key,
// modifiers and repeat information.
constexpr std::uint32_t seatVersion = 4;
// Key codes on the wire are the kernel's; the key map numbers them 8 higher.
constexpr std::uint32_t keymapCodeOffset = 8;

} // namespace

// The listeners' shared state. Its address is handed to them as their data, so it has to stay
// where it is on the heap for as long as the proxies live.
struct WaylandKeyboard::Connection {
    // Borrowed from the toolkit, so the destructor leaves it alone; the other pointers are
    // released there.
    wl_display* display = nullptr;
    wl_event_queue* queue = nullptr;
    wl_registry* registry = nullptr;
    wl_seat* seat = nullptr;
    wl_keyboard* keyboard = nullptr;
    xkb_context* context = nullptr;
    xkb_keymap* keymap = nullptr;
    bool focused = false;
    std::vector<std::uint32_t> held; // Kernel key codes.

    // The proxies go before the queue their events are delivered to. Each pointer is checked
    // because setting up may have stopped part-way.
    ~Connection()
    {
        if (keyboard)
            wl_keyboard_destroy(keyboard);
        if (seat)
            wl_seat_destroy(seat);
        if (registry)
            wl_registry_destroy(registry);
        if (queue)
            wl_event_queue_destroy(queue);
        if (keymap)
            xkb_keymap_unref(keymap);
        if (context)
            xkb_context_unref(context);
    }

    static void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version)
    {
        auto* self = static_cast<Connection*>(data);
        // The first seat announced is the one followed; later ones are passed over.
        if (self->seat || std::string_view(interface) != wl_seat_interface.name)
            return;
        // Binding above the version the compositor offers is a protocol error, and binding above
        // ours could bring events the listeners have no entry for.
        self->seat =
            static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, std::min(version, seatVersion)));
        wl_seat_add_listener(self->seat, &seatListener, self);
    }
    static void globalRemove(void*, wl_registry*, std::uint32_t) {}
    static constexpr wl_registry_listener registryListener{global, globalRemove};

    static void capabilities(void* data, wl_seat* seat, std::uint32_t capabilities)
    {
        auto* self = static_cast<Connection*>(data);
        const bool hasKeyboard = capabilities & WL_SEAT_CAPABILITY_KEYBOARD;
        // Capabilities may be sent again with the keyboard unchanged, so one is asked for only
        // when there is none yet.
        if (hasKeyboard && !self->keyboard) {
            self->keyboard = wl_seat_get_keyboard(seat);
            wl_keyboard_add_listener(self->keyboard, &keyboardListener, self);
        } else if (!hasKeyboard && self->keyboard) {
            wl_keyboard_destroy(std::exchange(self->keyboard, nullptr));
            // A keyboard that is gone sends no leave event, so the focus and the held keys are
            // forgotten here.
            self->focused = false;
            self->held.clear();
        }
    }
    static void seatName(void*, wl_seat*, const char*) {}
    static constexpr wl_seat_listener seatListener{capabilities, seatName};

    static void keymapGiven(void* data, wl_keyboard*, std::uint32_t format, std::int32_t fd, std::uint32_t size)
    {
        auto* self = static_cast<Connection*>(data);
        if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && size > 0) {
            void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
            if (text != MAP_FAILED) {
                const auto* chars = static_cast<const char*>(text);
                // The text normally ends in a zero counted in size; strnlen leaves it out and
                // never reads past the mapping. A map that does not compile leaves the earlier one
                // in use.
                if (xkb_keymap* keymap =
                        xkb_keymap_new_from_buffer(self->context, chars, strnlen(chars, size),
                                                   XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS)) {
                    if (self->keymap)
                        xkb_keymap_unref(self->keymap);
                    self->keymap = keymap;
                }
                munmap(text, size);
            }
        }
        // The descriptor belongs to the receiver, so it is closed whatever the format was and
        // whether or not the mapping worked.
        close(fd);
    }
    static void enter(void* data, wl_keyboard*, std::uint32_t, wl_surface*, wl_array* keys)
    {
        auto* self = static_cast<Connection*>(data);
        self->focused = true;
        // Keys already down when the focus arrives are listed here and get no press event of their
        // own, so the list replaces the old one.
        const auto* codes = static_cast<const std::uint32_t*>(keys->data);
        self->held.assign(codes, codes + keys->size / sizeof(std::uint32_t));
    }
    static void leave(void* data, wl_keyboard*, std::uint32_t, wl_surface*)
    {
        auto* self = static_cast<Connection*>(data);
        self->focused = false;
        self->held.clear();
    }
    static void key(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t code, std::uint32_t state)
    {
        auto* self = static_cast<Connection*>(data);
        // Removed for a press as well as a release, so that a code is never in the list twice.
        std::erase(self->held, code);
        if (state == WL_KEYBOARD_KEY_STATE_PRESSED)
            self->held.push_back(code);
    }
    // Nothing here depends on modifiers, but libwayland aborts on an event whose listener entry is
    // null, so the empty functions have to stay.
    static void modifiers(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                          std::uint32_t)
    {
    }
    static void repeatInfo(void*, wl_keyboard*, std::int32_t, std::int32_t) {}
    static constexpr wl_keyboard_listener keyboardListener{keymapGiven, enter, leave, key, modifiers, repeatInfo};
};

// Returns null when the program does not run on Wayland or a resource cannot be made. On success
// only the registry has been asked for: the seat, the keyboard and its key map follow as later
// dispatches handle the answers.
std::unique_ptr<WaylandKeyboard> WaylandKeyboard::forThisProgram()
{
    if (QGuiApplication::platformName() != QLatin1String("wayland"))
        return nullptr;
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    auto* display = native ? static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display")) : nullptr;
    if (!display)
        return nullptr;
    auto connection = std::make_unique<Connection>();
    connection->display = display;
    connection->context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    connection->queue = wl_display_create_queue(display);
    if (!connection->context || !connection->queue)
        return nullptr;
    // The registry, and so everything bound through it, answers on our queue alone.
    auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    if (!wrapper)
        return nullptr;
    // The queue is set on a wrapper, as setting it on the display itself would redirect the
    // toolkit's new objects too. The registry inherits it on creation, so the wrapper can go
    // straight afterwards.
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), connection->queue);
    connection->registry = wl_display_get_registry(wrapper);
    wl_proxy_wrapper_destroy(wrapper);
    wl_registry_add_listener(connection->registry, &Connection::registryListener, connection.get());
    wl_display_flush(display);
    return std::unique_ptr<WaylandKeyboard>(new WaylandKeyboard(std::move(connection)));
}

WaylandKeyboard::WaylandKeyboard(std::unique_ptr<Connection> connection)
    : m_connection(std::move(connection))
{
}

// Defaulted here, where Connection is a complete type that can be deleted.
WaylandKeyboard::~WaylandKeyboard() = default;

void WaylandKeyboard::catchUp()
{
    // The toolkit reads the connection; what it read for our queue is handled here. A seat or a keyboard
    // asked for in the handling is asked for at once, and its answer is taken in at the next catch-up.
    wl_display_dispatch_queue_pending(m_connection->display, m_connection->queue);
    wl_display_flush(m_connection->display);
}

// Blocks until the compositor has answered what was sent before the call. Requests made by the
// listeners meanwhile need another call: from a fresh start, the first brings the seat, the second
// the keyboard, the third its key map.
void WaylandKeyboard::waitForAnswers()
{
    wl_display_roundtrip_queue(m_connection->display, m_connection->queue);
}

// No value means the held keys are unknown, for want of focus or a key map; an empty list means
// that no key with a symbol is held.
std::optional<std::vector<unsigned>> WaylandKeyboard::heldKeysyms() const
{
    if (!m_connection->focused || !m_connection->keymap)
        return std::nullopt;
    std::vector<unsigned> keysyms;
    for (const std::uint32_t code : m_connection->held) {
        const xkb_keysym_t* symbols = nullptr;
        // Layout 0 and level 0 are read whatever layout or modifiers are active, so a key gives
        // the same keysym with Shift down. Kernel code 30 is looked up as 38; a key without a
        // symbol there is left out.
        if (xkb_keymap_key_get_syms_by_level(m_connection->keymap, code + keymapCodeOffset, 0, 0, &symbols) > 0)
            keysyms.push_back(symbols[0]);
    }
    return keysyms;
}

} // namespace zelvor
