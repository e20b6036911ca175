// SPDX-License-Identifier: MIT
#include "ui/readout_format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <string_view>

namespace chaosplane {
namespace {

// The most digits an exact expansion of a finite double has: 309 before the
// point (those of the largest double), 1074 after it (those of 2^-1074).
constexpr std::size_t kMostIntegerDigits = 309;
constexpr int kMostFractionDigits = 1074;

std::string GroupDigits(const std::string& digits, const std::string& separator) {
  std::string grouped;
  const std::size_t count = digits.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (i != 0 && (count - i) % 3 == 0) {
      grouped += separator;
    }
    grouped += digits[i];
  }
  return grouped;
}

// Adds one unit at the last digit of `digits`; returns whether a new leading digit arose.
bool IncrementDigits(std::string& digits) {
  for (std::size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return false;
    }
    digits[i] = '0';
  }
  digits.insert(digits.begin(), '1');
  return true;
}

}  // namespace

ExactDecimal ExpandExactly(double value) {
  value = std::fabs(value);
  if (!std::isfinite(value)) {
    return {"0", ""};
  }
  // With as many decimals as any double can have, std::to_chars writes every
  // digit of the stored value, rounding none, and pads with zeros. The buffer
  // fits the longest such text.
  std::array<char, kMostIntegerDigits + 1 + kMostFractionDigits> buffer{};
  const char* end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                  std::chars_format::fixed, kMostFractionDigits)
                        .ptr;
  const std::string_view text(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
  const std::size_t point = text.find('.');
  std::string_view fraction = text.substr(point + 1);
  const std::size_t lastDigit = fraction.find_last_not_of('0');
  fraction =
      lastDigit == std::string_view::npos ? std::string_view() : fraction.substr(0, lastDigit + 1);
  return {std::string(text.substr(0, point)), std::string(fraction)};
}

std::string FormatCount(std::int64_t value, const ReadoutSeparators& separators) {
  const std::uint64_t magnitude =
      value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  const std::string grouped = GroupDigits(std::to_string(magnitude), separators.Thousands);
  return value < 0 ? "-" + grouped : grouped;
}

std::string FormatPlain(std::int64_t value) { return std::to_string(value); }

std::string FormatSlider(double value, int decimals, const ReadoutSeparators& separators) {
  constexpr std::size_t kSignificantDigits = 2;
  const auto decimalCount = static_cast<std::size_t>(std::max(decimals, 0));
  const ExactDecimal exact = ExpandExactly(value);
  std::size_t integerLength = exact.IntegerDigits.size();
  std::string digits = exact.IntegerDigits + exact.FractionDigits;
  digits.append(integerLength + decimalCount + 1 > digits.size()
                    ? integerLength + decimalCount + 1 - digits.size()
                    : 0,
                '0');

  const std::size_t firstSignificant = std::min(digits.find_first_not_of('0'), digits.size());
  const std::size_t keep =
      std::min(firstSignificant + kSignificantDigits, integerLength + decimalCount);
  const bool roundUp = keep < digits.size() && digits[keep] >= '5';
  digits.resize(keep);
  if (roundUp && IncrementDigits(digits)) {
    ++integerLength;
  }
  digits.resize(integerLength + decimalCount, '0');

  std::string integerPart = digits.substr(0, integerLength);
  integerPart.erase(0, std::min(integerPart.find_first_not_of('0'), integerPart.size() - 1));
  const std::string fractionPart = digits.substr(integerLength);
  const bool isZero = digits.find_first_not_of('0') == std::string::npos;
  std::string text = (value < 0.0 && !isZero) ? "-" + integerPart : integerPart;
  if (decimalCount > 0) {
    text += separators.Decimal + fractionPart;
  }
  return text;
}

}  // namespace chaosplane
