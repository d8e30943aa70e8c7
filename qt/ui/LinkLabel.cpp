/*
 * Draws a one-line link whose colour follows two flags, hovered and visited, read afresh at each
 * paint. Pointer events feed setHovered, while a left press or a direct call goes through open,
 * whose opener reports back into setVisited. Both setters ask for a repaint, so a new colour shows
 * at the next paint.
 */
#include "qt/ui/LinkLabel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace zelvor {

LinkLabel::LinkLabel(QString text, QString address, Opener opener, QWidget* parent)
    : QWidget(parent)
    , m_text(std::move(text))
    , m_address(std::move(address))
    , m_opener(std::move(opener))
{
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    setAutoFillBackground(true);
    setAccessibleName(m_text);
    setAccessibleDescription(m_address);
}

void LinkLabel::setColours(QColor normal, QColor visited, QColor hover)
{
    m_normal = normal;
    m_visitedColour = visited;
    m_hover = hover;
    update();
}

QColor LinkLabel::textColour() const
{
    // Hover wins over visited: a visited link under the pointer still shows m_hover.
    if (m_hovered)
        return m_hover;
    return m_visited ? m_visitedColour : m_normal;
}

void LinkLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(textColour());
    painter.setFont(font());
    // Without a text the address itself is shown; an ampersand is just an ampersand.
    const QString shown = m_text.isEmpty() ? m_address : m_text;
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, shown);
}

void LinkLabel::enterEvent(QEnterEvent*)
{
    setHovered(true);
}

void LinkLabel::leaveEvent(QEvent*)
{
    setHovered(false);
}

void LinkLabel::mouseMoveEvent(QMouseEvent* event)
{
    // While a button is held, moves keep arriving from outside the box, so the position has to
    // decide.
    setHovered(rect().contains(event->position().toPoint()));
}

void LinkLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        open();
}

void LinkLabel::open()
{
    if (m_address.isEmpty() || !m_opener) {
        setVisited(false);
        return;
    }
    // Visited once the page has been opened; the answer may come after the link has gone.
    m_opener(m_address, [self = QPointer<LinkLabel>(this)](bool opened) {
        // A failed opening also unmarks a link visited before.
        if (self)
            self->setVisited(opened);
    });
}

void LinkLabel::setVisited(bool visited)
{
    m_visited = visited;
    update();
}

void LinkLabel::setHovered(bool hovered)
{
    // Moves come in a stream; only a change repaints.
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    update();
}

} // namespace zelvor
