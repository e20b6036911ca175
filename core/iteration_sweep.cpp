// SPDX-License-Identifier: MIT
#include "core/iteration_sweep.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>

#include "core/internal/affine_walk.h"
#include "core/internal/avx2_build.h"
#include "core/internal/choice_walk.h"
#include "core/internal/counting_walk.h"
#include "core/trunc_to_int.h"

namespace chaosplane {
namespace {

// The walk's inner loop for one kind of pass and grid, out of line: the
// serial sweep and the split sweep's shares call the same code, which the
// compiler would otherwise lay out anew in each and run at different speeds.
// kAvx2 compiles it for processors with AVX2 and BMI2 (see SweepWithAvx2).
template <bool kAvx2, bool kHasVertices, bool kInside, typename Cells>
[[gnu::noinline]] void MoveWalkerOutOfLine(const Cells& grid, RandomGenerator& generator,
                                           const walk::VertexPairs& vertices,
                                           FastRemainder remainder, double multiplier,
                                           std::int32_t steps, walk::Walker& walker) {
  walk::MoveWalker<kHasVertices, kInside>(grid, generator, vertices, remainder, multiplier, steps,
                                          walker);
}

#if defined(CHAOSPLANE_AVX2_BUILD)
template <bool kAvx2, bool kHasVertices, bool kInside, typename Cells>
requires kAvx2 [[gnu::noinline, gnu::target("avx2,bmi2"), gnu::flatten]] void MoveWalkerOutOfLine(
    const Cells& grid, RandomGenerator& generator, const walk::VertexPairs& vertices,
    FastRemainder remainder, double multiplier, std::int32_t steps, walk::Walker& walker) {
  walk::MoveWalker<kHasVertices, kInside>(grid, generator, vertices, remainder, multiplier, steps,
                                          walker);
}
#endif

// One pass's moving steps, through the variant of the walk that fits: with or
// without a vertex draw, with or without the landing test.
template <bool kAvx2, typename Cells>
void MovePass(const Cells& grid, RandomGenerator& generator, const walk::VertexPairs& vertices,
              std::int32_t vertexCount, FastRemainder remainder, double multiplier,
              std::int32_t steps, walk::Walker& walker) {
  const auto used = static_cast<std::size_t>(std::max(vertexCount, 1));
  const bool inside = !walk::kViewed<Cells> &&
                      walk::LandsInsideEveryStep(vertices, used, multiplier, walker.x, walker.y);
  if (vertexCount == 0) {
    walker.chosen = 0;
    if (inside) {
      MoveWalkerOutOfLine<kAvx2, false, true>(grid, generator, vertices, remainder, multiplier,
                                              steps, walker);
    } else {
      MoveWalkerOutOfLine<kAvx2, false, false>(grid, generator, vertices, remainder, multiplier,
                                               steps, walker);
    }
  } else if (inside) {
    MoveWalkerOutOfLine<kAvx2, true, true>(grid, generator, vertices, remainder, multiplier, steps,
                                           walker);
  } else {
    MoveWalkerOutOfLine<kAvx2, true, false>(grid, generator, vertices, remainder, multiplier, steps,
                                            walker);
  }
}

// The walk chooses by the rule when there are vertices and a rule or weights;
// the tables are made once per sweep. Throws std::invalid_argument, before
// anything changes, when the rule would leave a step no vertex.
std::optional<walk::ChoiceTables> ChoiceTablesFor(const PlaneState& state,
                                                  std::int32_t vertexCount) {
  if (vertexCount <= 0 || !HasChoiceRule(state)) {
    return std::nullopt;
  }
  if (RuleForbidsEveryVertex(state)) {
    throw std::invalid_argument("the choice rule forbids every vertex");
  }
  return walk::ChoiceTables(state);
}

// The sweep over any grid; Cells says where a landing counts. Raises
// largestCount to the largest count that a step leaves in a cell (counts only
// grow, so that is the grid's largest count whenever it exceeds the old one).
template <bool kAvx2, typename Cells>
std::int32_t Sweep(PlaneState& state, const Cells& grid, RandomGenerator& generator,
                   const ProgressSink& progress, const PassSink& passDone,
                   std::int32_t& largestCount) {
  const walk::VertexPairs vertices = walk::LoadVertices(state);
  const std::int32_t vertexCount = std::clamp(state.VertexCount, 0, MaxVertices);
  const FastRemainder remainder(static_cast<std::uint32_t>(std::max(vertexCount, 1)));
  const std::optional<walk::ChoiceTables> choosing = ChoiceTablesFor(state, vertexCount);
  std::unique_ptr<walk::UnitChoice> unit;
  if (choosing && choosing->unitWeights) {
    unit = std::make_unique<walk::UnitChoice>(*choosing);
  }
  std::int32_t lastChoice = state.LastChoice;
  std::int32_t choiceBefore = state.ChoiceBefore;
  walk::Walker walker{state.WalkerX, state.WalkerY, static_cast<std::uint32_t>(state.ChosenVertex),
                      largestCount};
  bool moved = false;
  std::int32_t passes = 0;

  state.TravelMultiplier =
      ForEachPass(state.TravelFrom, state.TravelTo, state.TravelStep, [&](double multiplier) {
        state.TravelMultiplier = multiplier;
        const std::int32_t moving = StepsPerPass - IdleSteps(state.Iterations);
        state.Iterations = IterationsAfter(state.Iterations, StepsPerPass);
        if (moving > 0 && choosing) {
          walk::MoveChoosingWalker(grid, generator, vertices, *choosing, unit.get(), multiplier,
                                   moving, walker, lastChoice, choiceBefore);
          moved = true;
        } else if (moving > 0) {
          MovePass<kAvx2>(grid, generator, vertices, vertexCount, remainder, multiplier, moving,
                          walker);
          walk::RememberPlainChoices(generator, vertexCount, moving, walker.chosen, lastChoice,
                                     choiceBefore);
          moved = true;
        }
        ++passes;
        if (passDone) {
          passDone(passes, multiplier);
        }
        ReportProgress(progress, state.TravelFrom, state.TravelTo, multiplier);
        return true;
      });

  if (moved) {
    state.WalkerX = walker.x;
    state.WalkerY = walker.y;
    state.ChosenVertex = static_cast<std::int32_t>(walker.chosen);
    state.CellX = TruncToInt(walker.x);
    state.CellY = TruncToInt(walker.y);
    state.LastChoice = lastChoice;
    state.ChoiceBefore = choiceBefore;
    largestCount = walker.largest;
  }
  return passes;
}

#if defined(CHAOSPLANE_AVX2_BUILD)

// The same sweep with the whole walk compiled for processors with AVX2 and
// BMI2: three-operand instructions need no copies of the values they read,
// which leaves the processor more room beside the walker's chain. The results
// are the same to the bit (neither set fuses a multiply with an add).
template <typename Cells>
[[gnu::target("avx2,bmi2"), gnu::flatten]] std::int32_t SweepWithAvx2(
    PlaneState& state, const Cells& grid, RandomGenerator& generator, const ProgressSink& progress,
    const PassSink& passDone, std::int32_t& largestCount) {
  return Sweep<true>(state, grid, generator, progress, passDone, largestCount);
}
#endif

// Which build of the walk a sweep runs.
enum class WalkBuild { ForThisProcessor, Baseline };

// The sweep in the build asked for: ForThisProcessor takes the AVX2 build
// where the processor has it.
template <typename Cells>
std::int32_t SweepIn(WalkBuild build, PlaneState& state, const Cells& grid,
                     RandomGenerator& generator, const ProgressSink& progress,
                     const PassSink& passDone, std::int32_t& largestCount) {
#if defined(CHAOSPLANE_AVX2_BUILD)
  if (build == WalkBuild::ForThisProcessor && ProcessorTakesAvx2Build()) {
    return SweepWithAvx2(state, grid, generator, progress, passDone, largestCount);
  }
#else
  static_cast<void>(build);
#endif
  return Sweep<false>(state, grid, generator, progress, passDone, largestCount);
}

std::int32_t PlaneSweep(WalkBuild build, PlaneState& state, RandomGenerator& generator,
                        const ProgressSink& progress, const PassSink& passDone) {
  std::int32_t largest = 0;
  const walk::PlaneCells grid{state.Hits.data(), 1.0};
  const std::int32_t passes =
      HasMaps(state)
          ? SweepMaps(state, PlaneSize, state.Hits.data(), generator, progress, passDone, largest)
          : SweepIn(build, state, grid, generator, progress, passDone, largest);
  state.MaxHits = std::max(state.MaxHits, static_cast<double>(largest));
  return passes;
}

std::int32_t GridSweep(WalkBuild build, PlaneState& state, CountGrid& grid,
                       RandomGenerator& generator, const ProgressSink& progress,
                       const PassSink& passDone) {
  std::int32_t largest = 0;
  std::int32_t passes = 0;
  const double scale = static_cast<double>(grid.Side()) / static_cast<double>(PlaneSize);
  if (HasMaps(state)) {
    // The maps' window, not the grid's view, says what the grid counts.
    passes = SweepMaps(state, grid.Side(), grid.Cells(), generator, progress, passDone, largest);
  } else if (grid.View.IsWholePlot() && grid.Side() > walk::FarSide) {
    const walk::FarCells cells{grid.Side(), grid.Cells(), scale};
    passes = SweepIn(build, state, cells, generator, progress, passDone, largest);
  } else if (grid.View.IsWholePlot()) {
    const walk::ScaledCells cells{grid.Side(), grid.Cells(), scale};
    passes = SweepIn(build, state, cells, generator, progress, passDone, largest);
  } else {
    const walk::ViewCells cells = walk::ViewCellsOf(grid.Side(), grid.Cells(), grid.View);
    passes = SweepIn(build, state, cells, generator, progress, passDone, largest);
  }
  grid.MaxHits = std::max(grid.MaxHits, static_cast<double>(largest));
  return passes;
}

}  // namespace

std::int32_t SweepPassCount(double from, double to, double step) {
  std::int32_t passes = 0;
  ForEachPass(from, to, step, [&passes](double) {
    if (passes == CounterLimit) {
      return false;
    }
    ++passes;
    return true;
  });
  return passes;
}

std::int32_t IdleSteps(std::int32_t iterations) {
  const std::int64_t idle = std::int64_t{SkipThreshold} - 1 - iterations;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(idle, 0, StepsPerPass));
}

