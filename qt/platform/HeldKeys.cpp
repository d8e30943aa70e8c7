#include "qt/platform/HeldKeys.h"

#include "core/Codes.h"
#include "qt/platform/WaylandKeyboard.h"

#include <QGuiApplication>
#include <QKeyEvent>

#include <X11/keysym.h>
#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

namespace zelvor {

namespace {

// A key with a virtual-key code of its own, as the toolkit names it and as the X server does.
struct NamedKey {
    int qtKey;
    xcb_keysym_t keysym;
    int virtualKey;
};

// Letters, digits and function keys are runs of codes, worked out below.
constexpr std::array namedKeys{
    NamedKey{Qt::Key_Backspace, XK_BackSpace, VirtualKey::backspace},
    NamedKey{Qt::Key_Tab, XK_Tab, VirtualKey::tab},
    NamedKey{Qt::Key_Backtab, XK_ISO_Left_Tab, VirtualKey::tab},
    NamedKey{Qt::Key_Return, XK_Return, VirtualKey::enter},
    NamedKey{Qt::Key_Enter, XK_KP_Enter, VirtualKey::enter},
    NamedKey{Qt::Key_Shift, XK_Shift_L, VirtualKey::shift},
    NamedKey{Qt::Key_Shift, XK_Shift_R, VirtualKey::shift},
    NamedKey{Qt::Key_Control, XK_Control_L, VirtualKey::control},
    NamedKey{Qt::Key_Control, XK_Control_R, VirtualKey::control},
    NamedKey{Qt::Key_Alt, XK_Alt_L, VirtualKey::alt},
    NamedKey{Qt::Key_Alt, XK_Alt_R, VirtualKey::alt},
    NamedKey{Qt::Key_Pause, XK_Pause, VirtualKey::pause},
    NamedKey{Qt::Key_CapsLock, XK_Caps_Lock, VirtualKey::capsLock},
    NamedKey{Qt::Key_Escape, XK_Escape, VirtualKey::escape},
    NamedKey{Qt::Key_Space, XK_space, VirtualKey::space},
    NamedKey{Qt::Key_PageUp, XK_Prior, VirtualKey::pageUp},
    NamedKey{Qt::Key_PageDown, XK_Next, VirtualKey::pageDown},
    NamedKey{Qt::Key_End, XK_End, VirtualKey::end},
    NamedKey{Qt::Key_Home, XK_Home, VirtualKey::home},
    NamedKey{Qt::Key_Left, XK_Left, VirtualKey::left},
    NamedKey{Qt::Key_Up, XK_Up, VirtualKey::up},
    NamedKey{Qt::Key_Right, XK_Right, VirtualKey::right},
    NamedKey{Qt::Key_Down, XK_Down, VirtualKey::down},
    NamedKey{Qt::Key_Insert, XK_Insert, VirtualKey::insert},
    NamedKey{Qt::Key_Delete, XK_Delete, VirtualKey::deleteKey},
};

int virtualKeyOfKeysym(xcb_keysym_t keysym)
{
    if (keysym >= XK_a && keysym <= XK_z)
        return 'A' + static_cast<int>(keysym - XK_a);
    if ((keysym >= XK_A && keysym <= XK_Z) || (keysym >= XK_0 && keysym <= XK_9))
        return static_cast<int>(keysym); // Their symbols are their characters, as the codes are.
    if (keysym >= XK_F1 && keysym <= XK_F24)
        return VirtualKey::f1 + static_cast<int>(keysym - XK_F1);
    for (const NamedKey& key : namedKeys) {
        if (key.keysym == keysym)
            return key.virtualKey;
    }
    return 0;
}

template<typename Reply>
using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

} // namespace

HeldKeys::HeldKeys(QObject* parent)
    : QObject(parent)
    , m_wayland(WaylandKeyboard::forThisProgram())
{
    qApp->installEventFilter(this);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            readHeldKeys();
        else
            releaseAll();
        // The Wayland keyboard of our own is set up step by step, one step at each change of focus.
        if (m_wayland)
            m_wayland->catchUp();
    });
}

