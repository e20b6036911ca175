// SPDX-License-Identifier: MIT
#include "reference_sweep.h"

#include "core/trunc_to_int.h"

namespace chaosplane::testing {

std::int32_t ReferenceSweep(PlaneState& state, RandomGenerator& generator,
                            const ProgressSink& progress) {
  std::int32_t passes = 0;
  state.TravelMultiplier = state.TravelFrom;
  while (state.TravelMultiplier <= state.TravelTo) {
    for (std::int32_t step = 0; step < StepsPerPass; ++step) {
      if (state.Iterations < CounterLimit) {
        ++state.Iterations;
      }
      if (state.Iterations < SkipThreshold) {
        continue;
      }
      state.ChosenVertex = RandomIndex(generator, state.VertexCount);
      const auto slot = static_cast<std::size_t>(state.ChosenVertex);
      state.WalkerX =
          (static_cast<double>(state.VertexX[slot]) - state.WalkerX) * state.TravelMultiplier +
          state.WalkerX;
      state.CellX = TruncToInt(state.WalkerX);
      state.WalkerY =
          (static_cast<double>(state.VertexY[slot]) - state.WalkerY) * state.TravelMultiplier +
          state.WalkerY;
      state.CellY = TruncToInt(state.WalkerY);
      if (state.WalkerX < 500 && state.WalkerY < 500 && state.WalkerX >= 0 && state.WalkerY >= 0) {
        std::int32_t& cell =
            state
                .Hits[static_cast<std::size_t>(state.CellX)][static_cast<std::size_t>(state.CellY)];
        if (cell < CounterLimit) {
          ++cell;
        }
        if (cell > state.MaxHits) {
          state.MaxHits = cell;
        }
      }
    }
    ++passes;
    if (state.TravelTo != state.TravelFrom && progress) {
      progress(TruncToInt((state.TravelMultiplier - state.TravelFrom) /
                          (state.TravelTo - state.TravelFrom) * 100.0));
    }
    state.TravelMultiplier = state.TravelStep + state.TravelMultiplier;
  }
  return passes;
}

}  // namespace chaosplane::testing
