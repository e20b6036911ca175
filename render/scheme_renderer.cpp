// SPDX-License-Identifier: MIT
#include "render/scheme_renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/trunc_to_int.h"
#include "render/color_ramps.h"
#include "render/color_table.h"
#include "render/picture_surface.h"
#include "render/scheme_names.h"

namespace chaosplane {
namespace {

using Ramp = TColor (*)(std::int32_t, std::int32_t);
using FloatColumn = std::vector<float>;
using LevelColumn = std::vector<std::int32_t>;

const std::int32_t* Column(const CountView& counts, std::int32_t x) {
  return counts.cells + static_cast<std::size_t>(x) * static_cast<std::size_t>(counts.side);
}

// h * k as a 32-bit product that wraps.
std::int32_t WrappingProduct(std::int32_t h, std::int32_t k) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(h) * static_cast<std::uint32_t>(k));
}

// L(z) = TruncToInt(ln z * 100).
std::int32_t LogLevel(double z) { return TruncToInt(std::log(z) * 100.0); }

// How many columns are painted side by side before they go into the surface.
// A picture surface is stored row by row, so writing a strip of columns row
// by row fills whole cache lines at once instead of touching one line (and, on
// a large picture, one page) per pixel. Any other surface gets its pixels one
// column after another.
template <typename Surface>
constexpr std::int32_t kStripWidth = 1;
template <>
constexpr std::int32_t kStripWidth<PictureSurface> = 32;

// One row of a whole strip: kWidth colours height apart into row[0 ..
// kWidth - 1]. Unrolled, it has no short loop whose speed would hang on where
// the compiler happens to place it in the code.
template <std::int32_t kWidth>
void CopyStripRow(const TColor* colour, std::size_t height, TColor* row) {
#pragma GCC unroll 32
  for (std::int32_t i = 0; i < kWidth; ++i) {
    row[i] = colour[static_cast<std::size_t>(i) * height];
  }
}

// Puts strip columns left .. left + width - 1 into the surface, rows first ..
// end - 1; strip column i holds its colours from strip + i * height.
template <typename Surface>
void WriteStrip(Surface& surface, const TColor* strip, std::size_t height, std::int32_t left,
                std::int32_t width, std::int32_t first, std::int32_t end) {
  if constexpr (kStripWidth<Surface> == 1) {
    for (std::int32_t i = 0; i < width; ++i) {
      const TColor* colours = strip + static_cast<std::size_t>(i) * height;
      for (std::int32_t y = first; y < end; ++y) {
        surface.SetPixel(left + i, y, colours[y]);
      }
    }
  } else {
    // Straight into the rows, clipped to the surface. Each row of a strip is a
    // cache line (on a large picture also a page) of its own, so the rows a
    // few ahead are fetched while this one is written.
    constexpr std::int32_t kAhead = 8;
    const std::int32_t side = surface.Side();
    width = std::min(width, side - left);
    end = std::min(end, side);
    for (std::int32_t y = first; y < end; ++y) {
      if (y + kAhead < end) {
        __builtin_prefetch(surface.MutableRow(y + kAhead) + left, 1);
      }
      TColor* row = surface.MutableRow(y) + left;
      const TColor* colour = strip + static_cast<std::size_t>(y);
      if (width == kStripWidth<Surface>) {
        CopyStripRow<kStripWidth<Surface>>(colour, height, row);
      } else {
        for (std::int32_t i = 0; i < width; ++i, colour += height) {
          row[i] = *colour;
        }
      }
    }
  }
}

// Paints the square [first, end) x [first, end) of a grid of this side:
// paintColumn(x, colours) fills colours[first .. end - 1] with column x's
// colours, for x = first, first + 1, ... in turn.
template <typename Surface, typename PaintColumn>
void PaintColumns(Surface& surface, std::int32_t side, std::int32_t first, std::int32_t end,
                  PaintColumn paintColumn) {
  constexpr std::int32_t kStrip = kStripWidth<Surface>;
  const auto height = static_cast<std::size_t>(side);
  std::vector<TColor> strip(static_cast<std::size_t>(kStrip) * height);
  for (std::int32_t left = first; left < end; left += kStrip) {
    const std::int32_t width = std::min(kStrip, end - left);
    for (std::int32_t i = 0; i < width; ++i) {
      paintColumn(left + i, strip.data() + static_cast<std::size_t>(i) * height);
    }
    WriteStrip(surface, strip.data(), height, left, width, first, end);
  }
}

