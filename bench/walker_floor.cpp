// SPDX-License-Identifier: MIT
// The floor of a sweep's speed, as a program of its own: only the walker's two
// updates x = (v - x) * m + x and y = (v - y) * m + y over the same 199.1 M
// steps as the two timed workloads, the vertex choices read from a table made
// beforehand. No generator, no landing test, no counting. Built with the
// project's flags, and for AVX2 and BMI2 where the sweep is, it is timed as a
// fresh process beside chaosplane-render.
//   walker_floor sweep   multipliers 0.01 to 2.00 by 0.001 (1991 passes)
//   walker_floor runs    1991 passes at 0.50
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

#include "core/plane_state.h"
#include "core/random_generator.h"
#include "floor_walk.h"

namespace {

std::vector<double> Multipliers(bool sweep) {
  std::vector<double> multipliers;
  for (double m = 0.01; m <= 2.0; m = 0.001 + m) {
    multipliers.push_back(sweep ? m : 0.5);
  }
  return multipliers;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  if (mode != "sweep" && mode != "runs") {
    std::fputs("usage: walker_floor sweep|runs\n", stderr);
    return 2;
  }
  std::vector<std::uint8_t> choices(chaosplane::StepsPerPass);
  chaosplane::RandomGenerator generator;
  for (auto& choice : choices) {
    choice = static_cast<std::uint8_t>(chaosplane::RandomIndex(generator, 3));
  }
  const chaosplane::floor_walk::Point end =
      chaosplane::floor_walk::WalkHere(Multipliers(mode == "sweep"), choices);
  std::printf("%.17g %.17g\n", end.x, end.y);
  return 0;
}
