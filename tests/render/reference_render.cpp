// SPDX-License-Identifier: MIT
#include "reference_render.h"

#include <cmath>
#include <optional>

#include "core/trunc_to_int.h"
#include "render/color_ramps.h"

namespace chaosplane::testing {
namespace {

// Natural log scaled by 100 and truncated, so L(10) = TruncToInt(230.26) = 230 and L(1000) = 690;
// the log schemes below return Black before a zero argument could reach it.
std::int32_t L(double z) { return TruncToInt(std::log(z) * 100.0); }

// Cells are stored column by column, index x * side + y. The product is taken in size_t so a large
// side cannot overflow int32.
std::int32_t H(const CountView& s, std::int32_t x, std::int32_t y) {
  return s.cells[static_cast<std::size_t>(x) * static_cast<std::size_t>(s.side) +
                 static_cast<std::size_t>(y)];
}

// Returns nullopt when a scheme leaves a cell unpainted, and for any unmatched name, so the
// surface keeps whatever it held there.
std::optional<TColor> CellColour(const CountView& s, std::string_view name, std::int32_t x,
                                 std::int32_t y) {
  const std::int32_t h = H(s, x, y);
  const double m = s.maxHits;
  const std::int32_t k = s.colorMultiplier;
  // The count times the multiplier is formed in unsigned arithmetic, so it wraps modulo 2^32
  // before the cast back: 2,200,000 * 1000 gives -2,094,967,296.
  const auto hk =
      static_cast<std::int32_t>(static_cast<std::uint32_t>(h) * static_cast<std::uint32_t>(k));
  const std::int32_t last = s.side - 1;
  // Cells on the outer ring lack a full 3x3 neighbourhood, so the neighbour schemes skip them.
  const bool edge = x == 0 || y == 0 || x == last || y == last;
  if (name == "Blue to Red") return RainbowColor(hk, TruncToInt(m));
  if (name == "Red to Blue") return RainbowColor(TruncToInt((m - h) * k), TruncToInt(m));
  if (name == "Black to White") return GrayColor(hk, TruncToInt(m));
  if (name == "White to Black") return GrayColor(TruncToInt((m - h) * k), TruncToInt(m));
  if (name == "Faux Shadows") {
    // Compares each cell with its upper-left diagonal; row 0 and column 0 have none and stay
    // unpainted.
    if (x == 0 || y == 0) return std::nullopt;
    return H(s, x - 1, y - 1) > h ? Black : White;
  }
  // A zero count, or a count equal to the maximum in the reversed schemes, would take log of 0, so
  // these cells are Black instead.
  if (name == "Log Blue to Red") return h == 0 ? Black : RainbowColor(L(h), L(m));
  if (name == "Log Red to Blue") return h == m ? Black : RainbowColor(L(m - h), L(m));
  if (name == "Log Black to White") return h == 0 ? Black : GrayColor(L(h), L(m));
  if (name == "Log White to Black") return h == m ? Black : GrayColor(L(m - h), L(m));
  const bool gray = name == "Gray Neighbor Shadows";
  if (gray || name == "Color Neighbor Shadows") {
    if (edge) return std::nullopt;
    if (h == 0) return Black;
    // Summed in float, dx outer and dy inner. Once the sum reaches 2^24, adding a 1 no longer
    // changes it, so the order can alter the result.
    float sum = 0.0F;
    for (std::int32_t dx = -1; dx <= 1; ++dx) {
      for (std::int32_t dy = -1; dy <= 1; ++dy) {
        if (dx != 0 || dy != 0) sum = sum + static_cast<float>(H(s, x + dx, y + dy));
      }
    }
    // With eight neighbours of 7 and a centre of 1: sum 56, a = 8, value (8 - 1) / 1 = 7.
    const float a = sum / 7.0F;
    const std::int32_t value = TruncToInt((static_cast<double>(a) - h) / h);
    // The multiplier serves as the ramp's cycle here, not as a scale on the count.
    return gray ? GrayColor(value, k) : RainbowColor(value, k);
  }
  return std::nullopt;
}

}  // namespace

// Visits x outer and y inner, so pixels are set column by column, each at most once.
void ReferenceRender(const CountView& counts, DrawingSurface& surface, std::string_view name) {
  const std::int32_t last = counts.side - 1;
  for (std::int32_t x = 0; x <= last; ++x) {
    for (std::int32_t y = 0; y <= last; ++y) {
      if (const auto colour = CellColour(counts, name, x, y)) {
        surface.SetPixel(x, y, *colour);
      }
    }
  }
  // The frame is traced after the cells, so it is drawn over the edge pixels; last = side - 1.
  surface.MoveTo(0, 0);
  surface.LineTo(0, last);
  surface.LineTo(last, last);
  surface.LineTo(last, 0);
  surface.LineTo(0, 0);
}

// Assumes Hits is contiguous with x as the outer index, matching how H reads cells.
void ReferenceRender(const PlaneState& state, DrawingSurface& surface, std::string_view name) {
  ReferenceRender({&state.Hits[0][0], PlaneSize, state.MaxHits, state.ColorMultiplier}, surface,
                  name);
}

}  // namespace chaosplane::testing
