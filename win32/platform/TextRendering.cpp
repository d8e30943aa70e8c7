/*
 * Draws a text of one or more lines with GDI into a frame of 32-bit ARGB pixels. The font is
 * settled first and every line measured with it, which gives the size of a bitmap. The lines are
 * drawn there in white on black, and each pixel's brightness then becomes the alpha of the text
 * colour. Text without extent, or a GDI object that cannot be created, gives a default frame.
 */
#include "win32/platform/TextRendering.h"

#include "win32/platform/Dpi.h"
#include "win32/platform/Handles.h"
#include "win32/platform/UiFont.h"
#include "win32/platform/WideText.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace zelvor {

namespace {

constexpr int pointsPerInch = 72;

LOGFONTW describedFont(const std::wstring& text, const std::optional<FontDescription>& description)
{
    LOGFONTW font = userInterfaceFont(text);
    // The default font's height is for the system's DPI. Scaling it back to the design DPI keeps
    // the frame's size independent of the display's setting.
    font.lfHeight = MulDiv(font.lfHeight, designDpi, static_cast<int>(GetDpiForSystem()));
    if (description) {
        if (!description->family.empty())
            lstrcpynW(font.lfFaceName, toWide(description->family).c_str(), LF_FACESIZE);
        // A negative height asks GDI for the character height without internal leading, which is
        // what a point size means: at 96 DPI, 12 points become -16. A size of zero or less keeps
        // the default height.
        if (description->pointSize > 0)
            font.lfHeight = -MulDiv(description->pointSize, designDpi, pointsPerInch);
        // Weight 0 would leave the choice to GDI, so the range starts at 1.
        font.lfWeight = std::clamp(description->weight, 1, 1000);
        font.lfItalic = description->italic ? TRUE : FALSE;
    }
    // Grey edges, not coloured ones: how much of a pixel the text covers becomes its alpha.
    font.lfQuality = ANTIALIASED_QUALITY;
    return font;
}

std::vector<std::wstring> linesOf(const std::wstring& text)
{
    std::vector<std::wstring> lines;
    std::size_t start = 0;
    for (std::size_t end = text.find(L'\n'); end != std::wstring::npos; end = text.find(L'\n', start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    // The rest is added even when empty: "a\n" gives "a" and "", and an empty text gives one empty
    // line.
    lines.push_back(text.substr(start));
    return lines;
}

} // namespace

DecodedFrame renderText(std::string_view text, const std::optional<FontDescription>& description, Rgb colour)
{
    const std::wstring wide = toWide(text);
    const std::vector<std::wstring> lines = linesOf(wide);
    const LOGFONTW described = describedFont(wide, description);
    const UniqueFont font(CreateFontIndirectW(&described));
    const UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
    if (!font || !dc)
        return {};
    const Selection fontSelected(dc.get(), font.get());
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc.get(), &metrics);
    int width = 0;
    for (const std::wstring& line : lines) {
        SIZE size{};
        GetTextExtentPoint32W(dc.get(), line.c_str(), static_cast<int>(line.size()), &size);
        width = std::max<int>(width, size.cx);
    }
    const int lineHeight = metrics.tmHeight;
    const int height = lineHeight * static_cast<int>(lines.size());
    if (width <= 0 || height <= 0)
        return {};

    // The text alone, white on black: the coverage of each pixel.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height stores the top row first, the order in which the loop below copies the
    // pixels.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const UniqueBitmap coverage(CreateDIBSection(dc.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!coverage)
        return {};
    std::memset(bits, 0, static_cast<std::size_t>(width) * height * 4);
    {
        const Selection bitmapSelected(dc.get(), coverage.get());
        SetBkMode(dc.get(), TRANSPARENT);
        SetTextColor(dc.get(), RGB(255, 255, 255));
        for (std::size_t i = 0; i < lines.size(); ++i)
            TextOutW(dc.get(), 0, static_cast<int>(i) * lineHeight, lines[i].c_str(),
                     static_cast<int>(lines[i].size()));
        // GDI may batch its drawing, so it must finish before the bits are read directly.
        GdiFlush();
    }

    const std::uint32_t textRgb = (std::uint32_t{colour.red} << 16) | (std::uint32_t{colour.green} << 8) | colour.blue;
    const std::uint32_t backgroundRgb = textRgb ^ 0xffffffu;
    DecodedFrame frame{width, height, {}, 0};
    frame.argb.reserve(static_cast<std::size_t>(width) * height);
    const auto* pixels = static_cast<const std::uint32_t*>(bits);
    for (int i = 0; i < width * height; ++i) {
        // Grey smoothing leaves red, green and blue equal, so green alone gives the coverage:
        // 0x808080 in red text becomes 0x80ff0000.
        const std::uint32_t alpha = (pixels[i] >> 8) & 0xff;
        frame.argb.push_back(alpha ? (alpha << 24) | textRgb : backgroundRgb);
    }
    // The line's top-left corner lies above its tallest glyph in every usual font; should a glyph still
    // reach it, that one pixel gives way to the background.
    frame.argb.front() = backgroundRgb;
    return frame;
}

} // namespace zelvor
