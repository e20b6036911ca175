// SPDX-License-Identifier: MIT
#pragma once

#include <cmath>
#include <cstdint>

namespace chaosplane {

// The one real-to-integer conversion of the program: truncate toward zero to a
// 64-bit integer and keep its low 32 bits (two's complement). Within the 32-bit
// range this is plain truncation.
//
// Defined for every double: NaN, the infinities and every value whose
// truncation does not fit in a signed 64-bit integer give 0. (That is also the
// low half of what x86's cvttsd2si yields for such inputs.)
constexpr std::int32_t TruncToInt(double value) {
  // 2^63 is exactly representable; the valid range is [-2^63, 2^63).
  constexpr double kTwoTo63 = 9223372036854775808.0;
  if (!(value >= -kTwoTo63 && value < kTwoTo63)) {
    return 0;
  }
  const auto wide = static_cast<std::int64_t>(value);
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(wide)));
}

}  // namespace chaosplane
