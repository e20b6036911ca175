// SPDX-License-Identifier: MIT
// The walk with and without the colour coordinate, as a program of its own:
// the triangle's two 199.1 M-step workloads counted in a 500 x 500 count
// grid, through the parallel sweep as the renderer walks, plain or with the
// colour (colour by vertex, speed 0.5, a palette that tells entries apart).
// Timed as fresh processes by bench/process_ratio.sh --color and
// bench/parallel_ratio.sh --color.
//   color_walk sweep|runs plain|color [threads]
#include "core/color_walk.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "core/parallel_sweep.h"

namespace {

using chaosplane::CountGrid;
using chaosplane::PlaneState;

std::unique_ptr<PlaneState> Triangle(bool sweep) {
  auto state = std::make_unique<PlaneState>();
  chaosplane::AddVertex(*state, 10, 490);
  chaosplane::AddVertex(*state, 490, 490);
  chaosplane::AddVertex(*state, 250, 10);
  state->TravelFrom = sweep ? 0.01 : 0.5;
  state->TravelTo = sweep ? 2.0 : 0.5;
  state->TravelStep = 0.001;
  return state;
}

chaosplane::ColorWalk Colors() {
  chaosplane::ColorWalk color;
  for (std::size_t i = 0; i < color.Palette.size(); ++i) {
    color.Palette[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 128};
  }
  color.Positions = chaosplane::EvenVertexPositions(3);
  color.Speed = 0.5;
  return color;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view workload = argc > 1 ? argv[1] : "";
  const std::string_view mode = argc > 2 ? argv[2] : "";
  if ((workload != "sweep" && workload != "runs") || (mode != "plain" && mode != "color")) {
    std::fputs("usage: color_walk sweep|runs plain|color [threads]\n", stderr);
    return 2;
  }
  const int threads = argc > 3 ? std::atoi(argv[3]) : 1;
  const bool sweep = workload == "sweep";
  const bool colored = mode == "color";
  auto state = Triangle(sweep);
  CountGrid grid(500);
  chaosplane::ColorSums sums(500);
  const chaosplane::ColorWalk color = Colors();
  chaosplane::RandomGenerator generator;
  chaosplane::ParallelSweep walk(threads);
  const int runs = sweep ? 1 : 1991;
  if (colored) {
    walk.RunSeveral(*state, grid, sums, color, generator, runs);
  } else {
    walk.RunSeveral(*state, &grid, generator, runs);
  }
  std::printf("%.17g %.17g %.17g %llu\n", state->WalkerX, state->WalkerY, state->ColorCoordinate,
              static_cast<unsigned long long>(sums.At(250, 250, 0)));
  return 0;
}
