// SPDX-License-Identifier: MIT
#include "core/plane_state.h"

#include <algorithm>
#include <cmath>

namespace chaosplane {
std::int32_t WholePixelOf(double value) {
  const double floored = std::floor(value);
  // Values below the 32-bit range take its lowest value; for example, -3.5e9 gives -2147483648.
  if (!(floored >= -2147483648.0)) {
    return -2147483647 - 1;  // NaN too, though callers pass finite values
  }
  // Values above the range stop at 2147483647. For example, 7.9 floors to 7 and -0.5 to -1.
  return static_cast<std::int32_t>(std::min(floored, 2147483647.0));
}

std::int32_t ResidueOf(std::int32_t offset, std::int32_t n) {
  // C++ % keeps the dividend's sign, so -1 % 5 is -1, and adding n turns it into 4.
  const std::int32_t residue = offset % n;
  return residue < 0 ? residue + n : residue;
}

bool AddVertex(PlaneState& state, std::int32_t x, std::int32_t y) {
  // A negative count is refused as well as a full one, so the slot always lies inside the arrays.
  if (state.VertexCount < 0 || state.VertexCount >= MaxVertices) {
    return false;
  }
  const auto slot = static_cast<std::size_t>(state.VertexCount);
  state.VertexX[slot] = x;
  state.VertexY[slot] = y;
  state.ExactX[slot] = static_cast<double>(x);
  state.ExactY[slot] = static_cast<double>(y);
  ++state.VertexCount;
  return true;
}

bool AddExactVertex(PlaneState& state, double x, double y) {
  // AddVertex first sets ExactX and ExactY to the whole pixel; they are then overwritten with the
  // fractional point.
  if (!AddVertex(state, WholePixelOf(x), WholePixelOf(y))) {
    return false;
  }
  const auto slot = static_cast<std::size_t>(state.VertexCount - 1);
  state.ExactX[slot] = x;
  state.ExactY[slot] = y;
  return true;
}

bool HasChoiceRule(const PlaneState& state) {
  // The count is clamped so the scan stays within Weights even when VertexCount is out of range.
  const auto count = static_cast<std::size_t>(std::clamp(state.VertexCount, 0, MaxVertices));
  return state.Rule.OffsetCount > 0 ||
         std::any_of(state.Weights.begin(),
                     state.Weights.begin() + static_cast<std::ptrdiff_t>(count),
                     [](std::int32_t weight) { return weight != 1; });
}

bool ForbidsEveryVertex(const ChoiceRule& rule, std::int32_t n) {
  if (n < 1 || n > MaxVertices || rule.OffsetCount <= 0) {
    return false;
  }
  std::array<bool, MaxVertices> forbidden{};
  // OffsetCount is capped at the array's length. Offsets equal mod n mark one residue. For
  // example, n 3 with offsets {0, 1, -1} marks 0, 1 and 2, so every vertex is forbidden.
  const auto offsets = static_cast<std::size_t>(
      std::min<std::int32_t>(rule.OffsetCount, static_cast<std::int32_t>(MaxRuleOffsets)));
  for (std::size_t i = 0; i < offsets; ++i) {
    forbidden[static_cast<std::size_t>(ResidueOf(rule.Offsets[i], n))] = true;
  }
  return std::all_of(forbidden.begin(), forbidden.begin() + n, [](bool f) { return f; });
}

bool RuleForbidsEveryVertex(const PlaneState& state) {
  return ForbidsEveryVertex(state.Rule, state.VertexCount);
}

void ResetPlane(PlaneState& state) {
  state.WalkerX = 250.0;
  state.WalkerY = 250.0;
  state.MaxHits = 1.0;
  state.Iterations = 0;
  state.VertexCount = 0;
  state.LastChoice = NoChoice;
  state.ChoiceBefore = NoChoice;
  state.ColorCoordinate = 0.5;
  std::ranges::fill(state.Hits.Cells(), 0);
}

std::int32_t ProbeHits(const PlaneState& state, std::int32_t x, std::int32_t y) {
  // Bounds are checked first because the column spans index without a check.
  if (x < 0 || x >= PlaneSize || y < 0 || y >= PlaneSize) {
    return 0;
  }
  return state.Hits[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
}

}  // namespace chaosplane
