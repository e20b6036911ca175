// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace chaosplane {

// Bresenham's line from (x0, y0) to (x1, y1), leaving out (x1, y1) itself,
// calling plot(x, y) for each of its pixels inside a side x side area. The
// arithmetic is 64-bit so that any two 32-bit points are safe.
template <typename Plot>
void DrawLine(std::int64_t side, std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
              Plot plot) {
  if (std::max(x0, x1) < 0 || std::min(x0, x1) >= side || std::max(y0, y1) < 0 ||
      std::min(y0, y1) >= side) {
    return;  // the line misses the area entirely
  }
  const std::int64_t dx = std::llabs(x1 - x0);
  const std::int64_t dy = -std::llabs(y1 - y0);
  const std::int64_t sx = x0 < x1 ? 1 : -1;
  const std::int64_t sy = y0 < y1 ? 1 : -1;
  std::int64_t error = dx + dy;
  while (x0 != x1 || y0 != y1) {
    if (x0 >= 0 && x0 < side && y0 >= 0 && y0 < side) {
      plot(x0, y0);
    }
    const std::int64_t twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x0 += sx;
    }
    if (twice <= dx) {
      error += dx;
      y0 += sy;
    }
  }
}

}  // namespace chaosplane
