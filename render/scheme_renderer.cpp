#include "render/scheme_renderer.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/trunc_to_int.h"
#include "render/color_ramps.h"
#include "render/color_table.h"
#include "render/image_surface.h"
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

// Every cell coloured by its own count alone, as in all the ramp schemes but
// the neighbour ones.
template <typename Surface, typename ColourOf>
void PaintByCount(const CountView& counts, Surface& surface, ColourOf colourOf) {
  ColorTable colours(0, colourOf);
  for (std::int32_t x = 0; x < counts.side; ++x) {
    const std::int32_t* column = Column(counts, x);
    for (std::int32_t y = 0; y < counts.side; ++y) {
      surface.SetPixel(x, y, colours(column[y]));
    }
  }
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
  for (std::int32_t x = 1; x < counts.side; ++x) {
    const std::int32_t* left = Column(counts, x - 1);
    const std::int32_t* column = Column(counts, x);
    for (std::int32_t y = 1; y < counts.side; ++y) {
      surface.SetPixel(x, y, left[y - 1] > column[y] ? Black : White);
    }
  }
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
  for (std::int32_t x = 1; x < last; ++x) {
    const auto slot = static_cast<std::size_t>(x);
    const std::int32_t* column = Column(counts, x);
    ConvertColumn(counts, x + 1, columns[(slot + 1) % 3]);
    NeighborMeans(columns[(slot - 1) % 3], columns[slot % 3], columns[(slot + 1) % 3], means);
    ContrastLevels(column, means, levels);
    for (std::int32_t y = 1; y < last; ++y) {
      const auto cell = static_cast<std::size_t>(y);
      const TColor colour = colours(levels[cell]);
      surface.SetPixel(x, y, column[cell] == 0 ? Black : colour);
    }
  }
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
    // The in-memory surfaces are painted through direct, inlinable calls; any
    // other surface through its virtual operations.
    if (auto* image = dynamic_cast<ImageSurface*>(&surface)) {
      kPainters<ImageSurface>[*scheme](counts, *image);
    } else if (auto* picture = dynamic_cast<PictureSurface*>(&surface)) {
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
