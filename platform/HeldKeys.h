#pragma once

#include "CanvasServices.h"

#include <QObject>

#include <bitset>

class QKeyEvent;

// The held state of every key by virtual-key code, whichever control has the focus: an application
// event filter sees each press and release. When the program loses the focus every key counts as
// released, so a key let go in another window does not stay held.
class HeldKeys : public QObject, public KeyState {
public:
    explicit HeldKeys(QObject* parent = nullptr);

    bool isDown(int virtualKey) const override;
    void releaseAll() { m_down.reset(); }

    // The virtual-key code of a key event, 0 for keys that have none.
    static int virtualKeyCode(const QKeyEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::bitset<256> m_down;
};
