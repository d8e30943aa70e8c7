#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>

namespace zelvor {

// A line of text that opens a web address when the left mouse button is pressed anywhere on its box.
// Its text is centred; it turns to the hover colour while the pointer is over it, and the cursor
// is a pointing hand over the whole box.
class LinkLabel : public QWidget {
public:
    // The opener hands the address to the desktop and tells, once, later or at once, whether the page
    // was opened.
    using Opener = std::function<void(const QString& address, std::function<void(bool opened)> done)>;

    LinkLabel(QString text, QString address, Opener opener, QWidget* parent = nullptr);

    void setColours(QColor normal, QColor visited, QColor hover);
    // Opens the address as a left press does: it is visited when the opener succeeded.
    void open();
    bool isHovered() const { return m_hovered; }
    bool isVisited() const { return m_visited; }
    QColor textColour() const;
    const QString& text() const { return m_text; }
    const QString& address() const { return m_address; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void setHovered(bool hovered);
    void setVisited(bool visited);

    QString m_text;
    QString m_address;
    Opener m_opener;
    QColor m_normal = Qt::black;
    QColor m_visitedColour = Qt::black;
    QColor m_hover = Qt::blue;
    bool m_hovered = false;
    bool m_visited = false;
};

} // namespace zelvor
