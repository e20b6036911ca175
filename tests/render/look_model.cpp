// SPDX-License-Identifier: MIT
#include "look_model.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace chaosplane::testing {
namespace {

std::size_t At(const LookGrid& grid, std::int32_t x, std::int32_t y) {
  // Cell (x, y) of the x-major grid is at x * fine + y; the size_t casts keep the product from
  // overflowing int.
  return static_cast<std::size_t>(x) * static_cast<std::size_t>(grid.fine) +
         static_cast<std::size_t>(y);
}

// d = B D of count a > 0.
double ToneValue(const LookGrid& grid, std::int32_t a, const LookSettings& settings) {
  // Each call scans the whole grid for the largest count, the nonzero cells, and the nonzero cells
  // with count at most a. For example, with counts {0, 2, 5, 5} and a = 2, eq-hist gives 1/3.
  std::int32_t largest = 0;
  std::int64_t nonzero = 0;
  std::int64_t atOrBelow = 0;
  for (const std::int32_t b : grid.counts) {
    largest = std::max(largest, b);
    nonzero += b > 0 ? 1 : 0;
    atOrBelow += (b > 0 && b <= a) ? 1 : 0;
  }
  double tone = 0.0;
  switch (settings.tone) {
    case ToneMap::Linear:
      // Callers pass only a > 0, so largest is at least 1 and no tone divides by zero.
      tone = static_cast<double>(a) / static_cast<double>(largest);
      break;
    case ToneMap::Log:
      tone = std::log(1.0 + a) / std::log(1.0 + largest);
      break;
    case ToneMap::EqHist:
      tone = static_cast<double>(atOrBelow) / static_cast<double>(nonzero);
      break;
  }
  // Brightness is applied after the tone, so d can exceed 1; callers clamp it.
  return settings.brightness * tone;
}

std::uint16_t Quantized(double v, std::int32_t depth) {
  // Clamps to [0, 1], scales to 65535 for depth 16 and 255 otherwise, then rounds half up: 0.5 at
  // 8 bits gives floor(128.0) = 128.
  const double clamped = std::min(1.0, std::max(0.0, v));
  const double scale = depth == 16 ? 65535.0 : 255.0;
  return static_cast<std::uint16_t>(std::floor(clamped * scale + 0.5));
}

void DensityPixel(const LookGrid& grid, const Palette& palette, const LookSettings& settings,
                  std::int32_t x, std::int32_t y, std::uint16_t* out) {
  // Averages the palette colours of the k x k fine cells under output pixel (x, y); an empty cell
  // adds the background.
  const std::int32_t k = settings.supersample;
  std::int64_t sum[3] = {0, 0, 0};
  for (std::int32_t i = 0; i < k; ++i) {
    for (std::int32_t j = 0; j < k; ++j) {
      const std::int32_t a = grid.counts[At(grid, x * k + i, y * k + j)];
      PaletteColor color = settings.background;
      if (a > 0) {
        const double d = ToneValue(grid, a, settings);
        const double t = std::min(1.0, std::pow(d, 1.0 / settings.gamma));
        // With t = 1 the index floor(256) is capped to 255; with t = 0.5 it is 128.
        color = palette[static_cast<std::size_t>(std::min(255.0, std::floor(t * 256.0)))];
      }
      for (int ch = 0; ch < 3; ++ch) {
        sum[ch] += color[static_cast<std::size_t>(ch)];
      }
    }
  }
  for (int ch = 0; ch < 3; ++ch) {
    out[ch] = Quantized(static_cast<double>(sum[ch]) / (255.0 * k * k), settings.depth);
  }
}

// Averages tone d and the d-weighted cell colour, sums / (255 a), over k x k cells; empty cells
// add nothing but still count in the k * k divisor.
void VertexPixel(const LookGrid& grid, const LookSettings& settings, std::int32_t x, std::int32_t y,
                 std::uint16_t* out) {
  const std::int32_t k = settings.supersample;
  const double g = settings.gamma;
  const double t = settings.gammaThreshold;
  const double v = settings.vibrancy;
  double dSum = 0.0;
  double qSum[3] = {0.0, 0.0, 0.0};
  for (std::int32_t i = 0; i < k; ++i) {
    for (std::int32_t j = 0; j < k; ++j) {
      const std::size_t cell = At(grid, x * k + i, y * k + j);
      const std::int32_t a = grid.counts[cell];
      if (a == 0) {
        continue;
      }
      const double d = ToneValue(grid, a, settings);
      dSum += d;
      for (std::size_t ch = 0; ch < 3; ++ch) {
        qSum[ch] += d * static_cast<double>(grid.sums[cell * 3 + ch]) / (255.0 * a);
      }
    }
  }
  const double dBar = dSum / (static_cast<double>(k) * k);
  for (std::size_t ch = 0; ch < 3; ++ch) {
    const double bg = settings.background[ch] / 255.0;
    // dBar is zero only when every cell is empty, and then the pixel is pure background.
    if (dBar == 0.0) {
      out[ch] = Quantized(bg, settings.depth);
      continue;
    }
    const double qBar = qSum[ch] / (static_cast<double>(k) * k);
    double alpha = std::pow(dBar, 1.0 / g);
    // Below a nonzero threshold t, alpha blends a straight line from 0 to t^(1/g) with the gamma
    // curve, weighting the curve by dBar / t; a threshold of 0 skips this.
    if (t != 0.0 && dBar < t) {
      alpha =
          (1.0 - dBar / t) * dBar * std::pow(t, 1.0 / g) / t + (dBar / t) * std::pow(dBar, 1.0 / g);
    }
    const double c = qBar / dBar;
    // Vibrancy v mixes the gamma-scaled mean colour alpha * c with qBar raised to 1/g; the
    // background fills the remaining 1 - alpha.
    out[ch] = Quantized(v * alpha * c + (1.0 - v) * std::pow(qBar, 1.0 / g) + (1.0 - alpha) * bg,
                        settings.depth);
  }
}

}  // namespace

std::vector<std::uint16_t> ModelLook(const LookGrid& grid, const Palette& palette,
                                     const LookSettings& settings) {
  // The output side is fine / supersample, and pixels are written row y then column x, three
  // channels each, even though the grid is x-major.
  const std::int32_t side = grid.fine / settings.supersample;
  std::vector<std::uint16_t> rgb(static_cast<std::size_t>(side) * static_cast<std::size_t>(side) *
                                 3);
  for (std::int32_t y = 0; y < side; ++y) {
    for (std::int32_t x = 0; x < side; ++x) {
      std::uint16_t* out = &rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(side) +
                                 static_cast<std::size_t>(x)) *
                                3];
      if (settings.colorBy == ColorBy::Density) {
        DensityPixel(grid, palette, settings, x, y, out);
      } else {
        VertexPixel(grid, settings, x, y, out);
      }
    }
  }
  return rgb;
}

}  // namespace chaosplane::testing
