#include "qt/platform/TextRendering.h"

#include "qt/platform/QtText.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>

namespace zelvor {

DecodedFrame renderText(std::string_view text, const std::optional<FontDescription>& description, Rgb colour)
{
    QFont font = QGuiApplication::font();
    if (description) {
        if (!description->family.empty())
            font.setFamily(toQString(description->family));
        if (description->pointSize > 0)
            font.setPointSize(description->pointSize);
        font.setWeight(static_cast<QFont::Weight>(std::clamp(description->weight, 1, 1000)));
        font.setItalic(description->italic);
    }
    const QStringList lines = toQString(text).split(QLatin1Char('\n'));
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

} // namespace zelvor
