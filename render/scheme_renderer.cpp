#include "render/scheme_renderer.h"

#include <array>
#include <cmath>
#include <cstdint>

#include "core/trunc_to_int.h"
#include "render/color_ramps.h"
#include "render/scheme_names.h"

namespace chaosplane {
namespace {

using Ramp = TColor (*)(std::int32_t, std::int32_t);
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

// Schemes 1 and 3: the count scaled by the colour multiplier.
template <Ramp kRamp>
void PaintScaled(const PlaneState& state, DrawingSurface& surface) {
  const std::int32_t cycle = TruncToInt(state.MaxHits);
  ForEachCell(0, kLast, [&](std::int32_t x, std::int32_t y) {
    surface.SetPixel(x, y,
                     kRamp(WrappingProduct(Count(state, x, y), state.ColorMultiplier), cycle));
  });
}

// Schemes 2 and 4: the distance below the largest count, scaled.
template <Ramp kRamp>
void PaintScaledInverse(const PlaneState& state, DrawingSurface& surface) {
  const std::int32_t cycle = TruncToInt(state.MaxHits);
  const auto k = static_cast<double>(state.ColorMultiplier);
  ForEachCell(0, kLast, [&](std::int32_t x, std::int32_t y) {
    const double below = state.MaxHits - static_cast<double>(Count(state, x, y));
    surface.SetPixel(x, y, kRamp(TruncToInt(below * k), cycle));
  });
}

// Scheme 5: black where the upper-left neighbour has more hits, white elsewhere.
void PaintFauxShadows(const PlaneState& state, DrawingSurface& surface) {
  ForEachCell(1, kLast, [&](std::int32_t x, std::int32_t y) {
    surface.SetPixel(x, y, Count(state, x - 1, y - 1) > Count(state, x, y) ? Black : White);
  });
}

// Memoises L(value(h)) for the small counts that make up most of a picture,
// since the logarithm dominates the cost of the log schemes.
template <typename ValueOf>
class LogTable {
 public:
  explicit LogTable(ValueOf valueOf) : valueOf_(valueOf) {}

  std::int32_t operator()(std::int32_t h) {
    if (h < 0 || h >= kSize) {
      return LogLevel(valueOf_(h));
    }
    const auto slot = static_cast<std::size_t>(h);
    if (!known_[slot]) {
      levels_[slot] = LogLevel(valueOf_(h));
      known_[slot] = true;
    }
    return levels_[slot];
  }

 private:
  static constexpr std::int32_t kSize = 4096;
  ValueOf valueOf_;
  std::array<std::int32_t, kSize> levels_{};
  std::array<bool, kSize> known_{};
};

// Schemes 6 and 8: log of the count; cells without hits are black.
template <Ramp kRamp>
void PaintLog(const PlaneState& state, DrawingSurface& surface) {
  const std::int32_t cycle = LogLevel(state.MaxHits);
  LogTable levels([](std::int32_t h) { return static_cast<double>(h); });
  ForEachCell(0, kLast, [&](std::int32_t x, std::int32_t y) {
    const std::int32_t h = Count(state, x, y);
    surface.SetPixel(x, y, h == 0 ? Black : kRamp(levels(h), cycle));
  });
}

// Schemes 7 and 9: log of the distance below the largest count; cells at the
// largest count are black.
template <Ramp kRamp>
void PaintLogInverse(const PlaneState& state, DrawingSurface& surface) {
  const double largest = state.MaxHits;
  const std::int32_t cycle = LogLevel(largest);
  LogTable levels([largest](std::int32_t h) { return largest - static_cast<double>(h); });
  ForEachCell(0, kLast, [&](std::int32_t x, std::int32_t y) {
    const std::int32_t h = Count(state, x, y);
    surface.SetPixel(x, y, static_cast<double>(h) == largest ? Black : kRamp(levels(h), cycle));
  });
}

// One seventh of the single-precision sum of the eight neighbours, summed with
// dx outer and dy inner.
float NeighborMean(const PlaneState& state, std::int32_t x, std::int32_t y) {
  float sum = 0.0F;
  for (std::int32_t dx = -1; dx <= 1; ++dx) {
    for (std::int32_t dy = -1; dy <= 1; ++dy) {
      if (dx != 0 || dy != 0) {
        sum = sum + static_cast<float>(Count(state, x + dx, y + dy));
      }
    }
  }
  return sum / 7.0F;
}

// Schemes 10 and 11: relative contrast to the neighbours, cycled by the multiplier.
template <Ramp kRamp>
void PaintNeighborShadows(const PlaneState& state, DrawingSurface& surface) {
  ForEachCell(1, kLast - 1, [&](std::int32_t x, std::int32_t y) {
    const std::int32_t h = Count(state, x, y);
    if (h == 0) {
      surface.SetPixel(x, y, Black);
      return;
    }
    const double count = h;
    const double contrast = (static_cast<double>(NeighborMean(state, x, y)) - count) / count;
    surface.SetPixel(x, y, kRamp(TruncToInt(contrast), state.ColorMultiplier));
  });
}

using Painter = void (*)(const PlaneState&, DrawingSurface&);

// Indexed like SchemeNames.
constexpr std::array<Painter, SchemeCount> kPainters = {
    PaintScaled<RainbowColor>,
    PaintScaledInverse<RainbowColor>,
    PaintScaled<GrayColor>,
    PaintScaledInverse<GrayColor>,
    PaintFauxShadows,
    PaintLog<RainbowColor>,
    PaintLogInverse<RainbowColor>,
    PaintLog<GrayColor>,
    PaintLogInverse<GrayColor>,
    PaintNeighborShadows<GrayColor>,
    PaintNeighborShadows<RainbowColor>,
};

}  // namespace

void RenderPlane(const PlaneState& state, DrawingSurface& surface, std::string_view name) {
  if (const auto scheme = FindScheme(name)) {
    kPainters[*scheme](state, surface);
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
