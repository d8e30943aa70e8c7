#include "qt/ui/CanvasWidget.h"

#include "window/EventRouter.h"
#include "window/FrameSampling.h"
#include "window/WindowDescription.h"

#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>

namespace zelvor {

namespace {

constexpr const WindowDescription::ControlDescription& description = *WindowDescription::findControl(Control::Canvas);

} // namespace

CanvasWidget::CanvasWidget(const DesktopClock& clock, const KeyState& keys, SoundOutput& sound, EventRouter& router,
                           QWidget* parent)
    : QWidget(parent)
    , m_canvas(description.width, description.height, clock, keys, sound)
    , m_router(router)
    , m_timer(clock, [this] { onTimer(); })
    , m_desktopScaling(QGuiApplication::platformName() == QLatin1String("wayland") ? DesktopScaling::Possible
                                                                                   : DesktopScaling::None)
{
    const FrameBuffer& frame = m_canvas.frameBuffer();
    // Every pixel of the frame is opaque: painted as such, it is copied to the screen without blending.
    m_image = QImage(reinterpret_cast<const uchar*>(frame.pixels().data()), frame.width(), frame.height(),
                     frame.width() * 4, QImage::Format_RGB32);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    m_canvas.setListener(this);
    // Something that now needs ticks may need one sooner than the beat the timer waits for. While a
    // typed character is handed on, the timer is armed once afterwards instead.
    m_canvas.setWakeUp([this] {
        if (!m_wakeUpsHeld)
            scheduleTick();
    });
    // The held keys are read afresh when the program becomes active again: an arrow still held then
    // steers, as a press does. Queued, so that the timer is armed once the keys have been read.
    connect(
        qApp, &QGuiApplication::applicationStateChanged, this,
        [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                scheduleTick();
        },
        Qt::QueuedConnection);
}

CanvasWidget::~CanvasWidget()
{
    m_canvas.shutDown();
}

void CanvasWidget::flush(bool immediately)
{
    if (!m_canvas.hasDirtyAreas())
        return;
    // The toolkit repaints only the device pixels that lie wholly inside an area, and a Wayland
    // compositor may show them at an output scale the toolkit does not follow.
    const int margin = repaintMargin(devicePixelRatioF(), m_desktopScaling);
    QRegion region;
    for (const Rect& area : m_canvas.compose())
        region += QRect(area.left, area.top, area.width, area.height).adjusted(-margin, -margin, margin, margin);
    if (immediately)
        repaint(region);
    else
        update(region);
}

void CanvasWidget::onTimer()
{
    // What the tick changed is painted in this same wake-up: a posted repaint would wake the event
    // loop once more for every ball step. Every tick paints what it marked at once, so the immediate
    // repaint that a tick asks for every 100 ms has always been made already.
    (void)m_canvas.tick();
    flush(true);
    scheduleTick();
}

void CanvasWidget::scheduleTick()
{
    // The timer fires on the canvas's 5 ms beat, skipping the beats on which nothing is due; when
    // nothing can change it stops, and a game waiting for a space costs no CPU.
    if (const std::optional<std::int64_t> at = m_canvas.nextTickTime())
        m_timer.startAt(*at);
    else
        m_timer.stop();
}

void CanvasWidget::paintEvent(QPaintEvent* event)
{
    if (m_canvas.hasDirtyAreas())
        m_canvas.compose();
    QPainter painter(this);
    const qreal ratio = devicePixelRatioF();
    for (const QRect& rect : event->region())
        m_scaledFrame.draw(painter, rect, ratio);
    if (m_onFirstPaint)
        QTimer::singleShot(0, this, std::exchange(m_onFirstPaint, nullptr));
}

void CanvasWidget::keyPressEvent(QKeyEvent* event)
{
    if (m_onFirstKey)
        std::exchange(m_onFirstKey, nullptr)();
    if (event->key() == Qt::Key_Escape) {
        event->ignore(); // The window closes on Esc; the canvas claims no key.
        return;
    }
    // One CharInput per character, key repeats included; keys that type nothing raise none. What the
    // game's routine starts (a sprite's motion, the steering's keys) wakes the timer once, below.
    m_wakeUpsHeld = true;
    for (const QChar character : event->text())
        m_router.raise(Control::Canvas, CharInput{character.unicode()});
    m_wakeUpsHeld = false;
    flush();
    // A held key may give the steering work to do on an earlier beat.
    scheduleTick();
}

void CanvasWidget::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
}

bool CanvasWidget::focusNextPrevChild(bool)
{
    // The canvas is the window's only tab stop: Tab leaves the focus where it is.
    return true;
}

void CanvasWidget::focusInEvent(QFocusEvent* event)
{
    // The widget's own answer repaints the whole field, which the first frame would wait behind.
    event->accept();
}

void CanvasWidget::focusOutEvent(QFocusEvent* event)
{
    event->accept();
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
