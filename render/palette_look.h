// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <vector>

#include "render/palette.h"

namespace chaosplane {

// Where a pixel's colour comes from: its density alone, or the colours of the
// vertices that brought its points there.
enum class ColorBy { Density, Vertex };

// How a cell's count becomes its tone value D in [0, 1]. (Tone is the
// window's sound.)
enum class ToneMap { Linear, Log, EqHist };

// The palette look's settings, the renderer's defaults as given.
struct LookSettings {
  ColorBy colorBy = ColorBy::Density;
  ToneMap tone = ToneMap::EqHist;
  double brightness = 1;
  double gamma = 1;
  double gammaThreshold = 0.01;
  double vibrancy = 1;
  PaletteColor background{0, 0, 0};
  std::int32_t supersample = 1;
  std::int32_t depth = 8;
};

// An N x N picture in image order (row y, then x), three channels a pixel,
// each 0..255 at depth 8 or 0..65535 at depth 16.
struct LookPicture {
  std::int32_t side;
  std::int32_t depth;
  std::vector<std::uint16_t> rgb;
};

// Paints the fine grid of side fineSide = K N (counts x-major, cell (x, y) at
// x * fineSide + y; for colour by vertex, sums holds three colour sums a cell
// at (x * fineSide + y) * 3 + channel, else it may be null) into the N x N
// picture, K = settings.supersample.
LookPicture PaintLook(const std::int32_t* counts, const std::uint64_t* sums, std::int32_t fineSide,
                      const Palette& palette, const LookSettings& settings);

}  // namespace chaosplane
