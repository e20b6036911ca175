#include "render/scheme_renderer.h"

#include <array>
#include <cmath>
#include <cstdint>

#include "core/trunc_to_int.h"
#include "render/color_ramps.h"
#include "render/color_table.h"
#include "render/image_surface.h"
#include "render/scheme_names.h"

namespace chaosplane {
namespace {

using Ramp = TColor (*)(std::int32_t, std::int32_t);
using CountColumn = std::array<std::int32_t, PlaneSize>;
using FloatColumn = std::array<float, PlaneSize>;
constexpr std::int32_t kLast = PlaneSize - 1;

std::int32_t Count(const PlaneState& state, std::int32_t x, std::int32_t y) {
  return state.Hits[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
}

// h * k as a 32-bit product that wraps.
std::int32_t WrappingProduct(std::int32_t h, std::int32_t k) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(h) * static_cast<std::uint32_t>(k));
}

// L(z) = TruncToInt(ln z * 100).
std::int32_t LogLevel(double z) { return TruncToInt(std::log(z) * 100.0); }

// Calls paint(x, y) for every cell from first to last on both axes, column by column.
template <typename Paint>
void ForEachCell(std::int32_t first, std::int32_t last, Paint paint) {
  for (std::int32_t x = first; x <= last; ++x) {
    for (std::int32_t y = first; y <= last; ++y) {
      paint(x, y);
    }
  }
}

// Every cell coloured by its own count alone, as in all the ramp schemes but
// the neighbour ones.
template <typename Surface, typename ColourOf>
void PaintByCount(const PlaneState& state, Surface& surface, ColourOf colourOf) {
  ColorTable colours(0, colourOf);
  ForEachCell(0, kLast, [&](std::int32_t x, std::int32_t y) {
    surface.SetPixel(x, y, colours(Count(state, x, y)));
  });
}

// "Blue to Red", "Black to White": the count scaled by the colour multiplier.
template <Ramp kRamp, typename Surface>
void PaintScaled(const PlaneState& state, Surface& surface) {
  const std::int32_t cycle = TruncToInt(state.MaxHits);
  const std::int32_t k = state.ColorMultiplier;
  PaintByCount(state, surface,
               [cycle, k](std::int32_t h) { return kRamp(WrappingProduct(h, k), cycle); });
}

// "Red to Blue", "White to Black": the distance below the largest count, scaled.
template <Ramp kRamp, typename Surface>
void PaintScaledInverse(const PlaneState& state, Surface& surface) {
  const double largest = state.MaxHits;
  const std::int32_t cycle = TruncToInt(largest);
  const auto k = static_cast<double>(state.ColorMultiplier);
  PaintByCount(state, surface, [largest, cycle, k](std::int32_t h) {
    return kRamp(TruncToInt((largest - static_cast<double>(h)) * k), cycle);
  });
}

// "Log Blue to Red", "Log Black to White": log of the count; no hits is black.
template <Ramp kRamp, typename Surface>
void PaintLog(const PlaneState& state, Surface& surface) {
  const std::int32_t cycle = LogLevel(state.MaxHits);
  PaintByCount(state, surface, [cycle](std::int32_t h) {
    return h == 0 ? Black : kRamp(LogLevel(static_cast<double>(h)), cycle);
  });
}

// "Log Red to Blue", "Log White to Black": log of the distance below the
// largest count; the largest count is black.
template <Ramp kRamp, typename Surface>
void PaintLogInverse(const PlaneState& state, Surface& surface) {
  const double largest = state.MaxHits;
  const std::int32_t cycle = LogLevel(largest);
  PaintByCount(state, surface, [largest, cycle](std::int32_t h) {
    const auto count = static_cast<double>(h);
    return count == largest ? Black : kRamp(LogLevel(largest - count), cycle);
  });
}

// "Faux Shadows": black where the upper-left neighbour has more hits, white elsewhere.
template <typename Surface>
void PaintFauxShadows(const PlaneState& state, Surface& surface) {
  ForEachCell(1, kLast, [&](std::int32_t x, std::int32_t y) {
    surface.SetPixel(x, y, Count(state, x - 1, y - 1) > Count(state, x, y) ? Black : White);
  });
}

// Column x of the grid converted to single precision, each count rounded once.
void ConvertColumn(const PlaneState& state, std::int32_t x, FloatColumn& column) {
  const CountColumn& counts = state.Hits[static_cast<std::size_t>(x)];
  for (std::size_t y = 0; y < column.size(); ++y) {
    column[y] = static_cast<float>(counts[y]);
  }
}

// A = one seventh of the single-precision sum of the eight neighbours, for
// every cell y = 1 .. 498 of a column, summed with dx outer and dy inner from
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

// TruncToInt((A - h) / h) for every cell y = 1 .. 498 of a column, and 0 for
// cells without hits (they are painted black). |A| < 2^32 and |h| >= 1, so the
// quotient always fits in 64 bits and the plain conversion is defined.
void ContrastLevels(const CountColumn& counts, const FloatColumn& means, CountColumn& levels) {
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
void PaintNeighborShadows(const PlaneState& state, Surface& surface) {
  const std::int32_t k = state.ColorMultiplier;
  ColorTable colours(-1, [k](std::int32_t contrast) { return kRamp(contrast, k); });
  std::array<FloatColumn, 3> columns{};  // x - 1, x and x + 1, in rotation
  FloatColumn means{};
  CountColumn levels{};
  ConvertColumn(state, 0, columns[0]);
  ConvertColumn(state, 1, columns[1]);
  for (std::int32_t x = 1; x < kLast; ++x) {
    const auto slot = static_cast<std::size_t>(x);
    const CountColumn& counts = state.Hits[slot];
    ConvertColumn(state, x + 1, columns[(slot + 1) % 3]);
    NeighborMeans(columns[(slot - 1) % 3], columns[slot % 3], columns[(slot + 1) % 3], means);
    ContrastLevels(counts, means, levels);
    for (std::int32_t y = 1; y < kLast; ++y) {
      const auto cell = static_cast<std::size_t>(y);
      const TColor colour = colours(levels[cell]);
      surface.SetPixel(x, y, counts[cell] == 0 ? Black : colour);
    }
  }
}

template <typename Surface>
using Painter = void (*)(const PlaneState&, Surface&);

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

void RenderPlane(const PlaneState& state, DrawingSurface& surface, std::string_view name) {
  if (const auto scheme = FindScheme(name)) {
    // The in-memory surface is painted through direct, inlinable calls; any
    // other surface through its virtual operations.
    if (auto* image = dynamic_cast<ImageSurface*>(&surface)) {
      kPainters<ImageSurface>[*scheme](state, *image);
    } else {
      kPainters<DrawingSurface>[*scheme](state, surface);
    }
  }
  DrawFrame(surface);
}

void DrawFrame(DrawingSurface& surface) {
  surface.MoveTo(0, 0);
  surface.LineTo(0, kLast);
  surface.LineTo(kLast, kLast);
  surface.LineTo(kLast, 0);
  surface.LineTo(0, 0);
}

}  // namespace chaosplane
