#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// The bytes of a picture or sound built into the executable, by resource path (":/assets/ball.gif").
// Empty when there is no such resource.
std::span<const std::uint8_t> embeddedData(std::string_view path);
bool hasEmbeddedData(std::string_view path);
