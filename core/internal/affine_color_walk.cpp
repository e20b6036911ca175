// SPDX-License-Identifier: MIT
#include "core/internal/affine_color_walk.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

#include "core/color_walk.h"
#include "core/internal/choice_walk.h"
#include "core/internal/counting_walk.h"
#include "core/trunc_to_int.h"

namespace chaosplane::walk {
namespace {

// Where a landing at (x, y) counts with its colour: its cell's count and
// sums, or the sinks outside the window (NaN included). The cell test and
// conversion are the maps walk's.
template <typename Cells>
ColorTarget MapColorTargetOf(const Cells& grid, std::uint64_t* sums, double x, double y,
                             const ColorTarget& sink) {
  const MapCellPosition cell = MapCellOf(grid, x, y);
  // Each of the four comparisons is evaluated, with & rather than &&, and a NaN fails every one,
  // so a landing at NaN goes to the sink. A cell counts only when cell.u and cell.v both lie in
  // [0, grid.n).
  if (!((cell.u >= 0.0) & (cell.u < grid.n) & (cell.v >= 0.0) & (cell.v < grid.n))) {
    return sink;
  }
  // The index is row-major: the truncated u times grid.side plus the truncated v. For example,
  // with side 512 and a cell at (3.7, 10.2), the index is 3 * 512 + 10 = 1546, and with three
  // channels its sums start at 4638.
  const std::size_t index = static_cast<std::size_t>(static_cast<std::uint32_t>(cell.u)) *
                                static_cast<std::size_t>(grid.side) +
                            static_cast<std::size_t>(static_cast<std::uint32_t>(cell.v));
  return {grid.cells + index, sums + index * ColorSums::Channels};
}

// The moving steps of one piece with one chooser, whose memory it moves on:
// the map's step, then c = (p_k - c) * S + c, then the landing counted.
template <typename Cells, typename Chooser>
void MoveColorMaps(const Cells& grid, std::uint64_t* sums, RandomGenerator& generator,
                   const MapTable& maps, const ColorTable& color, Chooser& chooser,
                   double multiplier, std::int32_t steps, ColorMapWalker& walker) {
  // Landings outside the window count into this local sink and its sums, which are dropped when
  // the function returns.
  std::int32_t sinkCount = kSinkStartFor<Cells>;
  std::array<std::uint64_t, ColorSums::Channels> sinkSums{};
  const ColorTarget sink{&sinkCount, sinkSums.data()};
  // The generator is copied and written back only at the end, so it advances by exactly one draw
  // per moving step, and by none when steps is 0 or below.
  RandomGenerator local = generator;
  double x = walker.at.x;
  double y = walker.at.y;
  double c = walker.c;
  std::int32_t largest = walker.at.largest;
  for (std::int32_t i = 0; i < steps; ++i) {
    // Each step takes one draw, truncated to 32 bits, which is the same draw the maps walk makes,
    // so the choices match it.
    const auto chosen =
        static_cast<std::size_t>(chooser.Choose(static_cast<std::uint32_t>(local.Next())));
    MapStep(maps[chosen], multiplier, x, y);
    // The colour moves after x and y, a fraction speed of the way toward the chosen map's
    // position. For example, with c = 0.2, a position of 0.8 and a speed of 0.5, c becomes 0.5.
    c = (color.positions[chosen] - c) * color.speed + c;
    // The palette entry comes from c as just moved, and largest keeps the highest count seen.
    CountColored<Cells>(MapColorTargetOf(grid, sums, x, y, sink), color.entries[EntryOf(c)],
                        largest);
  }
  generator = local;
  walker.at.x = x;
  walker.at.y = y;
  walker.at.largest = largest;
  walker.c = c;
}

}  // namespace

ColorMapWalker ColorMapWalkerOf(const PlaneState& state) {
  return {{state.WalkerX, state.WalkerY, static_cast<std::uint32_t>(state.ChosenVertex), 0},
          state.ColorCoordinate,
          state.LastChoice,
          state.ChoiceBefore};
}

void LeaveColorMapWalker(const ColorMapWalker& walker, PlaneState& state) {
  state.WalkerX = walker.at.x;
  state.WalkerY = walker.at.y;
  state.ChosenVertex = static_cast<std::int32_t>(walker.at.chosen);
  // The cell is converted through the window only, with no cells behind it, so a walker outside
  // the window still gets its cell numbers.
  const MapCellPosition cell =
      MapCellOf(MapCellsOf(PlaneSize, nullptr, state.Affine.Window), walker.at.x, walker.at.y);
  state.CellX = TruncToInt(cell.u);
  state.CellY = TruncToInt(cell.v);
  state.LastChoice = walker.lastChoice;
  state.ChoiceBefore = walker.choiceBefore;
  state.ColorCoordinate = walker.c;
}

template <typename Cells>
void WalkColorMapPieces(const Cells& grid, std::uint64_t* sums, RandomGenerator& generator,
                        const MapTable& maps, const MapChoice& choice, const ColorTable& color,
                        std::span<const Piece> pieces, ColorMapWalker& walker) {
  // With no maps, nothing moves, and neither the generator nor the memory changes.
  if (choice.n <= 0) {
    return;
  }
  if (!choice.tables) {
    // The plain chooser keeps no memory while it walks. RememberPlainChoices rebuilds it
    // afterwards from the count of moving steps, and that count ignores pieces of 0 or fewer
    // steps, just as MoveColorMaps does.
    PlainMapChooser chooser{FastRemainder(static_cast<std::uint32_t>(choice.n)), walker.at.chosen};
    std::int64_t moving = 0;
    for (const Piece& piece : pieces) {
      MoveColorMaps(grid, sums, generator, maps, color, chooser, piece.multiplier, piece.steps,
                    walker);
      moving += std::max(piece.steps, 0);
    }
    walker.at.chosen = chooser.chosen;
    RememberPlainChoices(generator, choice.n, moving, walker.at.chosen, walker.lastChoice,
                         walker.choiceBefore);
    return;
  }
  // A memory from a walk among more choices names its choice mod n. The
  // choosers all choose as the weighted one does; weights without a rule
  // need not look at the memory to choose.
  if (walker.lastChoice >= 0) {
    walker.lastChoice %= choice.n;
  }
  if (walker.choiceBefore >= 0) {
    walker.choiceBefore %= choice.n;
  }
  // The chooser is taken by value, and its memory is copied back after each piece, so the next
  // piece's chooser starts from where this one left off.
  const auto walkPiece = [&](auto chooser, const Piece& piece) {
    MoveColorMaps(grid, sums, generator, maps, color, chooser, piece.multiplier, piece.steps,
                  walker);
    walker.lastChoice = chooser.lastChoice;
    walker.choiceBefore = chooser.choiceBefore;
    walker.at.chosen = static_cast<std::uint32_t>(chooser.lastChoice);
  };
  const ChoiceTables& tables = *choice.tables;
  for (const Piece& piece : pieces) {
    // A piece without moving steps leaves the memory and the chosen map as they are.
    if (piece.steps <= 0) {
      continue;
    }
    // Ruled tables need the memory at each step. Otherwise only the last allowed set's weights are
    // used.
    if (tables.ruled) {
      walkPiece(WeightedChooser{tables, walker.lastChoice, walker.choiceBefore}, piece);
    } else {
      walkPiece(FixedWeightedChooser{tables.sets.back(), walker.lastChoice, walker.choiceBefore},
                piece);
    }
  }
}

// These are the three cell forms that the sweeps and the split walk instantiate.
template void WalkColorMapPieces(const MapCells&, std::uint64_t*, RandomGenerator&, const MapTable&,
                                 const MapChoice&, const ColorTable&, std::span<const Piece>,
                                 ColorMapWalker&);
template void WalkColorMapPieces(const Private<MapCells>&, std::uint64_t*, RandomGenerator&,
                                 const MapTable&, const MapChoice&, const ColorTable&,
                                 std::span<const Piece>, ColorMapWalker&);
template void WalkColorMapPieces(const TakeBack<MapCells>&, std::uint64_t*, RandomGenerator&,
                                 const MapTable&, const MapChoice&, const ColorTable&,
                                 std::span<const Piece>, ColorMapWalker&);

}  // namespace chaosplane::walk

