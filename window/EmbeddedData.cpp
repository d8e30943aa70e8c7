/*
 * Searches the embedded files in order for an exact path match; an empty file still yields a span,
 * unlike a missing one.
 */
#include "window/EmbeddedData.h"

#include <algorithm>

namespace zelvor {

std::optional<std::span<const std::uint8_t>> findEmbeddedData(std::string_view path)
{
    const std::span<const EmbeddedFile> files = embeddedFiles();
    const auto found =
        std::find_if(files.begin(), files.end(), [path](const EmbeddedFile& file) { return file.path == path; });
    if (found == files.end())
        return std::nullopt;
    return found->bytes;
}

} // namespace zelvor
