// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace chaosplane::cli {

// A point with a fraction, kept as it was given.
struct ExactPoint {
  double x = 0.0;
  double y = 0.0;
  friend bool operator==(const ExactPoint&, const ExactPoint&) = default;
};

// A vertex option: its whole pixel and, when it has a fraction, its exact point.
struct VertexPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::optional<ExactPoint> exact{};
  friend bool operator==(const VertexPoint&, const VertexPoint&) = default;
};

// A whole decimal number in the signed 32-bit range: an optional '-' and
// digits, nothing else (no '+', no spaces).
std::optional<std::int32_t> ParseWhole(std::string_view text);

// A decimal real number as the whole text: digits with an optional fraction
// and exponent, an optional leading '-', no spaces. Infinities and NaN are refused.
std::optional<double> ParseReal(std::string_view text);

// "X,Y": two numbers separated by one comma, each whole as ParseWhole reads
// it or real as ParseReal does, in CoordinateControl's range. Whole values
// give a whole point; a fraction gives an exact point as well.
std::optional<VertexPoint> ParseVertex(std::string_view text);

}  // namespace chaosplane::cli
