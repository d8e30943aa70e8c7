#pragma once

#include "canvas/CanvasListener.h"
#include "canvas/SpriteCanvas.h"
#include "win32/platform/DesktopClock.h"
#include "win32/platform/TickTimer.h"
#include "win32/ui/NativeWindow.h"
#include "win32/ui/ScaledFrame.h"

#include <functional>
#include <memory>

namespace zelvor {

class EventRouter;

// The play field on screen: hosts a SpriteCanvas, drives its ticks with a timer armed for the next beat of
// the canvas's 5 ms timer on which something is due, draws its frame buffer at the window's scale, raises
// CharInput for every typed character and hands the canvas's events to the router.
class CanvasWidget : public NativeWindow, private CanvasListener {
public:
    // The canvas is of the designed size, in its own pixels, whatever the window's scale.
    CanvasWidget(HWND parent, const Rect& designedPlace, const DesktopClock& clock, const KeyState& keys,
                 SoundOutput& sound, EventRouter& router);
    ~CanvasWidget();

    SpriteCanvas& canvas() { return m_canvas; }
    // Runs once, at the first key pressed on the canvas, before the key is handled.
    void setOnFirstKey(std::function<void()> onFirstKey) { m_onFirstKey = std::move(onFirstKey); }
    // Runs once, after the first frame is on the screen.
    void setOnFirstPaint(std::function<void()> onFirstPaint) { m_onFirstPaint = std::move(onFirstPaint); }
    // The window's scale; the canvas keeps its own size in its own pixels.
    void setScale(double ratio);
    // Draws at once what the last changes marked; called after everything the game may have acted on.
    void flush();
    // Arms the timer for the next beat on which something is due, or stops it while nothing is.
    void scheduleTick();
    // The window's message for the timer's tick.
    static constexpr UINT tickMessage = WM_APP + 1;
    // The message that the first paint posts to run the first-paint hook once the paint is done.
    static constexpr UINT firstPaintMessage = WM_APP + 2;

private:
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void onPaint();
    void onTick();
    void onKeyDown();
    void onCharacter(wchar_t character);
    void onLeftButtonDown();

    void boundaryCollision(const BoundaryCollision& hit) override;
    void spriteCollision(const SpriteCollision& hit) override;

    SpriteCanvas m_canvas;
    EventRouter& m_router;
    ScaledFrame m_frame;
    double m_ratio = 1;
    std::unique_ptr<TickTimer> m_timer;
    std::function<void()> m_onFirstKey;
    std::function<void()> m_onFirstPaint;
    bool m_wakeUpsHeld = false;
};

} // namespace zelvor