namespace chaosplane {

std::int32_t SweepColorMaps(PlaneState& state, CountGrid& grid, std::uint64_t* sums,
                            const walk::ColorTable& color, RandomGenerator& generator,
                            const ProgressSink& progress, const PassSink& passDone) {
  const MapWindow& window = state.Affine.Window;
  // The window is checked first, so a bad window throws before the state, the grid or the
  // generator changes.
  if (!std::isfinite(window.X0) || !std::isfinite(window.Y0) || !std::isfinite(window.Side) ||
      !(window.Side > 0.0)) {
    throw std::invalid_argument("the window must be finite numbers with a side above 0");
  }
  const walk::MapChoice choice(state);
  const walk::MapTable maps = walk::LoadMaps(state.Affine);
  const walk::MapCells cells = walk::MapCellsOf(grid.Side(), grid.Cells(), window);
  walk::ColorMapWalker walker = walk::ColorMapWalkerOf(state);
  bool moved = false;
  std::int32_t passes = 0;
  state.TravelMultiplier =
      ForEachPass(state.TravelFrom, state.TravelTo, state.TravelStep, [&](double multiplier) {
        state.TravelMultiplier = multiplier;
        // Iterations always advance by the full StepsPerPass, while only the steps that are not
        // idle move the walker.
        const std::int32_t moving = StepsPerPass - IdleSteps(state.Iterations);
        state.Iterations = IterationsAfter(state.Iterations, StepsPerPass);
        // A pass with no moving steps is still counted, passed to passDone and reported.
        if (moving > 0) {
          const walk::Piece piece{multiplier, moving};
          walk::WalkColorMapPieces(cells, sums, generator, maps, choice, color,
                                   std::span(&piece, 1), walker);
          moved = true;
        }
        ++passes;
        if (passDone) {
          passDone(passes, multiplier);
        }
        ReportProgress(progress, state.TravelFrom, state.TravelTo, multiplier);
        return true;
      });
  // The state's walker, its cell and its memory are written back only when some pass moved it.
  if (moved) {
    walk::LeaveColorMapWalker(walker, state);
  }
  // MaxHits is only ever raised by this, never lowered.
  grid.MaxHits = std::max(grid.MaxHits, static_cast<double>(walker.at.largest));
  return passes;
}

}  // namespace chaosplane
