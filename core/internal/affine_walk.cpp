// SPDX-License-Identifier: MIT
#include "core/internal/affine_walk.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/trunc_to_int.h"

namespace chaosplane::walk {
namespace {

// Whether a choice among the first n weights is anything but r mod n, as
// HasChoiceRule tells it for vertices.
bool ChoosesByRule(const PlaneState& state, std::int32_t n) {
  return state.Rule.OffsetCount > 0 || std::any_of(state.Weights.begin(), state.Weights.begin() + n,
                                                   [](std::int32_t weight) { return weight != 1; });
}

// Where a landing counts, through the vector form where there is one.
template <typename Cells>
std::int32_t* TargetOfLanding(const Cells& grid, double x, double y, std::int32_t* sink) {
#if defined(__SSE2__) && defined(__x86_64__)
  return PackedMapTargetOf(grid, x, y, sink);
#else
  return MapTargetOf(grid, x, y, sink);
#endif
}

// The moving steps of one piece with one chooser, whose memory it moves on.
// kWhole is the multiplier 1, by which (t - x) * m is t - x to the bit, so
// that the walker's chain of dependent operations is one multiply shorter.
// Returns the chooser moved on: a copy of its own, which no count can
// alias, so that its memory stays in registers.
template <bool kWhole, typename Cells, typename Chooser>
Chooser MoveMapsAt(const Cells& grid, RandomGenerator& generator, const MapTable& maps,
                   Chooser chooser, double givenMultiplier, std::int32_t steps, Walker& walker) {
  if (steps <= 0) {
    return chooser;
  }
  const double multiplier = kWhole ? 1.0 : givenMultiplier;
  const Cells cells = grid;
  std::int32_t sink = kSinkStartFor<Cells>;
  double x = walker.x;
  double y = walker.y;
  std::int32_t largest = walker.largest;
  RandomGenerator local = generator;
  // The choices do not depend on the walker, so each is drawn kAhead steps
  // before its move, in the order of the steps: its map's numbers are then
  // loaded long before the walker needs them.
  constexpr std::int32_t kAhead = 32;
  std::array<const MapColumns*, kAhead> ahead{};
  const auto draw = [&]() __attribute__((always_inline)) {
    return &maps[static_cast<std::size_t>(
        chooser.Choose(static_cast<std::uint32_t>(local.Next())))];
  };
  const std::int32_t primed = std::min(steps, kAhead);
  for (std::int32_t i = 0; i < primed; ++i) {
    ahead[static_cast<std::size_t>(i)] = draw();
  }
  const auto move = [&](std::int32_t i, bool refill) __attribute__((always_inline)) {
    const auto slot = static_cast<std::size_t>(i & (kAhead - 1));
    const MapColumns& map = *ahead[slot];
    if (refill) {
      ahead[slot] = draw();
    }
    MapStep(map, multiplier, x, y);
  };
  // Each landing is counted one step late, after the next move: the move's
  // operations then come first in program order, and the processor, which
  // serves the oldest operations first, does not hold the walker's chain
  // back for the cell of the landing it has just made.
  // Each landing's cell is fetched at once and counted kAhead steps later,
  // so that the count finds it in the nearest cache.
  std::array<std::int32_t*, kAhead> pending{};
  pending.fill(&sink);
  const auto land = [&](std::int32_t i, double landedX, double landedY)
      __attribute__((always_inline)) {
    const auto slot = static_cast<std::size_t>(i & (kAhead - 1));
    std::int32_t* const target = TargetOfLanding(cells, landedX, landedY, &sink);
    __builtin_prefetch(target);
    CountAt<Cells>(pending[slot], largest);
    pending[slot] = target;
  };
  const auto stepAndCount = [&](std::int32_t i, bool refill) __attribute__((always_inline)) {
    double landedX = x;
    double landedY = y;
    move(i, refill);
#if defined(__SSE2__)
    // Ties the cell's arithmetic to the end of the move.
    asm("" : "+x"(landedX), "+x"(landedY) : "x"(x), "x"(y));
#endif
    land(i, landedX, landedY);
  };
  // Steps below refilled draw the choice of step i + kAhead.
  const std::int32_t refilled = steps - kAhead;
  move(0, refilled > 0);
  std::int32_t i = 1;
  for (; i < refilled; ++i) {
    stepAndCount(i, true);
  }
  for (; i < steps; ++i) {
    stepAndCount(i, false);
  }
  land(i, x, y);
  for (std::int32_t* const target : pending) {
    CountAt<Cells>(target, largest);
  }
  generator = local;
  walker.x = x;
  walker.y = y;
  walker.largest = largest;
  return chooser;
}

template <typename Cells, typename Chooser>
Chooser MoveMaps(const Cells& grid, RandomGenerator& generator, const MapTable& maps,
                 const Chooser& chooser, double multiplier, std::int32_t steps, Walker& walker) {
  if (multiplier == 1.0) {
    return MoveMapsAt<true>(grid, generator, maps, chooser, multiplier, steps, walker);
  }
  return MoveMapsAt<false>(grid, generator, maps, chooser, multiplier, steps, walker);
}

template <typename Cells, typename Chooser>
void MovePiece(const Cells& grid, RandomGenerator& generator, const MapTable& maps, Chooser chooser,
               const Piece& piece, Walker& walker, std::int32_t& lastChoice,
               std::int32_t& choiceBefore) {
  const Chooser moved =
      MoveMaps(grid, generator, maps, chooser, piece.multiplier, piece.steps, walker);
  lastChoice = LastChoiceOf(moved);
  choiceBefore = moved.choiceBefore;
  walker.chosen = static_cast<std::uint32_t>(lastChoice);
}

}  // namespace

MapChoice::MapChoice(const PlaneState& state) : n(std::clamp(state.Affine.Count, 0, MaxMaps)) {
  if (!MapWeightsUsable(state)) {
    throw std::invalid_argument("the maps' weights must be 0 to 1000000, at least one above 0");
  }
  if (n == 0 || !ChoosesByRule(state, n)) {
    return;
  }
  if (ForbidsEveryVertex(state.Rule, n)) {
    throw std::invalid_argument("the choice rule forbids every map");
  }
  tables.emplace(state.Rule, state.Weights, n);
  for (const AllowedSet& set : tables->sets) {
    if (set.count == 0 || set.runningSum[set.count - 1] == 0) {
      throw std::invalid_argument("the choice rule leaves a step only maps of weight 0");
    }
  }
  if (tables->unitWeights) {
    unit = std::make_unique<UnitChoice>(*tables);
  }
}

template <typename Cells>
void WalkMapPieces(const Cells& grid, RandomGenerator& generator, const MapTable& maps,
                   const MapChoice& choice, std::span<const Piece> pieces, Walker& walker,
                   std::int32_t& lastChoice, std::int32_t& choiceBefore) {
  if (choice.n <= 0) {
    return;
  }
  if (!choice.tables) {
    PlainMapChooser chooser{FastRemainder(static_cast<std::uint32_t>(choice.n)), walker.chosen};
    std::int64_t moving = 0;
    for (const Piece& piece : pieces) {
      chooser = MoveMaps(grid, generator, maps, chooser, piece.multiplier, piece.steps, walker);
      moving += std::max(piece.steps, 0);
    }
    walker.chosen = chooser.chosen;
    RememberPlainChoices(generator, choice.n, moving, walker.chosen, lastChoice, choiceBefore);
    return;
  }
  // A memory from a walk among more choices names its choice mod n.
  if (lastChoice >= 0) {
    lastChoice %= choice.n;
  }
  if (choiceBefore >= 0) {
    choiceBefore %= choice.n;
  }
  const ChoiceTables& tables = *choice.tables;
  for (const Piece& piece : pieces) {
    if (piece.steps <= 0) {
      continue;
    }
    if (choice.unit && !choice.unit->afterRepeat && lastChoice >= 0) {
      MovePiece(grid, generator, maps, RuledUnitChooser(*choice.unit, lastChoice, choiceBefore),
                piece, walker, lastChoice, choiceBefore);
    } else if (choice.unit) {
      MovePiece(grid, generator, maps, UnitChooser(*choice.unit, lastChoice, choiceBefore), piece,
                walker, lastChoice, choiceBefore);
    } else if (!tables.ruled) {
      MovePiece(grid, generator, maps,
                FixedWeightedChooser{tables.sets.back(), lastChoice, choiceBefore}, piece, walker,
                lastChoice, choiceBefore);
    } else {
      MovePiece(grid, generator, maps, WeightedChooser{tables, lastChoice, choiceBefore}, piece,
                walker, lastChoice, choiceBefore);
    }
  }
}

template void WalkMapPieces(const MapCells&, RandomGenerator&, const MapTable&, const MapChoice&,
                            std::span<const Piece>, Walker&, std::int32_t&, std::int32_t&);
template void WalkMapPieces(const Private<MapCells>&, RandomGenerator&, const MapTable&,
                            const MapChoice&, std::span<const Piece>, Walker&, std::int32_t&,
                            std::int32_t&);
template void WalkMapPieces(const TakeBack<MapCells>&, RandomGenerator&, const MapTable&,
                            const MapChoice&, std::span<const Piece>, Walker&, std::int32_t&,
                            std::int32_t&);

}  // namespace chaosplane::walk

