#include "ui/readout_format.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace chaosplane {
namespace {

// A non-negative big integer in base 10^9, least significant limb first.
class BigDecimal {
 public:
  explicit BigDecimal(std::uint64_t value) {
    do {
      limbs_.push_back(static_cast<std::uint32_t>(value % kBase));
      value /= kBase;
    } while (value != 0);
  }

  void MultiplyBy(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (auto& limb : limbs_) {
      const std::uint64_t product = std::uint64_t{limb} * factor + carry;
      limb = static_cast<std::uint32_t>(product % kBase);
      carry = product / kBase;
    }
    while (carry != 0) {
      limbs_.push_back(static_cast<std::uint32_t>(carry % kBase));
      carry /= kBase;
    }
  }

  // Multiplies by base^exponent, in chunks that keep each factor below 2^32.
  void MultiplyByPower(std::uint32_t base, int exponent, std::uint32_t chunk, int chunkExponent) {
    for (; exponent >= chunkExponent; exponent -= chunkExponent) {
      MultiplyBy(chunk);
    }
    for (; exponent > 0; --exponent) {
      MultiplyBy(base);
    }
  }

  std::string Digits() const {
    std::string text = std::to_string(limbs_.back());
    for (std::size_t i = limbs_.size() - 1; i-- > 0;) {
      const std::string limb = std::to_string(limbs_[i]);
      text.append(9 - limb.size(), '0');
      text += limb;
    }
    return text;
  }

 private:
  static constexpr std::uint64_t kBase = 1000000000;
  std::vector<std::uint32_t> limbs_;
};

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
  if (value == 0.0 || !std::isfinite(value)) {
    return {"0", ""};
  }
  int exponent = 0;
  const double fraction = std::frexp(value, &exponent);
  // value = mantissa * 2^power with a 53-bit integer mantissa.
  const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
  const int power = exponent - 53;
  BigDecimal number(mantissa);
  if (power >= 0) {
    number.MultiplyByPower(2, power, 1U << 31U, 31);
    return {number.Digits(), ""};
  }
  // m * 2^-n = m * 5^n / 10^n.
  const int fractionLength = -power;
  number.MultiplyByPower(5, fractionLength, 1220703125U, 13);
  std::string digits = number.Digits();
  if (digits.size() <= static_cast<std::size_t>(fractionLength)) {
    digits.insert(0, static_cast<std::size_t>(fractionLength) - digits.size() + 1, '0');
  }
  const std::size_t integerLength = digits.size() - static_cast<std::size_t>(fractionLength);
  std::string fractionDigits = digits.substr(integerLength);
  while (!fractionDigits.empty() && fractionDigits.back() == '0') {
    fractionDigits.pop_back();
  }
  return {digits.substr(0, integerLength), fractionDigits};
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
