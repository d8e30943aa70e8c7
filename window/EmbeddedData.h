#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

namespace zelvor {

// The bytes of a picture or sound built into the executable, by the path the window description names
// it by (":/assets/ball.gif"); none when there is no such data.
std::optional<std::span<const std::uint8_t>> findEmbeddedData(std::string_view path);

// Where a window finds the data that its description names: the data built into the program, or a
// test's own bytes. None when the data is missing; data that is there may still be empty or damaged.
using DataSource = std::function<std::optional<std::span<const std::uint8_t>>(std::string_view path)>;

// One file of assets/ as the build writes it into the program.
struct EmbeddedFile {
    std::string_view path;
    std::span<const std::uint8_t> bytes;
};

// Every file built into the program, in the order the build lists them. EmbedFiles.cmake writes this
// at build time.
std::span<const EmbeddedFile> embeddedFiles();

} // namespace zelvor