// Every cell coloured by its own count alone, as in all the ramp schemes but
// the neighbour ones.
template <typename Surface, typename ColourOf>
void PaintByCount(const CountView& counts, Surface& surface, ColourOf colourOf) {
  ColorTable colours(0, colourOf);
  const auto side = static_cast<std::size_t>(counts.side);
  PaintColumns(surface, counts.side, 0, counts.side, [&](std::int32_t x, TColor* column) {
    const std::int32_t* cells = Column(counts, x);
    for (std::size_t y = 0; y < side; ++y) {
      column[y] = colours(cells[y]);
    }
  });
}

// "Blue to Red", "Black to White": the count scaled by the colour multiplier.
template <Ramp kRamp, typename Surface>
void PaintScaled(const CountView& counts, Surface& surface) {
  const std::int32_t cycle = TruncToInt(counts.maxHits);
  const std::int32_t k = counts.colorMultiplier;
  PaintByCount(counts, surface,
               [cycle, k](std::int32_t h) { return kRamp(WrappingProduct(h, k), cycle); });
}

// "Red to Blue", "White to Black": the distance below the largest count, scaled.
template <Ramp kRamp, typename Surface>
void PaintScaledInverse(const CountView& counts, Surface& surface) {
  const double largest = counts.maxHits;
  const std::int32_t cycle = TruncToInt(largest);
  const auto k = static_cast<double>(counts.colorMultiplier);
  PaintByCount(counts, surface, [largest, cycle, k](std::int32_t h) {
    return kRamp(TruncToInt((largest - static_cast<double>(h)) * k), cycle);
  });
}

// "Log Blue to Red", "Log Black to White": log of the count; no hits is black.
template <Ramp kRamp, typename Surface>
void PaintLog(const CountView& counts, Surface& surface) {
  const std::int32_t cycle = LogLevel(counts.maxHits);
  PaintByCount(counts, surface, [cycle](std::int32_t h) {
    return h == 0 ? Black : kRamp(LogLevel(static_cast<double>(h)), cycle);
  });
}

// "Log Red to Blue", "Log White to Black": log of the distance below the
// largest count; the largest count is black.
template <Ramp kRamp, typename Surface>
void PaintLogInverse(const CountView& counts, Surface& surface) {
  const double largest = counts.maxHits;
  const std::int32_t cycle = LogLevel(largest);
  PaintByCount(counts, surface, [largest, cycle](std::int32_t h) {
    const auto count = static_cast<double>(h);
    return count == largest ? Black : kRamp(LogLevel(largest - count), cycle);
  });
}

// "Faux Shadows": black where the upper-left neighbour has more hits, white elsewhere.
template <typename Surface>
void PaintFauxShadows(const CountView& counts, Surface& surface) {
  PaintColumns(surface, counts.side, 1, counts.side, [&counts](std::int32_t x, TColor* colours) {
    const std::int32_t* left = Column(counts, x - 1);
    const std::int32_t* column = Column(counts, x);
    for (std::int32_t y = 1; y < counts.side; ++y) {
      colours[y] = left[y - 1] > column[y] ? Black : White;
    }
  });
}

// Column x of the grid converted to single precision, each count rounded once.
void ConvertColumn(const CountView& counts, std::int32_t x, FloatColumn& column) {
  const std::int32_t* source = Column(counts, x);
  for (std::size_t y = 0; y < column.size(); ++y) {
    column[y] = static_cast<float>(source[y]);
  }
}

// A = one seventh of the single-precision sum of the eight neighbours, for
// every cell y = 1 .. side - 2 of a column, summed with dx outer and dy inner from
// 0, as ((0 + a) + b) + ... . Working on whole converted columns lets the
// compiler do several cells at once while each keeps exactly that order.
void NeighborMeans(const FloatColumn& left, const FloatColumn& centre, const FloatColumn& right,
                   FloatColumn& means) {
  for (std::size_t y = 1; y < means.size() - 1; ++y) {
    float sum = 0.0F;
    sum = sum + left[y - 1];
    sum = sum + left[y];
    sum = sum + left[y + 1];
    sum = sum + centre[y - 1];
    sum = sum + centre[y + 1];
    sum = sum + right[y - 1];
    sum = sum + right[y];
    sum = sum + right[y + 1];
    means[y] = sum / 7.0F;
  }
}

