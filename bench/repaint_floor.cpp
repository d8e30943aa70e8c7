// A bare Qt widget of the canvas's size that, at the ball's pace, moves a ball-sized square and repaints
// the old and the new place from an image, as the game's canvas does for each of the ball's steps:
// the floor under the game's CPU while the ball flies, the toolkit's own cost of one repaint included.
#include "game/Rules.h"

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

using namespace zelvor;

namespace {

constexpr int ballSize = 21;

class Field : public QWidget {
public:
    Field()
        : m_frame(688, 496, QImage::Format_RGB32)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFixedSize(m_frame.size());
        m_frame.fill(Qt::darkBlue);
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] { step(); });
        m_timer.start(ballIntervalMs);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        for (const QRect& rect : event->region())
            painter.drawImage(rect, m_frame, rect);
    }

private:
    void step()
    {
        const QRect before(m_x, 200, ballSize, ballSize);
        m_x = m_x + ballStep > width() - ballSize ? 0 : m_x + ballStep;
        const QRect after(m_x, 200, ballSize, ballSize);
        QPainter painter(&m_frame);
        painter.fillRect(before, Qt::darkBlue);
        painter.fillRect(after, Qt::lightGray);
        painter.end();
        repaint(QRegion(before) + after);
    }

    QImage m_frame;
    QTimer m_timer;
    int m_x = 0;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    Field field;
    field.show();
    return application.exec();
}
