#include "qt/platform/MessageBox.h"

#include "core/Codes.h"
#include "qt/platform/QtText.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <array>
#include <utility>

namespace zelvor {

namespace {

// Boxes show line feeds; the game's texts break lines with CR LF.
QString boxText(std::string_view text)
{
    return toQString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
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
    switch (flags & MessageBoxFlags::buttonsMask) {
    case MessageBoxFlags::okCancel: style.buttons = {B::Ok, B::Cancel}; break;
    case MessageBoxFlags::abortRetryIgnore: style.buttons = {B::Abort, B::Retry, B::Ignore}; break;
    case MessageBoxFlags::yesNoCancel: style.buttons = {B::Yes, B::No, B::Cancel}; break;
    case MessageBoxFlags::yesNo: style.buttons = {B::Yes, B::No}; break;
    case MessageBoxFlags::retryCancel: style.buttons = {B::Retry, B::Cancel}; break;
    default: style.buttons = {B::Ok}; break;
    }
    switch (flags & MessageBoxFlags::iconMask) {
    case MessageBoxFlags::iconError: style.icon = QMessageBox::Critical; break;
    case MessageBoxFlags::iconQuestion: style.icon = QMessageBox::Question; break;
    case MessageBoxFlags::iconWarning: style.icon = QMessageBox::Warning; break;
    case MessageBoxFlags::iconInformation: style.icon = QMessageBox::Information; break;
    default: style.icon = QMessageBox::NoIcon; break;
    }
    // 256 makes the second button the default, 512 the third; a button the box lacks, the first.
    const auto defaultButton =
        static_cast<std::size_t>((flags & MessageBoxFlags::defaultButtonMask) / MessageBoxFlags::defaultButton2);
    style.defaultButton = defaultButton < style.buttons.size() ? defaultButton : 0;
    if (std::ranges::find(style.buttons, B::Cancel) != style.buttons.end())
        style.escapeButton = B::Cancel;
    else if (style.buttons == std::vector{B::Ok})
        style.escapeButton = B::Ok;
    style.systemModal = flags & MessageBoxFlags::systemModal;
    return style;
}

int buttonCode(QMessageBox::StandardButton button)
{
    using B = QMessageBox::StandardButton;
    constexpr std::array codes{
        std::pair{B::Ok, MessageBoxButton::ok},         std::pair{B::Cancel, MessageBoxButton::cancel},
        std::pair{B::Abort, MessageBoxButton::abort},   std::pair{B::Retry, MessageBoxButton::retry},
        std::pair{B::Ignore, MessageBoxButton::ignore}, std::pair{B::Yes, MessageBoxButton::yes},
        std::pair{B::No, MessageBoxButton::no}};
    for (const auto& [standard, code] : codes) {
        if (standard == button)
            return code;
    }
    return MessageBoxButton::ok;
}

void setUpMessageBox(QMessageBox& box, std::string_view text, int flags, std::string_view title)
{
    const MessageBoxStyle style = messageBoxStyle(flags);
    box.setWindowTitle(boxText(title));
    box.setText(boxText(text));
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

} // namespace zelvor
