// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

namespace chaosplane {

// The separators that the read-outs use; the window fills them from the user's locale.
struct ReadoutSeparators {
  std::string Thousands = ",";
  std::string Decimal = ".";
};

// The whole number with all its digits, grouped in threes from the right.
std::string FormatCount(std::int64_t value, const ReadoutSeparators& separators);

// Signed decimal digits without grouping.
std::string FormatPlain(std::int64_t value);

// The value rounded half up to two significant digits (judged on the exact value of
// the double), written in fixed notation with exactly `decimals` decimals. Where
// `decimals` is the coarser limit, the value is rounded there instead.
std::string FormatSlider(double value, int decimals, const ReadoutSeparators& separators);

// The exact decimal expansion of a finite double's magnitude: integer digits (at
// least "0") and fraction digits (possibly empty). Every finite double has one.
struct ExactDecimal {
  std::string IntegerDigits;
  std::string FractionDigits;
};
ExactDecimal ExpandExactly(double value);

}  // namespace chaosplane
