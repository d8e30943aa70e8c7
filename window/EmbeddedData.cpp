#include "window/EmbeddedData.h"

#include <cstddef>

// Written by the build from assets/: each file's path and bytes.
struct EmbeddedFile {
    std::string_view path;
    std::span<const std::uint8_t> bytes;
};
extern const EmbeddedFile embeddedFiles[];
extern const std::size_t embeddedFileCount;

std::optional<std::span<const std::uint8_t>> findEmbeddedData(std::string_view path)
{
    for (std::size_t i = 0; i < embeddedFileCount; ++i) {
        if (embeddedFiles[i].path == path)
            return embeddedFiles[i].bytes;
    }
    return std::nullopt;
}
