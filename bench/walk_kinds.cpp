// SPDX-License-Identifier: MIT
// The two kinds of walk over 199.1 M steps as a program of its own, timed as
// fresh processes by bench/process_ratio.sh --maps:
//   walk_kinds vertices THREADS   the triangle's 1991 Runs at 0.50
//   walk_kinds fern THREADS       the fern's four maps, 1991 Runs at 1.00
// Both count in the plane's own grid through ParallelSweep::RunSeveral, as
// chaosplane-render runs a job, and print the largest count and how much of
// the walk the split guessed and walked again.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "core/affine_maps.h"
#include "core/parallel_sweep.h"
#include "core/plane_state.h"
#include "core/random_generator.h"

namespace {

using chaosplane::AffineMap;

// Barnsley's fern (1988), as Fractint's fractint.ifs gives it.
constexpr AffineMap kFern[] = {{0, 0, 0, .16, 0, 0},
                               {.85, .04, -.04, .85, 0, 1.6},
                               {.2, -.26, .23, .22, 0, 1.6},
                               {-.15, .28, .26, .24, 0, .44}};
constexpr std::int32_t kFernWeights[] = {10000, 850000, 70000, 70000};

void PlaceFern(chaosplane::PlaneState& state) {
  chaosplane::PlaceMaps(state, kFern, {-3.0, -0.25, 11.0});
  for (std::size_t k = 0; k < 4; ++k) {
    state.Weights[k] = kFernWeights[k];
  }
  state.TravelFrom = state.TravelTo = 1.0;
}

void PlaceTriangle(chaosplane::PlaneState& state) {
  chaosplane::AddVertex(state, 10, 490);
  chaosplane::AddVertex(state, 490, 490);
  chaosplane::AddVertex(state, 250, 10);
  state.TravelFrom = state.TravelTo = 0.5;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view kind = argc > 2 ? argv[1] : "";
  if (kind != "vertices" && kind != "fern") {
    std::fputs("usage: walk_kinds vertices|fern THREADS\n", stderr);
    return 2;
  }
  const std::int32_t threads = std::stoi(argv[2]);
  auto state = std::make_unique<chaosplane::PlaneState>();
  if (kind == "fern") {
    PlaceFern(*state);
  } else {
    PlaceTriangle(*state);
  }
  chaosplane::RandomGenerator generator;
  chaosplane::ParallelSweep sweep(threads);
  sweep.RunSeveral(*state, nullptr, generator, 1991);
  std::printf("largest count %.0f, shares walked from a guess %lld, steps walked again %lld\n",
              state->MaxHits, static_cast<long long>(sweep.Stats().guessedShares),
              static_cast<long long>(sweep.Stats().rewalkedSteps));
  return 0;
}
