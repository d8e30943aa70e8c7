#include "MessageBox.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <array>
#include <utility>

namespace {

constexpr int buttonsMask = 0xf;
constexpr int iconMask = 0xf0;
constexpr int defaultButtonMask = 0xf00;
constexpr int defaultButtonStep = 256; // 256 makes the second button the default, 512 the third.
constexpr int systemModalBit = 4096;

QString fromView(std::string_view text)
{
    // Boxes show line feeds; the game's texts break lines with CR LF.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).replace(QStringLiteral("\r\n"), "\n");
}

QString label(QMessageBox::StandardButton button)
{
    switch (button) {
    case QMessageBox::Ok: return QStringLiteral("确定");
    case QMessageBox::Cancel: return QStringLiteral("取消");
    case QMessageBox::Abort: return QStringLiteral("中止(&A)");
    case QMessageBox::Retry: return QStringLiteral("重试(&R)");
    case QMessageBox::Ignore: return QStringLiteral("忽略(&I)");
    case QMessageBox::Yes: return QStringLiteral("是(&Y)");
    case QMessageBox::No: return QStringLiteral("否(&N)");
    default: return {};
    }
}

// What the box's icon reads as to a screen reader.
QString iconName(QMessageBox::Icon icon)
{
    switch (icon) {
    case QMessageBox::Information: return QStringLiteral("信息");
    case QMessageBox::Warning: return QStringLiteral("警告");
    case QMessageBox::Critical: return QStringLiteral("错误");
    case QMessageBox::Question: return QStringLiteral("问题");
    default: return {};
    }
}
// Keeps Esc and the close box from answering a box that has nothing for them to answer. The program
// closing the box itself, as it does when its window goes, still closes it.
class NoEscape : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const bool escape =
            event->type() == QEvent::KeyPress && static_cast<const QKeyEvent*>(event)->matches(QKeySequence::Cancel);
        const bool closeBox = event->type() == QEvent::Close && event->spontaneous();
        if (!escape && !closeBox)
            return QObject::eventFilter(watched, event);
        event->ignore();
        return true;
    }
};

} // namespace

MessageBoxStyle messageBoxStyle(int flags)
{
    using B = QMessageBox::StandardButton;
    MessageBoxStyle style;
    switch (flags & buttonsMask) {
    case 1: style.buttons = {B::Ok, B::Cancel}; break;
    case 2: style.buttons = {B::Abort, B::Retry, B::Ignore}; break;
    case 3: style.buttons = {B::Yes, B::No, B::Cancel}; break;
    case 4: style.buttons = {B::Yes, B::No}; break;
    case 5: style.buttons = {B::Retry, B::Cancel}; break;
    default: style.buttons = {B::Ok}; break;
    }
    switch (flags & iconMask) {
    case 16: style.icon = QMessageBox::Critical; break;
    case 32: style.icon = QMessageBox::Question; break;
    case 48: style.icon = QMessageBox::Warning; break;
    case 64: style.icon = QMessageBox::Information; break;
    default: style.icon = QMessageBox::NoIcon; break;
    }
    const auto defaultButton = static_cast<std::size_t>((flags & defaultButtonMask) / defaultButtonStep);
    style.defaultButton = defaultButton < style.buttons.size() ? defaultButton : 0;
    if (std::ranges::find(style.buttons, B::Cancel) != style.buttons.end())
        style.escapeButton = B::Cancel;
    else if (style.buttons == std::vector{B::Ok})
        style.escapeButton = B::Ok;
    style.systemModal = flags & systemModalBit;
    return style;
}

int buttonCode(QMessageBox::StandardButton button)
{
    using B = QMessageBox::StandardButton;
    constexpr std::array codes{std::pair{B::Ok, 0},    std::pair{B::Cancel, 1}, std::pair{B::Abort, 2},
                               std::pair{B::Retry, 3}, std::pair{B::Ignore, 4}, std::pair{B::Yes, 5},
                               std::pair{B::No, 6}};
    for (const auto& [standard, code] : codes) {
        if (standard == button)
            return code;
    }
    return 0;
}

void setUpMessageBox(QMessageBox& box, std::string_view text, int flags, std::string_view title)
{
    const MessageBoxStyle style = messageBoxStyle(flags);
    box.setWindowTitle(fromView(title));
    box.setText(fromView(text));
    box.setTextFormat(Qt::PlainText);
    box.setIcon(style.icon);
    if (auto* iconLabel = box.findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label")))
        iconLabel->setAccessibleName(iconName(style.icon));
    for (QMessageBox::StandardButton standard : style.buttons)
        box.addButton(standard)->setText(label(standard));
    box.setDefaultButton(style.buttons[style.defaultButton]);
    // Esc and the close box answer as Cancel where there is one, as OK in a box with OK alone, and
    // not at all otherwise (the toolkit would take No or Abort for them).
    if (style.escapeButton)
        box.setEscapeButton(box.button(*style.escapeButton));
    else
        box.installEventFilter(new NoEscape(&box));
    box.setWindowModality(Qt::ApplicationModal);
    if (style.systemModal)
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
}

int showMessageBox(std::string_view text, int flags, std::string_view title)
{
    QMessageBox box;
    setUpMessageBox(box, text, flags, title);
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    return clicked ? buttonCode(box.standardButton(clicked)) : buttonCode(box.standardButton(box.escapeButton()));
}
