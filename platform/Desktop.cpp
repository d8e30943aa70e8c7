#include "Desktop.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>

#include <algorithm>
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
    keepDescriptorsFromChildren();
    opener->start();
}

DecodedFrame renderText(std::string_view text, const std::optional<FontDescription>& description, Rgb colour)
{
    QFont font = QGuiApplication::font();
    if (description) {
        if (!description->family.empty())
            font.setFamily(fromView(description->family));
        if (description->pointSize > 0)
            font.setPointSize(description->pointSize);
        font.setWeight(static_cast<QFont::Weight>(std::clamp(description->weight, 1, 1000)));
        font.setItalic(description->italic);
    }
    const QStringList lines = fromView(text).split(QLatin1Char('\n'));
    const QFontMetrics metrics(font);
    int width = 0;
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    const int height = metrics.height() * static_cast<int>(lines.size());
    if (width <= 0 || height <= 0)
        return {};

    // The text alone, on nothing: how much of each pixel it covers becomes that pixel's alpha.
    QImage coverage(width, height, QImage::Format_ARGB32_Premultiplied);
    coverage.fill(Qt::transparent);
    {
        QPainter painter(&coverage);
        painter.setFont(font);
        painter.setPen(Qt::black);
        for (int i = 0; i < lines.size(); ++i)
            painter.drawText(0, i * metrics.height() + metrics.ascent(), lines[i]);
    }
    const std::uint32_t textRgb = (std::uint32_t{colour.red} << 16) | (std::uint32_t{colour.green} << 8) | colour.blue;
    const std::uint32_t backgroundRgb = textRgb ^ 0xffffffu;
    DecodedFrame frame{width, height, {}, 0};
    frame.argb.reserve(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(coverage.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const std::uint32_t alpha = row[x] >> 24;
            frame.argb.push_back(alpha ? (alpha << 24) | textRgb : backgroundRgb);
        }
    }
    // The line's top-left corner lies above its tallest glyph in every usual font; should a glyph
    // still reach it, that one pixel gives way to the background.
    frame.argb.front() = backgroundRgb;
    return frame;
}
