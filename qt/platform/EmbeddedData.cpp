/*
 * Looks up a Qt resource by path and returns a view of its bytes, which the caller does not own; a
 * missing and an empty resource both give nullopt.
 */
#include "qt/platform/EmbeddedData.h"

#include "qt/platform/QtText.h"

#include <QResource>

#include <map>
#include <string>

std::optional<std::span<const std::uint8_t>> findEmbeddedData(std::string_view path)
{
    // Resources are stored uncompressed, so their bytes are read in place; compressed ones are
    // unpacked once and kept.
    static std::map<std::string, QByteArray, std::less<>> unpacked;
    const QResource resource(toQString(path));
    if (!resource.isValid() || resource.size() <= 0)
        return std::nullopt;
    if (resource.compressionAlgorithm() == QResource::NoCompression)
        return std::span{reinterpret_cast<const std::uint8_t*>(resource.data()),
                         static_cast<std::size_t>(resource.size())};
    // A later call for the same path finds its entry and skips the unpacking. Entries are never
    // removed or changed, so spans already handed out stay valid.
    auto [entry, added] = unpacked.try_emplace(std::string(path));
    if (added)
        entry->second = resource.uncompressedData();
    return std::span{reinterpret_cast<const std::uint8_t*>(entry->second.constData()),
                     static_cast<std::size_t>(entry->second.size())};
}
