#pragma once

#include <cstdint>

namespace chaosplane {

// A colour as 0x00BBGGRR: red in bits 0-7, green 8-15, blue 16-23, bits 24-31 zero.
using TColor = std::uint32_t;

inline constexpr TColor Black = 0x000000;
inline constexpr TColor White = 0xFFFFFF;

constexpr TColor MakeColor(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
  return (red & 0xFFU) | (green & 0xFFU) << 8U | (blue & 0xFFU) << 16U;
}

constexpr std::uint32_t RedOf(TColor color) { return color & 0xFFU; }
constexpr std::uint32_t GreenOf(TColor color) { return (color >> 8U) & 0xFFU; }
constexpr std::uint32_t BlueOf(TColor color) { return (color >> 16U) & 0xFFU; }

}  // namespace chaosplane
