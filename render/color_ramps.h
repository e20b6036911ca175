// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "render/tcolor.h"

namespace chaosplane {

namespace ramp_detail {

// (a mod b) * factor / b: the remainder has the sign of a, the product wraps to
// 32 bits (two's complement) and the division truncates. b = 0 counts as 1.
// For b = -1 the remainder is 0, which also avoids INT32_MIN % -1.
constexpr std::int32_t ScaledRemainder(std::int32_t a, std::int32_t b, std::uint32_t factor) {
  if (b == 0) {
    b = 1;
  }
  const std::int32_t r = b == -1 ? 0 : a % b;
  const auto product = static_cast<std::int32_t>(static_cast<std::uint32_t>(r) * factor);
  return product / b;
}

}  // namespace ramp_detail

// Seven-segment ramp black, blue, cyan, green, yellow, red, magenta, white over
// a mod b. Only the low 8 bits of each component are kept.
constexpr TColor RainbowColor(std::int32_t a, std::int32_t b) {
  const std::int32_t v = ramp_detail::ScaledRemainder(a, b, 1792U);
  const auto u = static_cast<std::uint32_t>(v);
  if (v < 256) return MakeColor(0, 0, u);
  if (v < 512) return MakeColor(0, u - 256U, 255);
  if (v < 768) return MakeColor(0, 255, 255U - (u - 512U));
  if (v < 1024) return MakeColor(u - 768U, 255, 0);
  if (v < 1280) return MakeColor(255, 255U - (u - 1024U), 0);
  if (v < 1536) return MakeColor(255, 0, u - 1280U);
  return MakeColor(255, u - 1536U, 255);
}

// Gray ramp with levels 0..254 over a mod b, wrapping the same way.
constexpr TColor GrayColor(std::int32_t a, std::int32_t b) {
  const auto level = static_cast<std::uint32_t>(ramp_detail::ScaledRemainder(a, b, 255U));
  return MakeColor(level, level, level);
}

}  // namespace chaosplane
