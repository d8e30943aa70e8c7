#include "EmbeddedData.h"

#include <QResource>

#include <map>
#include <string>

namespace {

std::map<std::string, std::vector<std::uint8_t>, std::less<>>& replacements()
{
    static std::map<std::string, std::vector<std::uint8_t>, std::less<>> replaced;
    return replaced;
}

} // namespace

void replaceEmbeddedData(std::string_view path, std::optional<std::vector<std::uint8_t>> bytes)
{
    if (bytes)
        replacements()[std::string(path)] = std::move(*bytes);
    else if (const auto found = replacements().find(path); found != replacements().end())
        replacements().erase(found);
}

std::span<const std::uint8_t> embeddedData(std::string_view path)
{
    if (const auto replaced = replacements().find(path); replaced != replacements().end())
        return replaced->second;
    // Resources are stored uncompressed, so their bytes are read in place; compressed ones are
    // unpacked once and kept.
    static std::map<std::string, QByteArray, std::less<>> unpacked;
    const QResource resource(QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())));
    if (!resource.isValid() || resource.size() <= 0)
        return {};
    if (resource.compressionAlgorithm() == QResource::NoCompression)
        return {reinterpret_cast<const std::uint8_t*>(resource.data()), static_cast<std::size_t>(resource.size())};
    auto [entry, added] = unpacked.try_emplace(std::string(path));
    if (added)
        entry->second = resource.uncompressedData();
    return {reinterpret_cast<const std::uint8_t*>(entry->second.constData()),
            static_cast<std::size_t>(entry->second.size())};
}

bool hasEmbeddedData(std::string_view path)
{
    if (replacements().contains(path))
        return true; // A replacement counts even when it is empty: the data is there, but damaged.
    return !embeddedData(path).empty();
}
