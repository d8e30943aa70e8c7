/*
 * Checks the font chosen for the interface's texts and the rendering of text into pixels. The font
 * is tested twice: by asking GDI whether it has a glyph for each character, and by drawing single
 * characters to bitmaps and comparing them with those of a named face. The rendering test looks at
 * the size, colour and alpha of the frames it gets back.
 */
#include "tests/win32/Win32TestSupport.h"
#include "win32/platform/TextRendering.h"
#include "win32/platform/UiFont.h"
#include "win32/platform/WideText.h"
#include "window/WindowDescription.h"

#include <algorithm>

using namespace zelvor;

namespace {

std::wstring windowTexts()
{
    return toWide(WindowDescription::instructionsText) + toWide(WindowDescription::homeLinkText) +
           toWide(WindowDescription::title);
}

// One character drawn black on white in a font, as coverage.
std::vector<std::uint8_t> drawn(const LOGFONTW& description, wchar_t character)
{
    // The bitmap is made from the screen's context because a new memory context holds a monochrome
    // one, and a bitmap compatible with that would be monochrome too.
    const HDC screen = GetDC(nullptr);
    const HDC dc = CreateCompatibleDC(screen);
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, 48, 48);
    ReleaseDC(nullptr, screen);
    const HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    LOGFONTW big = description;
    // A negative height asks for the character height without internal leading, so fonts are drawn
    // at one size, which fits the 48-pixel square.
    big.lfHeight = -40;
    // Without antialiasing a pixel is either text or background, which lets two drawings be
    // compared exactly.
    big.lfQuality = NONANTIALIASED_QUALITY;
    const HFONT font = CreateFontIndirectW(&big);
    const HGDIOBJ oldFont = SelectObject(dc, font);
    RECT all{0, 0, 48, 48};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    TextOutW(dc, 2, 2, &character, 1);
    std::vector<std::uint8_t> coverage;
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 48; ++x)
            coverage.push_back(GetPixel(dc, x, y) == RGB(255, 255, 255) ? 0 : 1);
    }
    // The old objects go back first, as GDI objects must not be deleted while selected into a
    // context.
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(font);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return coverage;
}

LOGFONTW face(const wchar_t* name)
{
    LOGFONTW font{};
    font.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(font.lfFaceName, name, LF_FACESIZE);
    return font;
}

TEST(UiFont, drawsEveryCharacterOfTheTextsAndInTheirSimplifiedChineseForms)
{
    const LOGFONTW font = userInterfaceFont(windowTexts());
    const HDC dc = CreateCompatibleDC(nullptr);
    const HFONT created = CreateFontIndirectW(&font);
    const HGDIOBJ before = SelectObject(dc, created);
    const std::wstring texts = windowTexts();
    std::vector<WORD> glyphs(texts.size());
    // Characters the font lacks are marked 0xffff, instead of getting the font's default glyph.
    GetGlyphIndicesW(dc, texts.c_str(), static_cast<int>(texts.size()), glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS);
    SelectObject(dc, before);
    DeleteObject(created);
    DeleteDC(dc);
    EXPECT_EQ(std::count(glyphs.begin(), glyphs.end(), WORD{0xffff}), 0) << toUtf8(font.lfFaceName);

    // The texts' characters as the Simplified Chinese face draws them, whatever the display language:
    // the full-width colon, for one, stands centred in the face made for Japanese.
    for (wchar_t character : {L'说', L'键', L'版', L'：'})
        EXPECT_EQ(drawn(font, character), drawn(face(L"Noto Sans CJK SC"), character)) << toUtf8(font.lfFaceName);
    // Shows that the comparison above can tell the two faces apart, at least by the colon.
    EXPECT_NE(drawn(font, L'：'), drawn(face(L"Noto Sans CJK JP"), L'：'));
}

TEST(TextRendering, drawsATemplatesTextInItsColourOnATransparentBackground)
{
    constexpr Rgb colour{200, 30, 10};
    const DecodedFrame one = renderText("方块", std::nullopt, colour);
    const DecodedFrame two = renderText("方块\n方块", std::nullopt, colour);
    ASSERT_GT(one.width, 0);
    ASSERT_GT(one.height, 0);
    EXPECT_EQ(two.width, one.width);
    EXPECT_EQ(two.height, 2 * one.height);
    // The colour above as 0xRRGGBB: 200 is c8, 30 is 1e and 10 is 0a.
    const std::uint32_t textRgb = 0xc81e0a;
    int covered = 0;
    for (std::uint32_t pixel : one.argb) {
        // The top byte is alpha; partly covered pixels count as well and must carry the full text
        // colour, with only their alpha lower.
        if (pixel >> 24) {
            ++covered;
            EXPECT_EQ(pixel & 0xffffff, textRgb);
        } else {
            EXPECT_NE(pixel & 0xffffff, textRgb);
        }
    }
    // Guards against a blank frame, which would pass the loop without one colour check.
    EXPECT_GT(covered, 10);
    EXPECT_EQ(one.argb.front() >> 24, 0u) << "the top-left pixel is the background";
}

} // namespace
