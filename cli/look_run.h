// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/color_walk.h"
#include "core/count_grid.h"
#include "render/palette_look.h"
#include "session/look.h"

namespace chaosplane::cli {

// What a run in the palette look counts into: the fine grid of side K * N
// (K the look's supersample) and, under colour by vertex, its colour sums.
struct LookGrids {
  std::unique_ptr<CountGrid> grid;
  std::unique_ptr<ColorSums> sums;
};

// Allocates the look's grids for pictures of side N counting view, or gives
// the exit-1 message that says the bytes they need: refused up front when
// they are more than the machine's memory, or when they cannot be had.
std::optional<std::string> MakeLookGrids(const session::LookValues& look, std::int32_t side,
                                         const PlotView& view, LookGrids& grids);

}  // namespace chaosplane::cli
