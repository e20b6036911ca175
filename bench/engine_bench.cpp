// SPDX-License-Identifier: MIT
// Engine benchmarks: the full sweep, the floor set by the walker's
// floating-point dependency chain, and each scheme's render.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/color_walk.h"
#include "core/huge_pages.h"
#include "core/iteration_sweep.h"
#include "floor_walk.h"
#include "render/image_surface.h"
#include "render/picture_surface.h"
#include "render/scheme_names.h"
#include "render/scheme_renderer.h"

namespace chaosplane {
namespace {

constexpr double kFullFrom = 0.01;
constexpr double kFullTo = 2.0;
constexpr double kFullStep = 0.001;
constexpr std::int64_t kFullSteps = 1991LL * StepsPerPass;

std::unique_ptr<PlaneState> TriangleState() {
  auto state = std::make_unique<PlaneState>();
  AddVertex(*state, 10, 490);
  AddVertex(*state, 490, 490);
  AddVertex(*state, 250, 10);
  state->TravelFrom = kFullFrom;
  state->TravelTo = kFullTo;
  state->TravelStep = kFullStep;
  return state;
}

void BM_FullSweep(benchmark::State& bench) {
  for (auto _ : bench) {
    bench.PauseTiming();
    auto state = TriangleState();
    RandomGenerator generator;
    bench.ResumeTiming();
    benchmark::DoNotOptimize(RunSweep(*state, generator));
    benchmark::DoNotOptimize(state->Hits[250][250]);
  }
  bench.SetItemsProcessed(bench.iterations() * kFullSteps);
}
BENCHMARK(BM_FullSweep)->Unit(benchmark::kMillisecond)->Iterations(5);

// The full sweep under each kind of choice: range(0) 0 the plain walk, 1 not
// the same vertex twice, 2 not a neighbour after a repeat, 3 weights alone,
// 4 weights with a rule; beside BM_Floor it shows what a rule costs.
void BM_FullSweepChoosing(benchmark::State& bench) {
  const auto kind = bench.range(0);
  for (auto _ : bench) {
    bench.PauseTiming();
    auto state = TriangleState();
    if (kind == 1 || kind == 2 || kind == 4) {
      state->Rule.Offsets = {0, 1};
      state->Rule.OffsetCount = kind == 1 ? 1 : 2;
      state->Rule.AfterRepeat = kind == 2;
    }
    if (kind >= 3) {
      state->Weights[0] = 3;
      state->Weights[2] = 5;
    }
    RandomGenerator generator;
    bench.ResumeTiming();
    benchmark::DoNotOptimize(RunSweep(*state, generator));
    benchmark::DoNotOptimize(state->Hits[250][250]);
  }
  bench.SetItemsProcessed(bench.iterations() * kFullSteps);
}
BENCHMARK(BM_FullSweepChoosing)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->Iterations(3);

// One pass of the triangle at a multiplier of range(0) / 100, after a pass
// that brings the walker onto its attractor: the time per step of each kind
// of pass (above 1.00 the walker leaves the plane and every landing is tested).
void BM_PassAt(benchmark::State& bench) {
  auto state = TriangleState();
  state->TravelFrom = state->TravelTo = static_cast<double>(bench.range(0)) / 100.0;
  RandomGenerator generator;
  RunSweep(*state, generator);
  for (auto _ : bench) {
    RunSweep(*state, generator);
  }
  benchmark::DoNotOptimize(state->MaxHits);
  bench.SetItemsProcessed(bench.iterations() * StepsPerPass);
}
BENCHMARK(BM_PassAt)->Arg(1)->Arg(50)->Arg(100)->Arg(150)->Arg(200)->Unit(benchmark::kMicrosecond);

// A zeroed grid of that side, on huge pages as the renderer allocates it, or
// on the ordinary heap.
std::unique_ptr<CountGrid> MakeGrid(std::int32_t side, bool hugePages) {
  if (!hugePages) {
    return std::make_unique<CountGrid>(side);
  }
  return MakeCountGridOnHugePages(side);
}

// The Sierpinski workload: 1991 Runs at 0.50 without a reset, each a single
// pass in which every step lands. With a side, the landings count in a grid of
// that side instead of the plane's own (500 x 500) grid; the second argument
// says whether that grid is on huge pages (1) or the ordinary heap (0).
void BM_RunsAtHalf(benchmark::State& bench) {
  const auto side = static_cast<std::int32_t>(bench.range(0));
  const bool hugePages = bench.range(1) != 0;
  for (auto _ : bench) {
    bench.PauseTiming();
    auto state = TriangleState();
    state->TravelFrom = state->TravelTo = 0.5;
    std::unique_ptr<CountGrid> grid;
    if (side != 0) {
      grid = MakeGrid(side, hugePages);
    }
    RandomGenerator generator;
    bench.ResumeTiming();
    for (int run = 0; run < 1991; ++run) {
      if (grid) {
        RunSweep(*state, *grid, generator);
      } else {
        RunSweep(*state, generator);
      }
    }
    benchmark::DoNotOptimize(state->MaxHits);
  }
  bench.SetItemsProcessed(bench.iterations() * kFullSteps);
  bench.SetLabel(side == 0 ? "plane grid"
                           : "count grid " + std::to_string(side) +
                                 (hugePages ? ", huge pages" : ", heap"));
}
BENCHMARK(BM_RunsAtHalf)
    ->Args({0, 0})
    ->Args({500, 1})
    ->Args({2000, 1})
    ->Args({8192, 1})
    ->Args({8192, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Both timed workloads in a 500 x 500 count grid, plain and with the colour
// coordinate side by side: range(0) 0 the full sweep, 1 the 1991 Runs at
// 0.50; range(1) 1 with the colour (colour by vertex, speed 0.5).
void BM_ColorWalk(benchmark::State& bench) {
  const bool fullSweep = bench.range(0) == 0;
  const bool colored = bench.range(1) != 0;
  ColorWalk color;
  for (std::size_t i = 0; i < color.Palette.size(); ++i) {
    color.Palette[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 128};
  }
  color.Positions = EvenVertexPositions(3);
  for (auto _ : bench) {
    bench.PauseTiming();
    auto state = TriangleState();
    if (!fullSweep) {
      state->TravelFrom = state->TravelTo = 0.5;
    }
    CountGrid grid(500);
    ColorSums sums(500);
    RandomGenerator generator;
    bench.ResumeTiming();
    for (int run = 0; run < (fullSweep ? 1 : 1991); ++run) {
      if (colored) {
        RunSweep(*state, grid, sums, color, generator);
      } else {
        RunSweep(*state, grid, generator);
      }
    }
    benchmark::DoNotOptimize(grid.MaxHits);
    benchmark::DoNotOptimize(sums.At(250, 250, 0));
  }
  bench.SetItemsProcessed(bench.iterations() * kFullSteps);
  bench.SetLabel(std::string(fullSweep ? "full sweep" : "1991 Runs at 0.50") +
                 (colored ? ", colour" : ", plain"));
}
BENCHMARK(BM_ColorWalk)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Only the walker's two updates over the same passes, with the vertex choices
// read from a precomputed array: no generator and no counting.
void BM_Floor(benchmark::State& bench) {
  std::vector<std::uint8_t> choices(StepsPerPass);
  RandomGenerator generator;
  for (auto& choice : choices) {
    choice = static_cast<std::uint8_t>(RandomIndex(generator, 3));
  }
  std::vector<double> multipliers;
  for (double m = kFullFrom; m <= kFullTo; m = kFullStep + m) {
    multipliers.push_back(m);
  }
  for (auto _ : bench) {
    const floor_walk::Point end = floor_walk::WalkHere(multipliers, choices);
    benchmark::DoNotOptimize(end.x);
    benchmark::DoNotOptimize(end.y);
  }
  bench.SetItemsProcessed(bench.iterations() * static_cast<std::int64_t>(multipliers.size()) *
                          StepsPerPass);
}
BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond)->Iterations(5);

const PlaneState& SweptState() {
  static const std::unique_ptr<PlaneState> state = [] {
    auto swept = TriangleState();
    RandomGenerator generator;
    RunSweep(*swept, generator);
    return swept;
  }();
  return *state;
}

void BM_Render(benchmark::State& bench) {
  const PlaneState& state = SweptState();
  const auto scheme = SchemeNames[static_cast<std::size_t>(bench.range(0))];
  auto surface = std::make_unique<ImageSurface>();
  bench.SetLabel(std::string(scheme));
  for (auto _ : bench) {
    RenderPlane(state, *surface, scheme);
    benchmark::DoNotOptimize(surface->Pixels().data());
    benchmark::ClobberMemory();
  }
  bench.SetItemsProcessed(bench.iterations() * PlaneSize * PlaneSize);
}
BENCHMARK(BM_Render)->DenseRange(0, SchemeCount - 1)->Unit(benchmark::kMicrosecond);

// The grid of 1991 Runs at 0.50 counted at this side (500 or 8192).
std::unique_ptr<CountGrid> CountRunsAtHalf(std::int32_t side) {
  auto counted = std::make_unique<CountGrid>(side);
  auto state = TriangleState();
  state->TravelFrom = state->TravelTo = 0.5;
  RandomGenerator generator;
  for (int run = 0; run < 1991; ++run) {
    RunSweep(*state, *counted, generator);
  }
  return counted;
}

const CountGrid& RunsAtHalfGrid(std::int32_t side) {
  static const std::unique_ptr<CountGrid> small = CountRunsAtHalf(PlaneSize);
  if (side == PlaneSize) {
    return *small;
  }
  static const std::unique_ptr<CountGrid> large = CountRunsAtHalf(8192);
  return *large;
}

// That grid rendered into a picture of its side in each scheme; the same
// grid at 500 gives the cost per pixel the 8192 render is held to.
void RenderRunsAtHalf(benchmark::State& bench, std::int32_t side) {
  const CountGrid& grid = RunsAtHalfGrid(side);
  const auto scheme = SchemeNames[static_cast<std::size_t>(bench.range(0))];
  PictureSurface picture(grid.Side(), Black);
  const CountView counts{grid.Cells(), grid.Side(), grid.MaxHits, 1};
  bench.SetLabel(std::string(scheme));
  for (auto _ : bench) {
    RenderCounts(counts, picture, scheme);
    benchmark::DoNotOptimize(picture.Row(0));
    benchmark::ClobberMemory();
  }
  bench.SetItemsProcessed(bench.iterations() * grid.Side() * grid.Side());
}

void BM_RenderLarge(benchmark::State& bench) { RenderRunsAtHalf(bench, 8192); }
BENCHMARK(BM_RenderLarge)->DenseRange(0, SchemeCount - 1)->Unit(benchmark::kMillisecond);

void BM_RenderSmall(benchmark::State& bench) { RenderRunsAtHalf(bench, PlaneSize); }
BENCHMARK(BM_RenderSmall)->DenseRange(0, SchemeCount - 1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace chaosplane

BENCHMARK_MAIN();
