#include "Desktop.h"

#include <QDesktopServices>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QUrl>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace {

QString fromView(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A program started from here gets the standard streams and nothing else. The libraries under the
// game open descriptors without closing them on exec, the sound output's among them, and the browser
// would otherwise keep them open as long as it runs.
void keepDescriptorsFromChildren()
{
    constexpr unsigned firstAfterStandardStreams = 3;
    if (close_range(firstAfterStandardStreams, ~0U, CLOSE_RANGE_CLOEXEC) == 0)
        return;
    // Kernels before 5.11 cannot mark them all at once.
    std::error_code error;
    for (std::filesystem::directory_iterator entry("/proc/self/fd", error), end; !error && entry != end;
         entry.increment(error)) {
        const int descriptor = std::atoi(entry->path().filename().c_str());
        if (descriptor >= static_cast<int>(firstAfterStandardStreams))
            fcntl(descriptor, F_SETFD, fcntl(descriptor, F_GETFD) | FD_CLOEXEC);
    }
}

} // namespace

bool openWebAddress(std::string_view address)
{
    if (address.empty())
        return false;
    const QString url = fromView(address);
    keepDescriptorsFromChildren();
    if (QDesktopServices::openUrl(QUrl(url)))
        return true;
    // The desktop could not open it: try the system's registered browser command.
    return QProcess::startDetached(QStringLiteral("x-www-browser"), {url});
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
