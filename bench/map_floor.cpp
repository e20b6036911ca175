// SPDX-License-Identifier: MIT
// The floor of the maps' walk, as a program of its own: only the walker's
// chain tx = a x + b y + e, ty = c x + d y + f, x = (tx - x) + x,
// y = (ty - y) + y (the step at the multiplier 1, whose multiply changes no
// bit) over 199.1 M steps, the fern's maps chosen from a table made
// beforehand by their weights. No generator, no landing test, no counting.
// Timed as a fresh process by bench/process_ratio.sh --maps beside the
// vertices' floor (walker_floor runs) and both walks.
//   map_floor chain   the chain alone
//   map_floor cells   the chain and each landing's two cell coordinates,
//                     ((x - X0) N) / Side and ((Y0 + Side - y) N) / Side,
//                     summed so that they are made
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

#include "core/internal/avx2_build.h"
#include "core/plane_state.h"
#include "core/random_generator.h"

namespace {

struct Map {
  double a, b, c, d, e, f;
};

// Barnsley's fern (1988), as bench/walk_kinds.cpp walks it, and its weights.
constexpr Map kFern[] = {{0, 0, 0, .16, 0, 0},
                         {.85, .04, -.04, .85, 0, 1.6},
                         {.2, -.26, .23, .22, 0, 1.6},
                         {-.15, .28, .26, .24, 0, .44}};
constexpr std::uint32_t kRunningSums[] = {10000, 860000, 930000, 1000000};
constexpr std::int32_t kPasses = 1991;

struct Point {
  double x;
  double y;
};

template <bool kCells>
inline Point Walk(const std::vector<std::uint8_t>& choices) {
  double x = 0.0;
  double y = 0.0;
  double cellSum = 0.0;
  const double x0 = -3.0;
  const double top = -0.25 + 11.0;
  const double n = 500.0;
  const double side = 11.0;
  for (std::int32_t pass = 0; pass < kPasses; ++pass) {
    for (const std::uint8_t choice : choices) {
      const Map& map = kFern[choice];
      const double tx = map.a * x + map.b * y + map.e;
      const double ty = map.c * x + map.d * y + map.f;
      x = (tx - x) + x;
      y = (ty - y) + y;
      if constexpr (kCells) {
        cellSum += ((x - x0) * n) / side + ((top - y) * n) / side;
      }
    }
  }
  // Keeps the chains apart, in registers.
  asm("" : "+x"(x), "+x"(y), "+x"(cellSum));
  return {x + cellSum * 0.0, y};
}

#if defined(CHAOSPLANE_AVX2_BUILD)
// The same loop compiled for AVX2 and BMI2, as the vertices' floor is.
template <bool kCells>
[[gnu::target("avx2,bmi2"), gnu::flatten]] Point WalkWithAvx2(
    const std::vector<std::uint8_t>& choices) {
  return Walk<kCells>(choices);
}
#endif

template <bool kCells>
Point WalkHere(const std::vector<std::uint8_t>& choices) {
#if defined(CHAOSPLANE_AVX2_BUILD)
  if (chaosplane::ProcessorTakesAvx2Build()) {
    return WalkWithAvx2<kCells>(choices);
  }
#endif
  return Walk<kCells>(choices);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  if (mode != "chain" && mode != "cells") {
    std::fputs("usage: map_floor chain|cells\n", stderr);
    return 2;
  }
  std::vector<std::uint8_t> choices(chaosplane::StepsPerPass);
  chaosplane::RandomGenerator generator;
  for (auto& choice : choices) {
    const auto t = static_cast<std::uint32_t>(generator.Next()) % kRunningSums[3];
    std::uint8_t k = 0;
    while (kRunningSums[k] <= t) {
      ++k;
    }
    choice = k;
  }
  const Point end = mode == "chain" ? WalkHere<false>(choices) : WalkHere<true>(choices);
  std::printf("%.17g %.17g\n", end.x, end.y);
  return 0;
}
