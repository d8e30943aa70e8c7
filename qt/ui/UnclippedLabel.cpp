#include "qt/ui/UnclippedLabel.h"

#include <QEvent>

#include <algorithm>

namespace zelvor {

UnclippedLabel::UnclippedLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
    setWordWrap(false);
    setTextFormat(Qt::PlainText);
    // Where the text runs on over another control, such as the link beside it, that control still
    // answers the pointer there: the label takes no mouse event of its own.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void UnclippedLabel::setBox(const QRect& box)
{
    m_box = box;
    fitText();
}

void UnclippedLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    // A style sheet or the desktop may hand the label another font once it is shown.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitText();
}

void UnclippedLabel::fitText()
{
    if (m_box.isNull())
        return;
    const QSize text = fontMetrics().size(Qt::TextSingleLine, this->text());
    const int margins = contentsMargins().left() + contentsMargins().right() + 2 * std::max(indent(), 0);
    const int width = std::max(m_box.width(), text.width() + margins);
    const int overhang = std::max(0, (text.height() - m_box.height() + 1) / 2);
    setGeometry(m_box.x(), m_box.y() - overhang, width, m_box.height() + 2 * overhang);
}

} // namespace zelvor
