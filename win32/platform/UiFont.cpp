#include "win32/platform/UiFont.h"

#include <array>
#include <string>
#include <vector>

namespace zelvor {

bool drawsEveryCharacter(const LOGFONTW& description, std::wstring_view texts)
{
    const UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
    const UniqueFont font(CreateFontIndirectW(&description));
    if (!dc || !font)
        return false;
    const Selection selected(dc.get(), font.get());
    std::vector<WORD> glyphs(texts.size());
    if (GetGlyphIndicesW(dc.get(), texts.data(), static_cast<int>(texts.size()), glyphs.data(),
                         GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR)
        return false;
    // Line breaks and other control characters are drawn by no font.
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        if (glyphs[i] == 0xffff && texts[i] >= L' ')
            return false;
    }
    return true;
}

namespace {

bool endsWith(std::wstring_view text, std::wstring_view ending)
{
    return text.size() >= ending.size() && text.substr(text.size() - ending.size()) == ending;
}

// How well a face that offers the Simplified Chinese character set suits the texts: none for a vertical
// face or one named for another region; better for a sans-serif face than for a serif one, and for a
// proportional one than for a monospaced one.
int suitability(const LOGFONTW& face)
{
    const std::wstring_view name = face.lfFaceName;
    constexpr std::array otherRegions{L" JP", L" KR", L" TC", L" HK", L" J", L" K"};
    if (name.empty() || name.front() == L'@')
        return 0;
    for (const wchar_t* region : otherRegions) {
        if (endsWith(name, region))
            return 0;
    }
    const bool serif = (face.lfPitchAndFamily & 0xf0) == FF_ROMAN || name.find(L"Serif") != std::wstring_view::npos;
    const bool monospaced =
        (face.lfPitchAndFamily & 0x3) == FIXED_PITCH || name.find(L"Mono") != std::wstring_view::npos;
    return 1 + (serif ? 0 : 2) + (monospaced ? 0 : 1);
}

int CALLBACK collectFace(const LOGFONTW* face, const TEXTMETRICW*, DWORD, LPARAM faces)
{
    reinterpret_cast<std::vector<LOGFONTW>*>(faces)->push_back(*face);
    return 1;
}

} // namespace

LOGFONTW userInterfaceFont(std::wstring_view texts)
{
    LOGFONTW font{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
    if (drawsEveryCharacter(font, texts))
        return font;

    std::vector<LOGFONTW> faces;
    LOGFONTW wanted{};
    wanted.lfCharSet = GB2312_CHARSET;
    const UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
    EnumFontFamiliesExW(dc.get(), &wanted, collectFace, reinterpret_cast<LPARAM>(&faces), 0);
    const LOGFONTW* best = nullptr;
    for (const LOGFONTW& face : faces) {
        if (suitability(face) > (best ? suitability(*best) : 0))
            best = &face;
    }
    if (!best)
        return font;
    LOGFONTW chinese = font;
    chinese.lfCharSet = GB2312_CHARSET;
    lstrcpynW(chinese.lfFaceName, best->lfFaceName, LF_FACESIZE);
    return drawsEveryCharacter(chinese, texts) ? chinese : font;
}

UniqueFont createFontAt(LOGFONTW font, int dpi)
{
    font.lfHeight = MulDiv(font.lfHeight, dpi, static_cast<int>(GetDpiForSystem()));
    return UniqueFont(CreateFontIndirectW(&font));
}

} // namespace zelvor
