/*
 * Shows a fatal error in a modal box and returns once the box is closed.
 */
#include "qt/platform/FatalErrorBox.h"

#include <QAbstractButton>
#include <QMessageBox>

namespace zelvor {

void showFatalErrorBox(const std::string& caption, const std::string& text)
{
    // forTerminal drops carriage returns, so "a\r\nb" is shown as "a\nb".
    QMessageBox box(QMessageBox::Critical, QString::fromStdString(caption), QString::fromStdString(forTerminal(text)),
                    QMessageBox::Ok);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

} // namespace zelvor
