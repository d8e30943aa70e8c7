#include "win32/ui/CanvasWidget.h"

#include "window/EventRouter.h"
#include "window/FrameSampling.h"

namespace zelvor {

CanvasWidget::CanvasWidget(HWND parent, const Rect& designedPlace, const DesktopClock& clock, const KeyState& keys,
                           SoundOutput& sound, EventRouter& router)
    : m_canvas(designedPlace.width, designedPlace.height, clock, keys, sound)
    , m_router(router)
    , m_frame(m_canvas.frameBuffer())
{
    create(L"ZelvorBlocksCanvas", WS_CHILD | WS_TABSTOP | WS_CLIPSIBLINGS, 0, designedPlace, parent);
    m_timer = std::make_unique<TickTimer>(clock, handle(), tickMessage);
    m_canvas.setListener(this);
    // Something that now needs ticks may need one sooner than the beat the timer waits for. While a
    // typed character is handed on, the timer is armed once afterwards instead.
    m_canvas.setWakeUp([this] {
        if (!m_wakeUpsHeld)
            scheduleTick();
    });
}

CanvasWidget::~CanvasWidget()
{
    m_canvas.shutDown();
}

LRESULT CanvasWidget::handleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case tickMessage: onTick(); return 0;
    case firstPaintMessage:
        if (m_onFirstPaint)
            std::exchange(m_onFirstPaint, nullptr)();
        return 0;
    case WM_PAINT: onPaint(); return 0;
    case WM_ERASEBKGND: return 1; // The frame covers every pixel.
    case WM_KEYDOWN: onKeyDown(); return 0;
    case WM_CHAR: onCharacter(static_cast<wchar_t>(wParam)); return 0;
    case WM_LBUTTONDOWN: onLeftButtonDown(); return 0;
    default: return defaultHandling(message, wParam, lParam);
    }
}

void CanvasWidget::setScale(double ratio)
{
    m_ratio = ratio;
    InvalidateRect(handle(), nullptr, FALSE);
}

void CanvasWidget::flush()
{
    if (!m_canvas.hasDirtyAreas())
        return;
    // Every device pixel that a changed area touches is drawn again, as on the other desktop.
    const int margin = repaintMargin(m_ratio);
    const WindowDc dc(handle());
    for (const Rect& area : m_canvas.compose()) {
        const Rect grown{area.left - margin, area.top - margin, area.width + 2 * margin, area.height + 2 * margin};
        m_frame.draw(dc.get(), m_frame.deviceArea(grown, m_ratio), m_ratio);
    }
}

void CanvasWidget::onPaint()
{
    flush();
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(handle(), &paint);
    const RECT& r = paint.rcPaint;
    m_frame.draw(dc, {r.left, r.top, r.right - r.left, r.bottom - r.top}, m_ratio);
    EndPaint(handle(), &paint);
    if (m_onFirstPaint)
        PostMessageW(handle(), firstPaintMessage, 0, 0);
}

void CanvasWidget::onTick()
{
    if (!m_timer->takeTick())
        return;
    // What the tick changed is drawn in this same wake-up, so the immediate repaint that a tick asks for
    // every 100 ms has always been made already.
    (void)m_canvas.tick();
    flush();
    scheduleTick();
}

void CanvasWidget::scheduleTick()
{
    // The timer fires on the canvas's 5 ms beat, skipping the beats on which nothing is due; when nothing
    // can change it stops, and a game waiting for a space costs no CPU.
    if (const std::optional<std::int64_t> at = m_canvas.nextTickTime())
        m_timer->startAt(*at);
    else
        m_timer->stop();
}

void CanvasWidget::onKeyDown()
{
    if (m_onFirstKey)
        std::exchange(m_onFirstKey, nullptr)();
    // A held key may give the steering work to do on an earlier beat.
    scheduleTick();
}

void CanvasWidget::onCharacter(wchar_t character)
{
    // One CharInput per character message, and so per key repeat; keys that type nothing send none. What
    // the game's routine starts (a sprite's motion, the steering's keys) wakes the timer once, below.
    m_wakeUpsHeld = true;
    m_router.raise(Control::Canvas, CharInput{character});
    m_wakeUpsHeld = false;
    flush();
    scheduleTick();
}

void CanvasWidget::onLeftButtonDown()
{
    SetFocus(handle());
}

void CanvasWidget::boundaryCollision(const BoundaryCollision& hit)
{
    // The screen shows the move before the game answers it: a handler may open a box and wait.
    flush();
    m_router.raise(Control::Canvas, hit);
}

void CanvasWidget::spriteCollision(const SpriteCollision& hit)
{
    flush();
    m_router.raise(Control::Canvas, hit);
}

} // namespace zelvor
