// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace chaosplane::cli::testing {

using ModelColor = std::array<std::uint8_t, 3>;
using ModelPalette = std::array<ModelColor, 256>;

// A run of the renderer in the palette look, as the model takes it.
struct LookModelRun {
  std::vector<std::pair<double, double>> vertices;
  // Affine maps (a b c d e f) in place of the vertices, each step toward the
  // image under the chosen one, the landings counted through the window.
  std::vector<std::array<double, 6>> maps{};
  double windowX0 = 0.0;
  double windowY0 = 0.0;
  double windowSide = 1.0;
  double from = 0.5;
  double to = 0.5;
  double step = 0.001;
  std::int32_t runs = 1;
  std::vector<std::int32_t> forbid{};
  bool afterRepeat = false;
  std::vector<std::int32_t> weights{};
  double viewX = 0.0;
  double viewY = 0.0;
  double viewSide = 500.0;
  std::int32_t side = 500;
  // The look.
  ModelPalette palette{};
  bool byVertex = false;
  std::vector<double> positions{};
  double speed = 0.5;
  std::string tone = "eq-hist";
  double brightness = 1.0;
  double gamma = 1.0;
  double threshold = 0.01;
  double vibrancy = 1.0;
  ModelColor background{0, 0, 0};
  std::int32_t supersample = 1;
  std::int32_t depth = 8;
};

// The fine grid's counts and colour sums after the walk, x-major.
struct ModelGrid {
  std::int32_t side = 0;
  std::vector<std::int32_t> counts;
  std::vector<std::uint64_t> sums;  // three a cell
};

// The walk as stated, step by step: the moving steps' draws, the choice rule
// and weights, the colour coordinate and the counting on the fine grid.
ModelGrid ModelWalk(const LookModelRun& run);

// The picture the look paints from the grid: N x N pixels, row by row, three
// channel values each (0..255 or 0..65535).
std::vector<std::uint16_t> ModelPaint(const LookModelRun& run, const ModelGrid& grid);

// The n colours spread over 256 entries as the palette files are.
ModelPalette ModelSpread(const std::vector<ModelColor>& colors);

}  // namespace chaosplane::cli::testing
