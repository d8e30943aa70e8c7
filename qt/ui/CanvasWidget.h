#pragma once

#include "canvas/CanvasListener.h"
#include "canvas/SpriteCanvas.h"
#include "qt/platform/DesktopClock.h"
#include "qt/platform/TickTimer.h"
#include "qt/ui/ScaledFrame.h"
#include "window/FrameSampling.h"

#include <QImage>
#include <QWidget>

#include <functional>

namespace zelvor {

class EventRouter;

// The play field on screen: hosts a SpriteCanvas, drives its ticks with a precise timer armed for
// the next beat of the canvas's 5 ms timer on which something is due, paints its frame buffer,
// raises CharInput for every typed character and hands the canvas's events to the router.
class CanvasWidget : public QWidget, private CanvasListener {
public:
    CanvasWidget(const DesktopClock& clock, const KeyState& keys, SoundOutput& sound, EventRouter& router,
                 QWidget* parent = nullptr);
    ~CanvasWidget() override;

    SpriteCanvas& canvas() { return m_canvas; }
    // Runs once, soon after the canvas has first been painted on the screen.
    void setOnFirstPaint(std::function<void()> onFirstPaint) { m_onFirstPaint = std::move(onFirstPaint); }
    // Runs once, at the first key pressed on the canvas, before the key is handled.
    void setOnFirstKey(std::function<void()> onFirstKey) { m_onFirstKey = std::move(onFirstKey); }
    // Redraws what the last changes marked; called after every event the game may have acted on.
    void flush(bool immediately = false);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    // The canvas draws no focus mark, so gaining or losing the focus repaints nothing.
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void onTimer();
    void scheduleTick();

    void boundaryCollision(const BoundaryCollision& hit) override;
    void spriteCollision(const SpriteCollision& hit) override;

    SpriteCanvas m_canvas;
    EventRouter& m_router;
    QImage m_image; // Wraps the canvas's frame buffer without copying it.
    ScaledFrame m_scaledFrame{m_image};
    TickTimer m_timer;
    DesktopScaling m_desktopScaling;
    std::function<void()> m_onFirstPaint;
    std::function<void()> m_onFirstKey;
    bool m_wakeUpsHeld = false;
};

} // namespace zelvor