std::int32_t IterationsAfter(std::int32_t iterations, std::int32_t steps) {
  return static_cast<std::int32_t>(
      std::min<std::int64_t>(std::int64_t{iterations} + steps, CounterLimit));
}

void ReportProgress(const ProgressSink& progress, double from, double to, double multiplier) {
  if (to != from && progress) {
    progress(TruncToInt((multiplier - from) / (to - from) * 100.0));
  }
}

std::int32_t RunSweep(PlaneState& state, RandomGenerator& generator, const ProgressSink& progress,
                      const PassSink& passDone) {
  return PlaneSweep(WalkBuild::ForThisProcessor, state, generator, progress, passDone);
}

std::int32_t RunSweep(PlaneState& state, CountGrid& grid, RandomGenerator& generator,
                      const ProgressSink& progress, const PassSink& passDone) {
  return GridSweep(WalkBuild::ForThisProcessor, state, grid, generator, progress, passDone);
}

std::int32_t RunBaselineSweep(PlaneState& state, RandomGenerator& generator,
                              const ProgressSink& progress, const PassSink& passDone) {
  return PlaneSweep(WalkBuild::Baseline, state, generator, progress, passDone);
}

std::int32_t RunBaselineSweep(PlaneState& state, CountGrid& grid, RandomGenerator& generator,
                              const ProgressSink& progress, const PassSink& passDone) {
  return GridSweep(WalkBuild::Baseline, state, grid, generator, progress, passDone);
}

