/*
 * Turns Qt key events into a table of held keys with one bit per virtual-key code. The
 * application-wide filter translates each press or release through virtualKeyCode and sets or
 * clears the matching bit, which isDown reads on request. Code 0 means a key without a code and is
 * never stored.
 */
#include "HeldKeys.h"

#include <QApplication>
#include <QKeyEvent>

HeldKeys::HeldKeys(QObject* parent)
    : QObject(parent)
{
    // qApp must already exist here; Platform::start creates this object right after the
    // application.
    qApp->installEventFilter(this);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive)
            releaseAll();
    });
}

bool HeldKeys::isDown(int virtualKey) const
{
    // The range check comes first because bitset::test throws for an index of 256 or more.
    return virtualKey > 0 && virtualKey < static_cast<int>(m_down.size()) && m_down.test(static_cast<std::size_t>(virtualKey));
}

int HeldKeys::virtualKeyCode(const QKeyEvent& event)
{
    const int key = event.key();
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return key; // Letters and digits share their codes with the character.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 112 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab:
    // Shift+Tab arrives as Backtab; sharing code 9 keeps both on the same bit.
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    default: return 0;
    }
}

bool HeldKeys::eventFilter(QObject* watched, QEvent* event)
{
    // Each key event passes the filter once per widget it is offered to; only windows count, so a
    // press is seen once however the event travels.
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) && watched->isWindowType()) {
        const auto& keyEvent = static_cast<const QKeyEvent&>(*event);
        const int code = virtualKeyCode(keyEvent);
        // Auto-repeat can deliver releases while the key is still down, which would clear its bit.
        if (code > 0 && !keyEvent.isAutoRepeat())
            m_down.set(static_cast<std::size_t>(code), event->type() == QEvent::KeyPress);
    }
    // The base filter returns false, so the event still reaches its receiver.
    return QObject::eventFilter(watched, event);
}
