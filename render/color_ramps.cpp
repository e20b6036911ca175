#include "render/color_ramps.h"

namespace chaosplane {
namespace {

// a mod b with the sign of a. The one quotient that overflows, INT32_MIN / -1,
// has remainder 0.
std::int32_t TruncatingRemainder(std::int32_t a, std::int32_t b) {
  if (b == -1) {
    return 0;
  }
  return a % b;
}

// (r * factor) / b with the product wrapped to 32 bits (two's complement) and
// truncating division. r is a remainder of b, so b = -1 only ever sees r = 0.
std::int32_t ScaledValue(std::int32_t r, std::uint32_t factor, std::int32_t b) {
  const auto product =
      static_cast<std::int32_t>(static_cast<std::uint32_t>(r) * factor);  // wraps by design
  return product / b;
}

}  // namespace

TColor RainbowColor(std::int32_t a, std::int32_t b) {
  if (b == 0) {
    b = 1;
  }
  const std::int32_t v = ScaledValue(TruncatingRemainder(a, b), 1792U, b);
  const auto u = static_cast<std::uint32_t>(v);  // only the low 8 bits survive
  if (v < 256) return MakeColor(0, 0, u);
  if (v < 512) return MakeColor(0, u - 256U, 255);
  if (v < 768) return MakeColor(0, 255, 255U - (u - 512U));
  if (v < 1024) return MakeColor(u - 768U, 255, 0);
  if (v < 1280) return MakeColor(255, 255U - (u - 1024U), 0);
  if (v < 1536) return MakeColor(255, 0, u - 1280U);
  return MakeColor(255, u - 1536U, 255);
}

TColor GrayColor(std::int32_t a, std::int32_t b) {
  if (b == 0) {
    b = 1;
  }
  const auto level = static_cast<std::uint32_t>(ScaledValue(TruncatingRemainder(a, b), 255U, b));
  return MakeColor(level, level, level);
}

}  // namespace chaosplane