// The hook for sweeps that split their steps (core/internal/counting_walk.h): the
// pieces through MovePass, or under a rule or weights through the choosing
// walk, in the build that SweepIn takes.
namespace {

template <bool kAvx2, typename Cells>
void WalkEachPiece(const Cells& grid, RandomGenerator& generator, const walk::VertexPairs& vertices,
                   std::int32_t vertexCount, walk::Choosing* choosing,
                   std::span<const walk::Piece> pieces, walk::Walker& walker) {
  const FastRemainder remainder(static_cast<std::uint32_t>(std::max(vertexCount, 1)));
  for (const walk::Piece& piece : pieces) {
    if (piece.steps > 0 && choosing != nullptr) {
      walk::MoveChoosingWalker(grid, generator, vertices, *choosing->tables, choosing->unit,
                               piece.multiplier, piece.steps, walker, choosing->lastChoice,
                               choosing->choiceBefore);
    } else if (piece.steps > 0) {
      MovePass<kAvx2>(grid, generator, vertices, vertexCount, remainder, piece.multiplier,
                      piece.steps, walker);
    }
  }
}

#if defined(CHAOSPLANE_AVX2_BUILD)
template <typename Cells>
[[gnu::target("avx2,bmi2"), gnu::flatten]] void WalkEachPieceWithAvx2(
    const Cells& grid, RandomGenerator& generator, const walk::VertexPairs& vertices,
    std::int32_t vertexCount, walk::Choosing* choosing, std::span<const walk::Piece> pieces,
    walk::Walker& walker) {
  WalkEachPiece<true>(grid, generator, vertices, vertexCount, choosing, pieces, walker);
}
#endif

template <typename Cells>
void WalkPiecesIn(const Cells& grid, RandomGenerator& generator, const walk::VertexPairs& vertices,
                  std::int32_t vertexCount, walk::Choosing* choosing,
                  std::span<const walk::Piece> pieces, walk::Walker& walker) {
#if defined(CHAOSPLANE_AVX2_BUILD)
  if (ProcessorTakesAvx2Build()) {
    WalkEachPieceWithAvx2(grid, generator, vertices, vertexCount, choosing, pieces, walker);
    return;
  }
#endif
  WalkEachPiece<false>(grid, generator, vertices, vertexCount, choosing, pieces, walker);
}

}  // namespace

