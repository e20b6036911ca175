// SPDX-License-Identifier: MIT
#include "core/internal/color_split.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <system_error>
#include <thread>
#include <vector>

#include "core/huge_pages.h"
#include "core/internal/choice_walk.h"
#include "core/internal/color_walk.h"
#include "core/internal/counting_walk.h"
#include "core/trunc_to_int.h"

namespace chaosplane::split {
namespace {

// A colour walker: position, last choice, coordinate and the rule's memory.
struct ColorWalker {
  walk::Walker walker;
  double c;
  std::int32_t lastChoice;
  std::int32_t choiceBefore;
};

bool SameBits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// A thread's private grid: counts and sums, zeroed.
struct PrivateGrid {
  std::unique_ptr<CountGrid> counts;
  std::unique_ptr<ColorSums> sums;
};

// What every share works with.
struct ColorJob {
  walk::VertexPairs vertices;
  std::int32_t vertexCount;
  const walk::ChoiceTables* tables;  // null without a rule or weights
  walk::ColorTable color;
};

// Walks the pieces from walker, counting in cells and sums.
template <typename Cells>
void WalkColorPieces(const Cells& cells, std::uint64_t* sums, RandomGenerator generator,
                     const ColorJob& job, std::span<const walk::Piece> pieces,
                     ColorWalker& walker) {
  for (const walk::Piece& piece : pieces) {
    walk::MoveColorPass(cells, sums, generator, job.vertices, job.vertexCount, job.tables,
                        job.color, piece.multiplier, piece.steps, walker.walker, walker.c,
                        walker.lastChoice, walker.choiceBefore);
  }
}

// The choice for a draw, moving the walker's memory on.
std::uint32_t ChooseFor(const ColorJob& job, FastRemainder remainder, ColorWalker& walker,
                        std::uint32_t draw) {
  if (job.tables == nullptr) {
    return remainder.Of(draw);
  }
  walk::WeightedChooser chooser{*job.tables, walker.lastChoice, walker.choiceBefore};
  const auto chosen = static_cast<std::uint32_t>(chooser.Choose(draw));
  walker.lastChoice = chooser.lastChoice;
  walker.choiceBefore = chooser.choiceBefore;
  return chosen;
}

void StepColorWalker(const ColorJob& job, std::uint32_t chosen, double m, ColorWalker& walker) {
  const walk::VertexPair& vertex = job.vertices[chosen];
  walker.walker.x = (vertex.x - walker.walker.x) * m + walker.walker.x;
  walker.walker.y = (vertex.y - walker.walker.y) * m + walker.walker.y;
  walker.c = (job.color.positions[chosen] - walker.c) * job.color.speed + walker.c;
  walker.walker.chosen = chosen;
}

enum class Mending { Met, WalkedThrough, GaveUp };

// Walks the share's true and guessed walkers side by side with its draws,
// adding each true landing and its colour to the private grid and taking
// each guessed one back, until they agree in x, y, c and the rule's memory
// to the bit, or for limit steps; walked counts the steps walked.
template <typename Cells>
Mending MendSideBySide(const Cells& cells, std::uint64_t* sums, RandomGenerator generator,
                       const ColorJob& job, std::span<const walk::Piece> pieces, std::int64_t limit,
                       ColorWalker& truth, ColorWalker& guess, std::int64_t& walked) {
  const FastRemainder remainder(static_cast<std::uint32_t>(job.vertexCount));
  std::int32_t sinkCount = 0;
  walk::WideEntry sinkSums{};
  const walk::ColorTarget sink{&sinkCount, sinkSums.data()};
  walked = 0;
  for (const walk::Piece& piece : pieces) {
    for (std::int32_t i = 0; i < piece.steps; ++i) {
      if (walked == limit) {
        return Mending::GaveUp;
      }
      const auto draw = static_cast<std::uint32_t>(generator.Next());
      StepColorWalker(job, ChooseFor(job, remainder, truth, draw), piece.multiplier, truth);
      StepColorWalker(job, ChooseFor(job, remainder, guess, draw), piece.multiplier, guess);
      ++walked;
      if (SameBits(truth.walker.x, guess.walker.x) && SameBits(truth.walker.y, guess.walker.y) &&
          SameBits(truth.c, guess.c) &&
          (job.tables == nullptr ||
           (truth.lastChoice == guess.lastChoice && truth.choiceBefore == guess.choiceBefore))) {
        return Mending::Met;
      }
      const auto add = walk::ColorTargetOf(cells, sums, truth.walker.x, truth.walker.y, sink);
      walk::CountColored<walk::Private<Cells>>(add, job.color.entries[walk::EntryOf(truth.c)],
                                               truth.walker.largest);
      const auto back = walk::ColorTargetOf(cells, sums, guess.walker.x, guess.walker.y, sink);
      walk::CountColored<walk::TakeBack<Cells>>(back, job.color.entries[walk::EntryOf(guess.c)],
                                                guess.walker.largest);
    }
  }
  return Mending::WalkedThrough;
}

// The pieces from step skip on, with the generator moved on to it.
std::vector<walk::Piece> PiecesFrom(std::span<const walk::Piece> pieces, std::int64_t skip) {
  std::vector<walk::Piece> rest;
  for (const walk::Piece& piece : pieces) {
    const std::int64_t left = std::min<std::int64_t>(skip, piece.steps);
    skip -= left;
    if (piece.steps > left) {
      rest.push_back({piece.multiplier, piece.steps - static_cast<std::int32_t>(left)});
    }
  }
  return rest;
}

// Whether every vertex lies in the plane, so that a pass at a multiplier in
// [0, 1] cannot leave it: such a pass's steps cost less (see CostsOf), and
// the shares are cut at equal cost so that the threads end together.
bool VerticesInPlane(const walk::VertexPairs& vertices, std::int32_t vertexCount) {
  return std::all_of(vertices.begin(), vertices.begin() + vertexCount,
                     [](const walk::VertexPair& v) {
                       return v.x >= 0.0 && v.x <= 499.0 && v.y >= 0.0 && v.y <= 499.0;
                     });
}

// One share of the job.
struct Share {
  std::vector<walk::Piece> pieces;
  RandomGenerator generator;  // at the share's first draw
  std::int64_t steps = 0;
  ColorWalker end{};  // where its walk ended, true once mended
};

// Mends share k, walked as a guess from start into grid, from truth, the
// true end of the share before it; leaves its true end in share.end.
template <typename Cells>
void MendShare(const Cells& cells, std::uint64_t* sums, const ColorJob& job, Share& share,
               const ColorWalker& start, const ColorWalker& truthStart,
               const ParallelLimits& limits, ParallelStats& stats) {
  ColorWalker truth = truthStart;
  ColorWalker guess = start;
  std::int64_t walked = 0;
  const Mending outcome = MendSideBySide(cells, sums, share.generator, job, share.pieces,
                                         limits.lockstepLimit, truth, guess, walked);
  stats.rewalkedSteps += walked;
  if (outcome == Mending::Met) {
    return;  // the guessed walk was the true one from there
  }
  if (outcome == Mending::GaveUp) {
    const std::vector<walk::Piece> rest = PiecesFrom(share.pieces, walked);
    RandomGenerator generator = share.generator;
    generator.Discard(static_cast<std::uint64_t>(walked));
    WalkColorPieces(walk::TakeBack<Cells>{cells}, sums, generator, job, rest, guess);
    WalkColorPieces(walk::Private<Cells>{cells}, sums, generator, job, rest, truth);
    stats.rewalkedSteps += 2 * (share.steps - walked);
    ++stats.redoneShares;
  }
  share.end = truth;
}

// Adds a private grid's counts and sums into the target's cells begin ..
// end (no count can reach the limit: the job checked) and returns the
// largest count it left.
std::int32_t AddPrivate(CountGrid& grid, ColorSums& sums, const PrivateGrid& mine,
                        std::size_t begin, std::size_t end) {
  std::int32_t largest = 0;
  const std::int32_t* counts = mine.counts->Cells();
  const std::uint64_t* colors = mine.sums->Sums();
  for (std::size_t cell = begin; cell < end; ++cell) {
    if (counts[cell] > 0) {
      grid.Cells()[cell] += counts[cell];
      largest = std::max(largest, grid.Cells()[cell]);
      for (std::size_t ch = 0; ch < 3; ++ch) {
        sums.Sums()[cell * 3 + ch] += colors[cell * 3 + ch];
      }
    }
  }
  return largest;
}

// Runs work(k) for k = 1 .. count - 1 on threads of their own, and those
// that cannot be started and work(0) here.
template <typename Work>
void OnThreads(std::int32_t count, const Work& work) {
  std::vector<std::jthread> helpers;
  std::int32_t started = 1;
  try {
    for (; started < count; ++started) {
      helpers.emplace_back([&work, started] { work(started); });
    }
  } catch (const std::bad_alloc&) {
  } catch (const std::system_error&) {
  }
  work(0);
  for (std::int32_t k = started; k < count; ++k) {
    work(k);
  }
}

template <typename Cells, typename MakeCells>
std::int32_t WalkSplit(const ColorJob& job, std::vector<Share>& shares,
                       std::span<PrivateGrid> grids, CountGrid& grid, ColorSums& sums,
                       const MakeCells& makeCells, const ColorWalker& start,
                       const ParallelLimits& limits, ParallelStats& stats) {
  const auto count = static_cast<std::int32_t>(shares.size());
  std::int32_t firstLargest = 0;
  OnThreads(count, [&](std::int32_t k) {
    Share& share = shares[static_cast<std::size_t>(k)];
    share.end = start;
    share.end.walker.largest = 0;
    if (k == 0) {
      WalkColorPieces(makeCells(grid.Cells()), sums.Sums(), share.generator, job, share.pieces,
                      share.end);
      firstLargest = share.end.walker.largest;
    } else {
      PrivateGrid& mine = grids[static_cast<std::size_t>(k - 1)];
      ClaimPages(mine.counts->Cells(), mine.counts->CellCount());
      const Cells cells = makeCells(mine.counts->Cells());
      WalkColorPieces(walk::Private<Cells>{cells}, mine.sums->Sums(), share.generator, job,
                      share.pieces, share.end);
    }
  });
  for (std::size_t k = 1; k < shares.size(); ++k) {
    PrivateGrid& mine = grids[k - 1];
    MendShare(makeCells(mine.counts->Cells()), mine.sums->Sums(), job, shares[k], start,
              shares[k - 1].end, limits, stats);
    ++stats.guessedShares;
  }
  std::vector<std::int32_t> largest(static_cast<std::size_t>(count), 0);
  largest[0] = firstLargest;
  const std::size_t cells = grid.CellCount();
  OnThreads(count, [&](std::int32_t slice) {
    const std::size_t begin = cells * static_cast<std::size_t>(slice) / shares.size();
    const std::size_t end = cells * static_cast<std::size_t>(slice + 1) / shares.size();
    for (const PrivateGrid& mine : grids) {
      auto& most = largest[static_cast<std::size_t>(slice)];
      most = std::max(most, AddPrivate(grid, sums, mine, begin, end));
    }
  });
  return *std::max_element(largest.begin(), largest.end());
}

}  // namespace

bool SplitColorJob(PlaneState& state, CountGrid& grid, ColorSums& sums, const ColorWalk& color,
                   RandomGenerator& generator, const SweepPlan& plan, std::int32_t threads,
                   const ParallelLimits& limits, ParallelStats& stats) {
  const std::int32_t vertexCount = std::clamp(state.VertexCount, 0, MaxVertices);
  const auto unit = [](double value) { return value >= 0.0 && value <= 1.0; };
  // Inputs the serial walk refuses are left to it.
  if (!plan.complete || vertexCount == 0 || sums.Side() != grid.Side() || !unit(color.Speed) ||
      !unit(state.ColorCoordinate) ||
      !std::all_of(color.Positions.begin(), color.Positions.end(), unit)) {
    return false;
  }
  std::optional<walk::ChoiceTables> tables;
  if (HasChoiceRule(state)) {
    if (RuleForbidsEveryVertex(state)) {
      return false;
    }
    tables.emplace(state);
  }
  // Private counts add without saturation: no cell may reach the limit.
  const std::int32_t* cells = grid.Cells();
  const std::int32_t most = *std::max_element(cells, cells + grid.CellCount());
  if (plan.movingSteps >= std::int64_t{CounterLimit} - most) {
    return false;
  }
  const auto cellBytes = static_cast<std::int64_t>(grid.CellCount()) *
                         static_cast<std::int64_t>(CountBytesPerCell + ColorBytesPerCell);
  const std::int64_t fitting = limits.privateBytes / std::max<std::int64_t>(cellBytes, 1);
  const auto count = static_cast<std::int32_t>(std::min<std::int64_t>(
      {threads, fitting + 1, plan.movingSteps / std::max(limits.smallestShare, 1)}));
  if (count <= 1) {
    return false;
  }
  std::vector<PrivateGrid> grids;
  try {
    for (std::int32_t k = 1; k < count; ++k) {
      grids.push_back(
          {MakeCountGridOnHugePages(grid.Side()), std::make_unique<ColorSums>(grid.Side())});
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  const ColorJob job{walk::LoadVertices(state), vertexCount, tables ? &*tables : nullptr,
                     walk::ColorTableOf(color)};
  const std::vector<std::int64_t> cuts =
      CutByCost(plan, CostsOf(plan, VerticesInPlane(job.vertices, vertexCount)), 0,
                plan.movingSteps, count, plan.movingSteps);
  std::vector<Share> shares(static_cast<std::size_t>(count));
  for (std::int32_t k = 0; k < count; ++k) {
    const std::int64_t first = cuts[static_cast<std::size_t>(k)];
    const std::int64_t last = cuts[static_cast<std::size_t>(k) + 1];
    Share& share = shares[static_cast<std::size_t>(k)];
    share.pieces = PiecesOf(plan, first, last);
    share.generator = generator;
    share.generator.Discard(static_cast<std::uint64_t>(first));
    share.steps = last - first;
  }
  const auto modulo = [vertexCount](std::int32_t choice) {
    return choice >= 0 ? choice % vertexCount : choice;
  };
  const ColorWalker start{
      {state.WalkerX, state.WalkerY, static_cast<std::uint32_t>(state.ChosenVertex), 0},
      state.ColorCoordinate,
      modulo(state.LastChoice),
      modulo(state.ChoiceBefore)};
  const double scale = static_cast<double>(grid.Side()) / static_cast<double>(PlaneSize);
  const std::span<PrivateGrid> mine(grids);
  std::int32_t largest = 0;
  if (!grid.View.IsWholePlot()) {
    const PlotView view = grid.View;
    const std::int32_t side = grid.Side();
    largest = WalkSplit<walk::ViewCells>(
        job, shares, mine, grid, sums,
        [side, view](std::int32_t* at) { return walk::ViewCellsOf(side, at, view); }, start, limits,
        stats);
  } else if (grid.Side() > walk::FarSide) {
    const std::int32_t side = grid.Side();
    largest = WalkSplit<walk::FarCells>(
        job, shares, mine, grid, sums,
        [side, scale](std::int32_t* at) {
          return walk::FarCells{side, at, scale};
        },
        start, limits, stats);
  } else {
    const std::int32_t side = grid.Side();
    largest = WalkSplit<walk::ScaledCells>(
        job, shares, mine, grid, sums,
        [side, scale](std::int32_t* at) {
          return walk::ScaledCells{side, at, scale};
        },
        start, limits, stats);
  }
  const ColorWalker& end = shares.back().end;
  state.Iterations = plan.iterations;
  state.TravelMultiplier = plan.multiplierAfter;
  state.WalkerX = end.walker.x;
  state.WalkerY = end.walker.y;
  state.ChosenVertex = static_cast<std::int32_t>(end.walker.chosen);
  state.CellX = TruncToInt(end.walker.x);
  state.CellY = TruncToInt(end.walker.y);
  state.ColorCoordinate = end.c;
  generator.Discard(static_cast<std::uint64_t>(plan.movingSteps));
  if (tables) {
    state.LastChoice = end.lastChoice;
    state.ChoiceBefore = end.choiceBefore;
  } else {
    walk::RememberPlainChoices(generator, vertexCount, plan.movingSteps, end.walker.chosen,
                               state.LastChoice, state.ChoiceBefore);
  }
  grid.MaxHits = std::max(grid.MaxHits, static_cast<double>(largest));
  stats.movingSteps += plan.movingSteps;
  return true;
}

}  // namespace chaosplane::split
