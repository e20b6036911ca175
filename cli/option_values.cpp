// SPDX-License-Identifier: MIT
#include "cli/option_values.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <string>

#include "session/controls.h"

namespace chaosplane::cli {
namespace {

// Whether text looks like a decimal number, so that from_chars' words for the
// infinities and NaN ("inf", "nan") are refused before conversion.
bool StartsLikeNumber(std::string_view text) {
  // Strips one leading '-'. "", "-", ".", "+5" and "inf" are refused, while ".5" and "-.5" pass on
  // to from_chars.
  const std::string_view digits = text.starts_with('-') ? text.substr(1) : text;
  return !digits.empty() && (std::isdigit(static_cast<unsigned char>(digits.front())) != 0 ||
                             (digits.front() == '.' && digits.size() > 1));
}

}  // namespace

std::optional<std::int32_t> ParseWhole(std::string_view text) {
  std::int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // from_chars reports values beyond the 32-bit range, such as "2147483648", as errors. The stop
  // test refuses trailing text such as "12x" or "1.5".
  if (text.empty() || error != std::errc{} || stop != end) {
    return std::nullopt;
  }
  return value;
}

std::optional<double> ParseReal(std::string_view text) {
  if (!StartsLikeNumber(text)) {
    return std::nullopt;
  }
  double value = 0.0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // "1e400" overflows into an error, and isfinite refuses any infinite value that gets through.
  if (error != std::errc{} || stop != end || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

std::optional<VertexPoint> ParseVertex(std::string_view text) {
  const auto comma = text.find(',');
  if (comma == std::string_view::npos) {
    return std::nullopt;
  }
  const auto x = ParseWhole(text.substr(0, comma));
  const auto y = ParseWhole(text.substr(comma + 1));
  // Plain whole pairs such as "3,-4" are taken as they are.
  if (x && y) {
    return VertexPoint{*x, *y};
  }
  // Reached for fractions or exponents, such as "2.5,3" or "1e2,0".
  const auto realX = ParseReal(text.substr(0, comma));
  const auto realY = ParseReal(text.substr(comma + 1));
  const auto inRange = [](const std::optional<double>& value) {
    return value && session::CoordinateControl.Contains(*value);
  };
  if (!inRange(realX) || !inRange(realY)) {
    return std::nullopt;
  }
  // floor keeps the pixel below for negatives: -0.5 gives -1.
  const auto wholeX = static_cast<std::int32_t>(std::floor(*realX));
  const auto wholeY = static_cast<std::int32_t>(std::floor(*realY));
  // "2.0,3" is whole after all and gives (2,3) with no exact point; "2.5,3" gives (2,3) with exact
  // (2.5,3).
  if (wholeX == *realX && wholeY == *realY) {
    return VertexPoint{wholeX, wholeY};
  }
  return VertexPoint{wholeX, wholeY, ExactPoint{*realX, *realY}};
}

}  // namespace chaosplane::cli