namespace walk {

template <typename Cells>
void WalkPieces(const Cells& grid, RandomGenerator& generator, const VertexPairs& vertices,
                std::int32_t vertexCount, std::span<const Piece> pieces, Walker& walker,
                Choosing* choosing) {
  WalkPiecesIn(grid, generator, vertices, vertexCount, choosing, pieces, walker);
}

#define CHAOSPLANE_WALK_PIECES(CELLS)                                                        \
  template void WalkPieces(const CELLS&, RandomGenerator&, const VertexPairs&, std::int32_t, \
                           std::span<const Piece>, Walker&, Choosing*);                      \
  template void WalkPieces(const Private<CELLS>&, RandomGenerator&, const VertexPairs&,      \
                           std::int32_t, std::span<const Piece>, Walker&, Choosing*);        \
  template void WalkPieces(const TakeBack<CELLS>&, RandomGenerator&, const VertexPairs&,     \
                           std::int32_t, std::span<const Piece>, Walker&, Choosing*);

CHAOSPLANE_WALK_PIECES(PlaneCells)
CHAOSPLANE_WALK_PIECES(ScaledCells)
CHAOSPLANE_WALK_PIECES(FarCells)
CHAOSPLANE_WALK_PIECES(ViewCells)
#undef CHAOSPLANE_WALK_PIECES

}  // namespace walk

}  // namespace chaosplane
