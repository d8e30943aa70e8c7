#include "Desktop.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>

namespace {

QString fromView(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

void openWebAddress(std::string_view address, std::function<void(bool opened)> done)
{
    if (address.empty()) {
        done(false);
        return;
    }
    const QString url = fromView(address);
    // Should the program end first, the opener ends with it; a browser it has started goes on.
    auto* opener = new QProcess(QCoreApplication::instance());
    opener->setProgram(QStringLiteral("xdg-open"));
    opener->setArguments({url});
    opener->setStandardInputFile(QProcess::nullDevice());
    opener->setStandardOutputFile(QProcess::nullDevice());
    opener->setStandardErrorFile(QProcess::nullDevice());
    // The opener failed: the system's registered browser command gets the address instead.
    const auto fallBack = [opener, url, done] {
        opener->deleteLater();
        done(QProcess::startDetached(QStringLiteral("x-www-browser"), {url}));
    };
    const auto ended = [opener, fallBack, done](int code, QProcess::ExitStatus status) {
        if (status != QProcess::NormalExit || code != 0) {
            fallBack();
            return;
        }
        opener->deleteLater();
        done(true);
    };
    QObject::connect(opener, &QProcess::finished, opener, ended);
    QObject::connect(opener, &QProcess::errorOccurred, opener, [fallBack](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            fallBack();
    });
    opener->start();
}

DecodedFrame renderText(std::string_view text, std::string_view fontFamily, Rgb colour)
{
    QFont font = QGuiApplication::font();
    if (!fontFamily.empty())
        font.setFamily(fromView(fontFamily));
    const QStringList lines = fromView(text).split(QLatin1Char('\n'));
    const QFontMetrics metrics(font);
    int width = 0;
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    const int height = metrics.height() * static_cast<int>(lines.size());
    if (width <= 0 || height <= 0)
        return {};

    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(QColor(colour.red, colour.green, colour.blue));
        for (int i = 0; i < lines.size(); ++i)
            painter.drawText(0, i * metrics.height() + metrics.ascent(), lines[i]);
    }
    DecodedFrame frame{width, height, {}, 0};
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        frame.argb.insert(frame.argb.end(), row, row + width);
    }
    return frame;
}
