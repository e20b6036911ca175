// SPDX-License-Identifier: MIT
#include "core/plane_state.h"

#include <algorithm>

namespace chaosplane {

bool AddVertex(PlaneState& state, std::int32_t x, std::int32_t y) {
  if (state.VertexCount < 0 || state.VertexCount >= MaxVertices) {
    return false;
  }
  const auto slot = static_cast<std::size_t>(state.VertexCount);
  state.VertexX[slot] = x;
  state.VertexY[slot] = y;
  ++state.VertexCount;
  return true;
}

void ResetPlane(PlaneState& state) {
  state.WalkerX = 250.0;
  state.WalkerY = 250.0;
  state.MaxHits = 1.0;
  state.Iterations = 0;
  state.VertexCount = 0;
  std::ranges::fill(state.Hits.Cells(), 0);
}

std::int32_t ProbeHits(const PlaneState& state, std::int32_t x, std::int32_t y) {
  if (x < 0 || x >= PlaneSize || y < 0 || y >= PlaneSize) {
    return 0;
  }
  return state.Hits[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
}

}  // namespace chaosplane
