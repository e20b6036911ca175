// SPDX-License-Identifier: MIT
#pragma once

// The floor's loop, shared by the walker_floor program and the engine
// benchmark: only the walker's two updates x = (v - x) * m + x and
// y = (v - y) * m + y over every pass, the vertex choices read from a table.

#include <array>
#include <cstdint>
#include <vector>

#include "core/internal/avx2_build.h"

namespace chaosplane::floor_walk {

struct Point {
  double x;
  double y;
};

// The walker's two updates over every pass, the vertex choices from the table.
inline Point Walk(const std::vector<double>& multipliers,
                  const std::vector<std::uint8_t>& choices) {
  const std::array<double, 3> vertexX = {10.0, 490.0, 250.0};
  const std::array<double, 3> vertexY = {490.0, 490.0, 10.0};
  double x = 250.0;
  double y = 250.0;
  for (const double m : multipliers) {
    for (const std::uint8_t choice : choices) {
      x = (vertexX[choice] - x) * m + x;
      y = (vertexY[choice] - y) * m + y;
    }
  }
  // Keeps the two chains apart, in registers: packed into one vector to be
  // returned together, they were carried through memory on every step.
  asm("" : "+x"(x), "+x"(y));
  return {x, y};
}

#if defined(CHAOSPLANE_AVX2_BUILD)
// The same loop compiled for AVX2 and BMI2, as the sweep is where the
// processor has them, so that both sides are built alike.
[[gnu::target("avx2,bmi2"), gnu::flatten]] inline Point WalkWithAvx2(
    const std::vector<double>& multipliers, const std::vector<std::uint8_t>& choices) {
  return Walk(multipliers, choices);
}
#endif

inline Point WalkHere(const std::vector<double>& multipliers,
                      const std::vector<std::uint8_t>& choices) {
#if defined(CHAOSPLANE_AVX2_BUILD)
  if (ProcessorTakesAvx2Build()) {
    return WalkWithAvx2(multipliers, choices);
  }
#endif
  return Walk(multipliers, choices);
}

}  // namespace chaosplane::floor_walk
