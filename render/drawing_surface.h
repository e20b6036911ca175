// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "render/tcolor.h"

namespace chaosplane {

// The plot area as three drawing operations in plot coordinates. Drawing is
// clipped to the 500 x 500 area; the pen is black, one pixel wide and solid.
class DrawingSurface {
 public:
  virtual ~DrawingSurface() = default;
  virtual void SetPixel(std::int32_t x, std::int32_t y, TColor color) = 0;
  // Sets the pen position.
  virtual void MoveTo(std::int32_t x, std::int32_t y) = 0;
  // Draws from the pen position to (x, y), excluding (x, y), then moves the pen there.
  virtual void LineTo(std::int32_t x, std::int32_t y) = 0;

 protected:
  DrawingSurface() = default;
  DrawingSurface(const DrawingSurface&) = default;
  DrawingSurface& operator=(const DrawingSurface&) = default;
};

}  // namespace chaosplane
