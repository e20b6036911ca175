// SPDX-License-Identifier: MIT
// The palette look's finish of the largest grid, 8192 x 8192 cells on one
// thread: tone values, colour and supersampling, without the PNG encoding.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/palette.h"
#include "render/palette_look.h"

namespace chaosplane {
namespace {

constexpr std::int32_t Side = 8192;

// Counts as a long walk leaves them: two fifths of the cells empty, the rest
// spread over four decades, a few in the millions; colour sums at most 255 a.
struct Grid {
  std::vector<std::int32_t> counts;
  std::vector<std::uint64_t> sums;
};

const Grid& TheGrid() {
  static const Grid grid = [] {
    Grid made;
    const std::size_t cells = static_cast<std::size_t>(Side) * Side;
    made.counts.resize(cells);
    made.sums.resize(cells * 3);
    std::uint64_t state = 88172645463325252ULL;
    const auto next = [&state] {
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      return state;
    };
    for (std::size_t i = 0; i < cells; ++i) {
      const std::uint64_t r = next();
      std::int32_t count = 0;
      if (r % 10000 == 0) {
        count = static_cast<std::int32_t>(5'000'000 + (r >> 32) % 15'000'000);
      } else if (r % 5 >= 2) {
        count = static_cast<std::int32_t>(std::exp(static_cast<double>((r >> 20) % 1000) * 0.009));
      }
      made.counts[i] = count;
      for (std::size_t ch = 0; ch < 3; ++ch) {
        const std::uint64_t most = std::uint64_t{255} * static_cast<std::uint64_t>(count);
        made.sums[i * 3 + ch] = count == 0 ? 0 : next() % (most + 1);
      }
    }
    return made;
  }();
  return grid;
}

// range(0): 0 the defaults by vertex (gamma 1, vibrancy 1), 1 by vertex with
// gamma 2.2 and vibrancy 0.5 (a power per channel), 2 by density at gamma 2.2.
void BM_LookFinish(benchmark::State& bench) {
  const Grid& grid = TheGrid();
  const Palette palette = *BuiltInPalette("magma");
  LookSettings settings;
  settings.colorBy = bench.range(0) == 2 ? ColorBy::Density : ColorBy::Vertex;
  if (bench.range(0) >= 1) {
    settings.gamma = 2.2;
    settings.vibrancy = 0.5;
  }
  for (auto _ : bench) {
    LookPicture picture = PaintLook(grid.counts.data(), grid.sums.data(), Side, palette, settings);
    benchmark::DoNotOptimize(picture.rgb.data());
  }
  bench.SetItemsProcessed(bench.iterations() * Side * Side);
}
BENCHMARK(BM_LookFinish)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(3);

// The floor under the finish: the same memory traffic with no arithmetic. It
// reads every count and colour sum once and writes a picture of the same
// size in the grid's order, a fresh one each time, as the finish does.
void BM_FinishFloor(benchmark::State& bench) {
  const Grid& grid = TheGrid();
  const std::size_t cells = static_cast<std::size_t>(Side) * Side;
  for (auto _ : bench) {
    LookSamples rgb;
    rgb.resize(cells * 3);
    for (std::size_t i = 0; i < cells; ++i) {
      const auto count = static_cast<std::uint64_t>(grid.counts[i]);
      for (std::size_t ch = 0; ch < 3; ++ch) {
        rgb[i * 3 + ch] = static_cast<std::uint16_t>(grid.sums[i * 3 + ch] + count);
      }
    }
    benchmark::DoNotOptimize(rgb.data());
  }
  bench.SetItemsProcessed(bench.iterations() * Side * Side);
}
BENCHMARK(BM_FinishFloor)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace chaosplane

BENCHMARK_MAIN();
