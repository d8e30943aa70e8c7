#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// The bytes of a picture or sound built into the executable, by resource path (":/assets/ball.gif").
// Empty when there is no such resource.
std::span<const std::uint8_t> embeddedData(std::string_view path);
bool hasEmbeddedData(std::string_view path);

// Tests put other bytes (damaged, empty) in the place of a resource; the replacement lives until it
// is removed with an empty optional.
void replaceEmbeddedData(std::string_view path, std::optional<std::vector<std::uint8_t>> bytes);
