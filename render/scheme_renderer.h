// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string_view>

#include "core/plane_state.h"
#include "render/drawing_surface.h"

namespace chaosplane {

// A square grid of counts as the renderer reads it: side x side cells stored
// x-major (cell (x, y) at cells[x * side + y]), the largest count (at least
// 1.0) and the colour multiplier.
struct CountView {
  const std::int32_t* cells;
  std::int32_t side;
  double maxHits;
  std::int32_t colorMultiplier;
};

// Paints every cell of the grid in the named scheme, column by column, pixel
// (x, y) for cell (x, y), then draws the frame on the grid's edge. A name that
// is not one of SchemeNames paints no cell.
void RenderCounts(const CountView& counts, DrawingSurface& surface, std::string_view name);

// The same for the plane's own 500 x 500 grid, MaxHits and ColorMultiplier.
void RenderPlane(const PlaneState& state, DrawingSurface& surface, std::string_view name);

// The black one-pixel ring on the edge of a side x side area (the 500 x 500
// plot area by default).
void DrawFrame(DrawingSurface& surface, std::int32_t side = PlaneSize);

}  // namespace chaosplane