namespace chaosplane {

std::int32_t SweepMaps(PlaneState& state, std::int32_t side, std::int32_t* cells,
                       RandomGenerator& generator, const ProgressSink& progress,
                       const PassSink& passDone, std::int32_t& largestCount) {
  const MapWindow& window = state.Affine.Window;
  if (!std::isfinite(window.X0) || !std::isfinite(window.Y0) || !std::isfinite(window.Side) ||
      !(window.Side > 0.0)) {
    throw std::invalid_argument("the window must be finite numbers with a side above 0");
  }
  const walk::MapChoice choice(state);
  const walk::MapTable maps = walk::LoadMaps(state.Affine);
  const walk::MapCells grid = walk::MapCellsOf(side, cells, window);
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
        if (moving > 0) {
          const walk::Piece piece{multiplier, moving};
          walk::WalkMapPieces(grid, generator, maps, choice, std::span(&piece, 1), walker,
                              lastChoice, choiceBefore);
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
    // The walker's cell in the plane's own grid, wherever it lies.
    const walk::MapCellPosition cell =
        walk::MapCellOf(walk::MapCellsOf(PlaneSize, nullptr, window), walker.x, walker.y);
    state.CellX = TruncToInt(cell.u);
    state.CellY = TruncToInt(cell.v);
    state.LastChoice = lastChoice;
    state.ChoiceBefore = choiceBefore;
    largestCount = walker.largest;
  }
  return passes;
}

}  // namespace chaosplane
