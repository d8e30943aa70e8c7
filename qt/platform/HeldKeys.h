#pragma once

#include "canvas/CanvasServices.h"

#include <QObject>

#include <bitset>
#include <memory>

class QKeyEvent;

namespace zelvor {

class WaylandKeyboard;

// The held state of every key by virtual-key code, whichever control has the focus: an application
// event filter sees each press and release. When the program loses the focus every key counts as
// released, so a key let go in another window does not stay held; when it gets the focus back, the
// keys held at that moment are read from the X server or as the Wayland compositor gave them with the
// focus, so a key still held on return counts again.
class HeldKeys : public QObject, public KeyState {
public:
    explicit HeldKeys(QObject* parent = nullptr);
    ~HeldKeys() override;

    bool isDown(int virtualKey) const override;
    void releaseAll() { m_down.reset(); }

    // The virtual-key code of a key event, 0 for keys that have none.
    static int virtualKeyCode(const QKeyEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Replaces the held state with the display's own; leaves it alone on a platform without one.
    void readHeldKeys();
    void readHeldKeysFromX();
    void setHeld(unsigned keysym);

    std::bitset<256> m_down;
    std::unique_ptr<WaylandKeyboard> m_wayland;
};

} // namespace zelvor
