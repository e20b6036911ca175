#include "core/iteration_sweep.h"

#include <algorithm>
#include <array>

#include "core/landing.h"
#include "core/trunc_to_int.h"

namespace chaosplane {
namespace {

// Vertex coordinates converted to double once per sweep, not once per step.
struct VertexTable {
  std::array<double, MaxVertices> x{};
  std::array<double, MaxVertices> y{};
};

VertexTable LoadVertices(const PlaneState& state) {
  VertexTable table;
  for (std::size_t i = 0; i < table.x.size(); ++i) {
    table.x[i] = state.VertexX[i];
    table.y[i] = state.VertexY[i];
  }
  return table;
}

struct Walker {
  double x;
  double y;
  std::uint32_t chosen;
};

// Steps of one pass that only count, because Iterations stays below
// SkipThreshold: step i (from 1) idles while iterations + i < SkipThreshold.
std::int32_t IdleSteps(std::int32_t iterations) {
  const std::int64_t idle = std::int64_t{SkipThreshold} - 1 - iterations;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(idle, 0, StepsPerPass));
}

std::int32_t CountSteps(std::int32_t iterations, std::int32_t steps) {
  return static_cast<std::int32_t>(
      std::min<std::int64_t>(std::int64_t{iterations} + steps, CounterLimit));
}

// The moving steps of a pass. The landing test and the count are free of
// branches: a walker outside the plane adds 0 to cell [0][0], and a full cell
// adds 0 to itself.
template <bool kHasVertices>
void MoveWalker(HitGrid& hits, RandomGenerator& generator, const VertexTable& vertices,
                FastRemainder remainder, double multiplier, std::int32_t steps, Walker& walker) {
  double x = walker.x;
  double y = walker.y;
  std::uint32_t chosen = walker.chosen;
  RandomGenerator local = generator;
  for (std::int32_t i = 0; i < steps; ++i) {
    if constexpr (kHasVertices) {
      chosen = remainder.Of(static_cast<std::uint32_t>(local.Next()));
    }
    x = (vertices.x[chosen] - x) * multiplier + x;
    y = (vertices.y[chosen] - y) * multiplier + y;
    const Landing landing = Land(x, y);
    std::int32_t& cell = hits[landing.cellX][landing.cellY];
    cell += static_cast<std::int32_t>(landing.inside &
                                      static_cast<std::uint32_t>(cell != CounterLimit));
  }
  generator = local;
  walker = {x, y, chosen};
}

std::int32_t LargestCount(const HitGrid& hits) {
  std::int32_t largest = 0;
  for (const auto& column : hits) {
    largest = std::max(largest, *std::max_element(column.begin(), column.end()));
  }
  return largest;
}

}  // namespace

std::int32_t RunSweep(PlaneState& state, RandomGenerator& generator, const ProgressSink& progress) {
  const VertexTable vertices = LoadVertices(state);
  const std::int32_t vertexCount = std::clamp(state.VertexCount, 0, MaxVertices);
  const FastRemainder remainder(static_cast<std::uint32_t>(std::max(vertexCount, 1)));
  Walker walker{state.WalkerX, state.WalkerY, static_cast<std::uint32_t>(state.ChosenVertex)};
  bool moved = false;
  std::int32_t passes = 0;

  state.TravelMultiplier = state.TravelFrom;
  while (state.TravelMultiplier <= state.TravelTo) {
    const std::int32_t idle = IdleSteps(state.Iterations);
    const std::int32_t moving = StepsPerPass - idle;
    state.Iterations = CountSteps(state.Iterations, StepsPerPass);
    if (moving > 0) {
      if (vertexCount > 0) {
        MoveWalker<true>(state.Hits, generator, vertices, remainder, state.TravelMultiplier, moving,
                         walker);
      } else {
        walker.chosen = 0;
        MoveWalker<false>(state.Hits, generator, vertices, remainder, state.TravelMultiplier,
                          moving, walker);
      }
      moved = true;
    }
    ++passes;
    if (state.TravelTo != state.TravelFrom && progress) {
      progress(TruncToInt((state.TravelMultiplier - state.TravelFrom) /
                          (state.TravelTo - state.TravelFrom) * 100.0));
    }
    const double next = state.TravelStep + state.TravelMultiplier;
    const bool advanced = next > state.TravelMultiplier;
    state.TravelMultiplier = next;
    if (!advanced) {
      break;
    }
  }

  if (moved) {
    state.WalkerX = walker.x;
    state.WalkerY = walker.y;
    state.ChosenVertex = static_cast<std::int32_t>(walker.chosen);
    state.CellX = TruncToInt(walker.x);
    state.CellY = TruncToInt(walker.y);
    state.MaxHits = std::max(state.MaxHits, static_cast<double>(LargestCount(state.Hits)));
  }
  return passes;
}

}  // namespace chaosplane