// TruncToInt((A - h) / h) for every cell y = 1 .. side - 2 of a column, and 0 for
// cells without hits (they are painted black). |A| < 2^32 and |h| >= 1, so the
// quotient always fits in 64 bits and the plain conversion is defined.
void ContrastLevels(const std::int32_t* counts, const FloatColumn& means, LevelColumn& levels) {
  for (std::size_t y = 1; y < levels.size() - 1; ++y) {
    const auto count = static_cast<double>(counts[y]);
    const double numerator = counts[y] == 0 ? 0.0 : static_cast<double>(means[y]) - count;
    const double divisor = counts[y] == 0 ? 1.0 : count;
    const auto wide = static_cast<std::uint64_t>(static_cast<std::int64_t>(numerator / divisor));
    levels[y] = static_cast<std::int32_t>(static_cast<std::uint32_t>(wide));
  }
}

// The neighbour schemes: contrast to the neighbours, cycled by the multiplier.
// The contrast is never below -1, so the colour table starts there.
template <Ramp kRamp, typename Surface>
void PaintNeighborShadows(const CountView& counts, Surface& surface) {
  const std::int32_t k = counts.colorMultiplier;
  ColorTable colours(-1, [k](std::int32_t contrast) { return kRamp(contrast, k); });
  const auto side = static_cast<std::size_t>(counts.side);
  const std::int32_t last = counts.side - 1;
  // x - 1, x and x + 1, in rotation; allocated once per render.
  std::array<FloatColumn, 3> columns{FloatColumn(side), FloatColumn(side), FloatColumn(side)};
  FloatColumn means(side);
  LevelColumn levels(side);
  ConvertColumn(counts, 0, columns[0]);
  ConvertColumn(counts, 1, columns[1]);
  PaintColumns(surface, counts.side, 1, last, [&](std::int32_t x, TColor* painted) {
    const auto slot = static_cast<std::size_t>(x);
    const std::int32_t* column = Column(counts, x);
    ConvertColumn(counts, x + 1, columns[(slot + 1) % 3]);
    NeighborMeans(columns[(slot - 1) % 3], columns[slot % 3], columns[(slot + 1) % 3], means);
    ContrastLevels(column, means, levels);
    for (std::size_t y = 1; y < side - 1; ++y) {
      const TColor colour = colours(levels[y]);
      painted[y] = column[y] == 0 ? Black : colour;
    }
  });
}

template <typename Surface>
using Painter = void (*)(const CountView&, Surface&);

// Indexed like SchemeNames.
template <typename Surface>
constexpr std::array<Painter<Surface>, SchemeCount> kPainters = {
    PaintScaled<RainbowColor, Surface>,
    PaintScaledInverse<RainbowColor, Surface>,
    PaintScaled<GrayColor, Surface>,
    PaintScaledInverse<GrayColor, Surface>,
    PaintFauxShadows<Surface>,
    PaintLog<RainbowColor, Surface>,
    PaintLogInverse<RainbowColor, Surface>,
    PaintLog<GrayColor, Surface>,
    PaintLogInverse<GrayColor, Surface>,
    PaintNeighborShadows<GrayColor, Surface>,
    PaintNeighborShadows<RainbowColor, Surface>,
};

}  // namespace

void RenderCounts(const CountView& counts, DrawingSurface& surface, std::string_view name) {
  if (const auto scheme = FindScheme(name)) {
    // A picture surface (the plot's or one of any side) is painted through
    // direct, inlinable calls; any other surface through its virtual operations.
    if (auto* picture = dynamic_cast<PictureSurface*>(&surface)) {
      kPainters<PictureSurface>[*scheme](counts, *picture);
    } else {
      kPainters<DrawingSurface>[*scheme](counts, surface);
    }
  }
  DrawFrame(surface, counts.side);
}

void RenderPlane(const PlaneState& state, DrawingSurface& surface, std::string_view name) {
  RenderCounts({state.Hits.data(), PlaneSize, state.MaxHits, state.ColorMultiplier}, surface, name);
}

void DrawFrame(DrawingSurface& surface, std::int32_t side) {
  const std::int32_t last = side - 1;
  surface.MoveTo(0, 0);
  surface.LineTo(0, last);
  surface.LineTo(last, last);
  surface.LineTo(last, 0);
  surface.LineTo(0, 0);
}

}  // namespace chaosplane
