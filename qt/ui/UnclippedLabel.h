#pragma once

#include <QLabel>
#include <QRect>

namespace zelvor {

// A one-line label whose text is never cut off at the edges of its box: it runs on past them. A widget
// paints only within its own rectangle, so this one reaches as far as its text does, the extra shared
// out evenly above and below so that the text stays centred on the box, while its box (its place and
// size as the window describes them) stays as it was. Outside its text it draws nothing, and the mouse
// passes through it to whatever lies beneath.
class UnclippedLabel : public QLabel {
public:
    UnclippedLabel(const QString& text, QWidget* parent = nullptr);

    void setBox(const QRect& box);
    QRect box() const { return m_box; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void fitText();

    QRect m_box;
};

} // namespace zelvor