HeldKeys::~HeldKeys() = default;

bool HeldKeys::isDown(int virtualKey) const
{
    return virtualKey > 0 && virtualKey < static_cast<int>(m_down.size()) &&
           m_down.test(static_cast<std::size_t>(virtualKey));
}

int HeldKeys::virtualKeyCode(const QKeyEvent& event)
{
    const int key = event.key();
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return key; // Letters and digits share their codes with the character.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return VirtualKey::f1 + (key - Qt::Key_F1);
    for (const NamedKey& named : namedKeys) {
        if (named.qtKey == key)
            return named.virtualKey;
    }
    return 0;
}

void HeldKeys::readHeldKeys()
{
    // No key message tells of a key that went down while another program had the focus and is still
    // held: the X server's keyboard state does, and the Wayland compositor's list of the keys held
    // when it gave us the focus.
    if (!m_wayland) {
        readHeldKeysFromX();
        return;
    }
    m_wayland->catchUp();
    std::optional<std::vector<unsigned>> keysyms = m_wayland->heldKeysyms();
    if (!keysyms) {
        // The compositor tells a keyboard of the focus as it is made: one made only now (a keyboard came
        // back to the seat while we were away) hears of it after a word with the compositor.
        m_wayland->waitForAnswers();
        keysyms = m_wayland->heldKeysyms();
    }
    if (keysyms) {
        m_down.reset();
        for (const unsigned keysym : *keysyms)
            setHeld(keysym);
    }
}

void HeldKeys::setHeld(unsigned keysym)
{
    if (const int code = virtualKeyOfKeysym(keysym); code > 0)
        m_down.set(static_cast<std::size_t>(code));
}

void HeldKeys::readHeldKeysFromX()
{
    // The offscreen platform offers the interface without a connection.
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const int firstKeycode = setup->min_keycode;
    const int keycodeCount = setup->max_keycode - firstKeycode + 1;
    const xcb_query_keymap_cookie_t keymapAsked = xcb_query_keymap(connection);
    const xcb_get_keyboard_mapping_cookie_t mappingAsked =
        xcb_get_keyboard_mapping(connection, setup->min_keycode, static_cast<std::uint8_t>(keycodeCount));
    const ReplyPointer<xcb_query_keymap_reply_t> keymap(xcb_query_keymap_reply(connection, keymapAsked, nullptr),
                                                        &std::free);
    const ReplyPointer<xcb_get_keyboard_mapping_reply_t> mapping(
        xcb_get_keyboard_mapping_reply(connection, mappingAsked, nullptr), &std::free);
    if (!keymap || !mapping)
        return;

    // The keymap holds one bit per keycode; the mapping lists each keycode's symbols, unshifted first.
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int symbolsPerKeycode = mapping->keysyms_per_keycode;
    m_down.reset();
    for (int keycode = firstKeycode; keycode < firstKeycode + keycodeCount; ++keycode) {
        if (!(keymap->keys[keycode / 8] & (1 << (keycode % 8))))
            continue;
        setHeld(keysyms[(keycode - firstKeycode) * symbolsPerKeycode]);
    }
}

bool HeldKeys::eventFilter(QObject* watched, QEvent* event)
{
    // Each key event passes the filter once per widget it is offered to; only windows count, so a
    // press is seen once however the event travels.
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) && watched->isWindowType()) {
        const auto& keyEvent = static_cast<const QKeyEvent&>(*event);
        const int code = virtualKeyCode(keyEvent);
        if (code > 0 && !keyEvent.isAutoRepeat())
            m_down.set(static_cast<std::size_t>(code), event->type() == QEvent::KeyPress);
        // The compositor's key events for our own keyboard wait on its queue; they are taken in as they
        // come, so that the queue stays short.
        if (m_wayland)
            m_wayland->catchUp();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace zelvor
