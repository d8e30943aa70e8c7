#pragma once

#include <QString>
#include <string_view>

namespace zelvor {

// The game keeps its texts as UTF-8; the toolkit takes them as QString.
inline QString toQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace zelvor
