// SPDX-License-Identifier: MIT
#include "core/affine_maps.h"

#include <algorithm>
#include <cmath>

#include "core/plane_state.h"

namespace chaosplane {

// Rounds half up by adding 0.5 before the floor: a probability of 0.25 gives floor(250000.5) =
// 250000, and 0.0000004 gives floor(0.9) = 0.
std::int32_t MapWeightOf(double probability) {
  const double weight = std::floor(probability * 1000000.0 + 0.5);
  // The test is written negated because every comparison with NaN is false, so NaN also lands
  // here; 1.0000006 gives 1000001, above MaxMapWeight, so -1.
  if (!(weight >= 0.0 && weight <= static_cast<double>(MaxMapWeight))) {
    return -1;  // NaN and the infinities too
  }
  return static_cast<std::int32_t>(weight);
}

bool HasMaps(const PlaneState& state) { return state.Affine.Count > 0; }

void PlaceMaps(PlaneState& state, std::span<const AffineMap> maps, const MapWindow& window) {
  // Maps past MaxMaps are dropped, not refused.
  const std::size_t count = std::min(maps.size(), static_cast<std::size_t>(MaxMaps));
  // Emptied first so the slots past count hold default maps, which MapSet's defaulted == compares
  // too.
  state.Affine.Maps = {};
  std::copy_n(maps.begin(), count, state.Affine.Maps.begin());
  state.Affine.Count = static_cast<std::int32_t>(count);
  state.Affine.Window = window;
  state.VertexCount = 0;
  state.WalkerX = 0.0;
  state.WalkerY = 0.0;
}

void ClearMaps(PlaneState& state) {
  // The window is kept.
  state.Affine.Maps = {};
  state.Affine.Count = 0;
}

bool MapWeightsUsable(const PlaneState& state) {
  // Count is clamped, so at most MaxMaps weights are read; with Count 0, all_of holds but any_of
  // fails, so the weights are unusable.
  const auto count = static_cast<std::ptrdiff_t>(std::clamp(state.Affine.Count, 0, MaxMaps));
  const auto begin = state.Weights.begin();
  // Every weight in 0 .. MaxMapWeight and at least one above 0: {0, 250000} passes, {0, 0} and
  // {-1, 5} fail.
  return std::all_of(begin, begin + count,
                     [](std::int32_t w) { return w >= 0 && w <= MaxMapWeight; }) &&
         std::any_of(begin, begin + count, [](std::int32_t w) { return w > 0; });
}

}  // namespace chaosplane
