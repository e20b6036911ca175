// SPDX-License-Identifier: MIT
#include "core/color_walk.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <stdexcept>

#include "core/huge_pages.h"
#include "core/internal/affine_color_walk.h"
#include "core/internal/choice_walk.h"
#include "core/internal/color_walk.h"
#include "core/internal/counting_walk.h"
#include "core/trunc_to_int.h"

namespace chaosplane {
namespace {

// The same bounds as a fine CountGrid, so sums can match any fine grid's side.
std::int32_t CheckedSumsSide(std::int32_t side) {
  if (side < CountGrid::MinSide || side > CountGrid::MaxFineSide) {
    throw std::invalid_argument("colour sums side outside 500 .. 32768");
  }
  return side;
}

// NaN fails both comparisons and is refused.
bool InUnitRange(double value) { return value >= 0.0 && value <= 1.0; }

// The colour walk's inputs, refused before anything changes where the
// coordinate could leave [0, 1] or the sums do not fit the grid.
walk::ColorTable ColorTableFor(const PlaneState& state, const CountGrid& grid,
                               const ColorSums& sums, const ColorWalk& color) {
  // The sums are indexed by the grid's cell offsets, so a different side would put colours in the
  // wrong cells or past the end.
  if (sums.Side() != grid.Side()) {
    throw std::invalid_argument("the colour sums' side is not the grid's");
  }
  // All MaxVertices positions are checked, including those past the vertex count, so unused
  // entries must also lie in [0, 1].
  if (!InUnitRange(color.Speed) || !InUnitRange(state.ColorCoordinate) ||
      !std::all_of(color.Positions.begin(), color.Positions.end(), InUnitRange)) {
    throw std::invalid_argument("a colour position, the speed or the coordinate is outside 0 .. 1");
  }
  return walk::ColorTableOf(color);
}

// The sweep with the colour over any grid, as the sweep without it walks.
template <typename Cells>
std::int32_t ColorSweep(PlaneState& state, const Cells& grid, std::uint64_t* sums,
                        const walk::ColorTable& color, RandomGenerator& generator,
                        const ProgressSink& progress, const PassSink& passDone,
                        std::int32_t& largestCount, bool avx2) {
  const walk::VertexPairs vertices = walk::LoadVertices(state);
  const std::int32_t vertexCount = std::clamp(state.VertexCount, 0, MaxVertices);
  std::optional<walk::ChoiceTables> tables;
  // The rule is checked before ChoiceTables is built, since that constructor requires every memory
  // state to leave a vertex; the throw comes before any field of state is written.
  if (vertexCount > 0 && HasChoiceRule(state)) {
    if (RuleForbidsEveryVertex(state)) {
      throw std::invalid_argument("the choice rule forbids every vertex");
    }
    tables.emplace(state);
  }
  // Working copies that go back into state only when some pass moved.
  std::int32_t lastChoice = state.LastChoice;
  std::int32_t choiceBefore = state.ChoiceBefore;
  double c = state.ColorCoordinate;
  walk::Walker walker{state.WalkerX, state.WalkerY, static_cast<std::uint32_t>(state.ChosenVertex),
                      largestCount};
  bool moved = false;
  std::int32_t passes = 0;
  state.TravelMultiplier =
      ForEachPass(state.TravelFrom, state.TravelTo, state.TravelStep, [&](double multiplier) {
        state.TravelMultiplier = multiplier;
        // The idle steps take no draws and land nowhere, yet the iteration counter advances by the
        // whole pass.
        const std::int32_t moving = StepsPerPass - IdleSteps(state.Iterations);
        state.Iterations = IterationsAfter(state.Iterations, StepsPerPass);
        if (moving > 0) {
          walk::MoveColorPass(grid, sums, generator, vertices, vertexCount,
                              tables ? &*tables : nullptr, color, multiplier, moving, walker, c,
                              lastChoice, choiceBefore, avx2);
          moved = true;
        }
        // Passes without moving steps are still counted and reported.
        ++passes;
        if (passDone) {
          passDone(passes, multiplier);
        }
        ReportProgress(progress, state.TravelFrom, state.TravelTo, multiplier);
        return true;
      });
  // When no pass moved, the walker, the choice memory, the colour coordinate and largestCount keep
  // their values.
  if (moved) {
    state.WalkerX = walker.x;
    state.WalkerY = walker.y;
    state.ChosenVertex = static_cast<std::int32_t>(walker.chosen);
    state.CellX = TruncToInt(walker.x);
    state.CellY = TruncToInt(walker.y);
    state.LastChoice = lastChoice;
    state.ChoiceBefore = choiceBefore;
    state.ColorCoordinate = c;
    largestCount = walker.largest;
  }
  return passes;
}

}  // namespace

// With 4 vertices the positions are 0, 0.25, 0.5 and 0.75; a count of 0 or below leaves every
// entry 0.
std::array<double, MaxVertices> EvenVertexPositions(std::int32_t vertexCount) {
  std::array<double, MaxVertices> positions{};
  const std::int32_t n = std::clamp(vertexCount, 0, MaxVertices);
  for (std::int32_t j = 0; j < n; ++j) {
    positions[static_cast<std::size_t>(j)] = static_cast<double>(j) / static_cast<double>(n);
  }
  return positions;
}

// The clamp keeps c = 1.0 on entry 255 rather than 256.
std::size_t PaletteIndexOf(double c) { return walk::EntryOf(std::clamp(c, 0.0, 1.0)); }

// Zeroed sums on huge pages where the system offers them: written cell by
// cell as the walk lands, a fresh grid of ordinary pages takes a page fault
// every 4 kB, which costs a two-thread walk of the plane's sums about a tenth
// of its time.
std::uint64_t* ZeroedSums(std::size_t words) {
  // The explicit fill is needed because the allocation is not zeroed; it also touches every page
  // before the walk.
  auto* sums = static_cast<std::uint64_t*>(AllocateOnHugePages(words * sizeof(std::uint64_t)));
  std::fill_n(sums, words, std::uint64_t{0});
  return sums;
}

// std::free matches the aligned allocation behind ZeroedSums.
void ColorSums::FreeSums::operator()(std::uint64_t* sums) const { std::free(sums); }

// side_ is declared first, so a bad side throws before anything is allocated; side 500 takes 500 *
// 500 * 3 + 4 = 750004 words.
ColorSums::ColorSums(std::int32_t side)
    : side_(CheckedSumsSide(side)), sums_(ZeroedSums(CellCount() * Channels + Padding)) {}

// Leaves out the Padding words.
std::size_t ColorSums::BytesFor(std::int32_t side) {
  return static_cast<std::size_t>(side) * static_cast<std::size_t>(side) * ColorBytesPerCell;
}

void ColorSums::Clear() {
  // The padding is zeroed too, sink cell included.
  std::fill_n(sums_.get(), CellCount() * Channels + Padding, std::uint64_t{0});
}

namespace {

// The table is built first so that bad input throws before anything changes; maps take their own
// sweep, which does not raise MaxHits here.
std::int32_t GridColorSweep(PlaneState& state, CountGrid& grid, ColorSums& sums,
                            const ColorWalk& color, RandomGenerator& generator,
                            const ProgressSink& progress, const PassSink& passDone, bool avx2) {
  const walk::ColorTable table = ColorTableFor(state, grid, sums, color);
  if (HasMaps(state)) {
    return SweepColorMaps(state, grid, sums.Sums(), table, generator, progress, passDone);
  }
  std::int32_t largest = 0;
  std::int32_t passes = 0;
  // Grid cells per plane cell, e.g. 2 for a side of 1000 when PlaneSize is 500.
  const double scale = static_cast<double>(grid.Side()) / static_cast<double>(PlaneSize);
  // The whole plot uses FarCells above FarSide and ScaledCells up to it; any other view uses
  // ViewCells.
  if (grid.View.IsWholePlot() && grid.Side() > walk::FarSide) {
    const walk::FarCells cells{grid.Side(), grid.Cells(), scale};
    passes =
        ColorSweep(state, cells, sums.Sums(), table, generator, progress, passDone, largest, avx2);
  } else if (grid.View.IsWholePlot()) {
    const walk::ScaledCells cells{grid.Side(), grid.Cells(), scale};
    passes =
        ColorSweep(state, cells, sums.Sums(), table, generator, progress, passDone, largest, avx2);
  } else {
    const walk::ViewCells cells = walk::ViewCellsOf(grid.Side(), grid.Cells(), grid.View);
    passes =
        ColorSweep(state, cells, sums.Sums(), table, generator, progress, passDone, largest, avx2);
  }
  // MaxHits only ever rises.
  grid.MaxHits = std::max(grid.MaxHits, static_cast<double>(largest));
  return passes;
}

}  // namespace

std::int32_t RunSweep(PlaneState& state, CountGrid& grid, ColorSums& sums, const ColorWalk& color,
                      RandomGenerator& generator, const ProgressSink& progress,
                      const PassSink& passDone) {
  // Passes true for the AVX2 build.
  return GridColorSweep(state, grid, sums, color, generator, progress, passDone, true);
}

std::int32_t RunBaselineSweep(PlaneState& state, CountGrid& grid, ColorSums& sums,
                              const ColorWalk& color, RandomGenerator& generator) {
  // The baseline build, without progress or pass reports.
  return GridColorSweep(state, grid, sums, color, generator, {}, {}, false);
}

}  // namespace chaosplane
