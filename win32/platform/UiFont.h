#pragma once

#include "win32/platform/Handles.h"

#include <windows.h>

#include <string_view>

namespace zelvor {

// The font that the window's texts are drawn in: the system's default user-interface font, or, when that
// font lacks characters of the texts, a Chinese user-interface font found by its character set. The texts
// are Simplified Chinese: a face named for another region's forms of the characters they share (Japanese,
// Korean, Traditional Chinese) is passed over, whatever the display language. The height is the default
// font's, at the system's DPI.
LOGFONTW userInterfaceFont(std::wstring_view texts);

// Whether a font draws every character of a text with a glyph of its own (line breaks and other control
// characters need none).
bool drawsEveryCharacter(const LOGFONTW& font, std::wstring_view text);

// A font at a DPI, from its description at the system's DPI.
UniqueFont createFontAt(LOGFONTW font, int dpi);

} // namespace zelvor
