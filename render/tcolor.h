// SPDX-License-Identifier: MIT
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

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

// Pixels as red, green, blue bytes. A pixel's value is 0x00BBGGRR, so on a
// little-endian machine its first three bytes in memory are the three wanted:
// each pixel is stored as a whole word whose zero byte the next one overwrites.
inline void PixelsToRgb(const TColor* pixels, std::size_t count, std::uint8_t* rgb) {
  std::size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; i + 1 < count; ++i) {
      std::memcpy(rgb + 3 * i, &pixels[i], sizeof(TColor));
    }
  }
  for (; i < count; ++i) {
    rgb[3 * i] = static_cast<std::uint8_t>(RedOf(pixels[i]));
    rgb[3 * i + 1] = static_cast<std::uint8_t>(GreenOf(pixels[i]));
    rgb[3 * i + 2] = static_cast<std::uint8_t>(BlueOf(pixels[i]));
  }
}

}  // namespace chaosplane
