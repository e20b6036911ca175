// SPDX-License-Identifier: MIT
#pragma once

#include <bit>
#include <cstdint>

namespace chaosplane {

// Where a walker position lands: its cell when 0 <= x < 500 and 0 <= y < 500
// (inside = 1), or cell (0, 0) with inside = 0 otherwise, NaN included. Free
// of branches, and an out-of-plane position is never converted.
struct Landing {
  std::uint32_t cellX;
  std::uint32_t cellY;
  std::uint32_t inside;
};

inline Landing LandPortable(double x, double y) {
  const auto inside =
      static_cast<std::uint32_t>((x < 500.0) & (y < 500.0) & (x >= 0.0) & (y >= 0.0));
  // Masking the bits rather than selecting keeps the compiler from branching.
  const std::uint64_t keep = 0U - std::uint64_t{inside};
  const auto keptX = std::bit_cast<double>(std::bit_cast<std::uint64_t>(x) & keep);
  const auto keptY = std::bit_cast<double>(std::bit_cast<std::uint64_t>(y) & keep);
  return {static_cast<std::uint32_t>(keptX), static_cast<std::uint32_t>(keptY), inside};
}

}  // namespace chaosplane
