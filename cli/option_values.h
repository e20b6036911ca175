// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace chaosplane::cli {

struct VertexPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const VertexPoint&, const VertexPoint&) = default;
};

// A whole decimal number in the signed 32-bit range: an optional '-' and
// digits, nothing else (no '+', no spaces).
std::optional<std::int32_t> ParseWhole(std::string_view text);

// A decimal real number as the whole text: digits with an optional fraction
// and exponent, an optional leading '-', no spaces. Infinities and NaN are refused.
std::optional<double> ParseReal(std::string_view text);

// "X,Y": two whole numbers as ParseWhole reads them, separated by one comma.
std::optional<VertexPoint> ParseVertex(std::string_view text);

// Whether text ends in the given suffix, ignoring ASCII letter case.
bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix);

}  // namespace chaosplane::cli
