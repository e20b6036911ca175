// SPDX-License-Identifier: MIT
#include "core/internal/affine_color_split.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

#include "core/internal/affine_color_walk.h"
#include "core/internal/round_walk.h"

namespace chaosplane::split {
namespace {

using walk::ColorMapWalker;

// What every share works with.
struct ColorMapJob {
  const walk::MapTable& maps;
  const walk::MapChoice& choice;
  const walk::ColorTable& color;
  std::int32_t side;
  MapWindow window;

  walk::MapCells CellsOf(std::int32_t* cells) const {
    return walk::MapCellsOf(side, cells, window);
  }
};

// A thread's private counts and sums, zeroed.
struct PrivateColorGrid {
  std::unique_ptr<CountGrid> counts;
  std::unique_ptr<ColorSums> sums;
};

bool SameWalker(const ColorMapWalker& a, const ColorMapWalker& b, bool remembers) {
  return SameBits(a.at.x, b.at.x) && SameBits(a.at.y, b.at.y) && SameBits(a.c, b.c) &&
         (!remembers || (a.lastChoice == b.lastChoice && a.choiceBefore == b.choiceBefore));
}

template <typename Cells>
void Walk(const Cells& cells, std::uint64_t* sums, const ColorMapJob& job,
          RandomGenerator& generator, std::span<const walk::Piece> pieces, ColorMapWalker& walker) {
  walk::WalkColorMapPieces(cells, sums, generator, job.maps, job.choice, job.color, pieces, walker);
}

// Walks truth and guess side by side with the same draws from generator over
// the pieces, adding each true landing and its colour to cells and sums and
// taking each guessed one back, until they agree in x, y, c and the rule's
// memory to the bit, or for limit steps. Returns whether they met; walked
// counts the steps walked.
bool MeetSideBySide(const walk::MapCells& cells, std::uint64_t* sums, const ColorMapJob& job,
                    RandomGenerator& generator, std::span<const walk::Piece> pieces,
                    std::int64_t limit, ColorMapWalker& truth, ColorMapWalker& guess,
                    std::int64_t& walked) {
  const walk::Private<walk::MapCells> adding{cells};
  const walk::TakeBack<walk::MapCells> takingBack{cells};
  const bool remembers = job.choice.tables.has_value();
  walked = 0;
  for (const walk::Piece& piece : pieces) {
    const walk::Piece one{piece.multiplier, 1};
    for (std::int32_t i = 0; i < piece.steps; ++i) {
      if (walked == limit) {
        return false;
      }
      RandomGenerator same = generator;
      Walk(adding, sums, job, generator, std::span(&one, 1), truth);
      Walk(takingBack, sums, job, same, std::span(&one, 1), guess);
      ++walked;
      if (SameWalker(truth, guess, remembers)) {
        return true;
      }
    }
  }
  return false;
}

// Whether a walker started a window's side away, with another colour, meets
// the true one within steps at the multiplier, with the sweep's first draws.
bool MeetsAt(const ColorMapJob& job, const ColorMapWalker& start, const RandomGenerator& generator,
             double multiplier, std::int32_t steps) {
  std::int32_t nowhere = 0;
  std::array<std::uint64_t, ColorSums::Channels> noSums{};
  const walk::MapCells none = walk::MapCellsOf(1, &nowhere, MapWindow{0.0, 0.0, 0.0});
  ColorMapWalker truth = start;
  // Without speed the colour never moves, and every walker keeps the start's.
  const double otherColor = job.color.speed > 0.0 ? (start.c < 0.5 ? 1.0 : 0.0) : start.c;
  ColorMapWalker guess{
      {start.at.x + job.window.Side, start.at.y - job.window.Side, 0, 0}, otherColor, 0, 0};
  RandomGenerator draws = generator;
  const walk::Piece piece{multiplier, steps};
  std::int64_t walked = 0;
  return MeetSideBySide(none, noSums.data(), job, draws, std::span(&piece, 1), steps, truth, guess,
                        walked);
}

// Adds the private counts and sums into the target's cells begin .. end (no
// count can reach the limit: the job checked) and returns the largest count
// it left.
std::int32_t AddPrivate(CountGrid& grid, ColorSums& sums, const PrivateColorGrid& mine,
                        std::size_t begin, std::size_t end) {
  std::int32_t largest = 0;
  const std::int32_t* counts = mine.counts->Cells();
  const std::uint64_t* colors = mine.sums->Sums();
  for (std::size_t cell = begin; cell < end; ++cell) {
    if (counts[cell] > 0) {
      grid.Cells()[cell] += counts[cell];
      largest = std::max(largest, grid.Cells()[cell]);
      for (std::size_t ch = 0; ch < ColorSums::Channels; ++ch) {
        sums.Sums()[cell * ColorSums::Channels + ch] += colors[cell * ColorSums::Channels + ch];
      }
    }
  }
  return largest;
}

// The private grids added in slice by slice on the threads.
std::int32_t AddOnThreads(CountGrid& grid, ColorSums& sums,
                          const std::vector<PrivateColorGrid>& grids, std::int32_t threads) {
  constexpr std::size_t kSlicesPerThread = 4;
  const std::size_t slices = static_cast<std::size_t>(threads) * kSlicesPerThread;
  const std::size_t cells = grid.CellCount();
  std::atomic<std::size_t> nextSlice{0};
  std::vector<std::int32_t> largest(static_cast<std::size_t>(threads));
  OnThreads(threads, [&](std::int32_t thread, std::int32_t) {
    std::int32_t& most = largest[static_cast<std::size_t>(thread)];
    for (std::size_t slice = nextSlice.fetch_add(1); slice < slices;
         slice = nextSlice.fetch_add(1)) {
      for (const PrivateColorGrid& mine : grids) {
        most = std::max(most, AddPrivate(grid, sums, mine, cells * slice / slices,
                                         cells * (slice + 1) / slices));
      }
    }
  });
  return *std::max_element(largest.begin(), largest.end());
}

bool InUnitRange(double value) { return value >= 0.0 && value <= 1.0; }

// Whether the serial sweep would take these inputs.
bool SerialTakes(const PlaneState& state, const CountGrid& grid, const ColorSums& sums,
                 const ColorWalk& color) {
  const MapWindow& window = state.Affine.Window;
  return sums.Side() == grid.Side() && InUnitRange(color.Speed) &&
         InUnitRange(state.ColorCoordinate) &&
         std::all_of(color.Positions.begin(), color.Positions.end(), InUnitRange) &&
         std::isfinite(window.X0) && std::isfinite(window.Y0) && std::isfinite(window.Side) &&
         window.Side > 0.0;
}

walk::ColorTable ColorTableOf(const ColorWalk& color) {
  walk::ColorTable table{color.Positions, color.Speed, {}};
  for (std::size_t i = 0; i < table.entries.size(); ++i) {
    for (std::size_t ch = 0; ch < ColorSums::Channels; ++ch) {
      table.entries[i][ch] = color.Palette[i][ch];
    }
  }
  return table;
}

// How many threads the job takes: one share each of at least the smallest
// share, and the private grids within the limit of bytes.
std::int32_t SharesFor(const CountGrid& grid, const SweepPlan& plan, std::int32_t threads,
                       const ParallelLimits& limits) {
  const auto cellBytes = static_cast<std::int64_t>(grid.CellCount()) *
                         static_cast<std::int64_t>(CountBytesPerCell + ColorBytesPerCell);
  const std::int64_t fitting = limits.privateBytes / std::max<std::int64_t>(cellBytes, 1);
  return static_cast<std::int32_t>(std::min<std::int64_t>(
      {threads, fitting + 1, plan.movingSteps / std::max(limits.smallestShare, 1)}));
}

}  // namespace

bool SplitColorMaps(PlaneState& state, CountGrid& grid, ColorSums& sums, const ColorWalk& color,
                    RandomGenerator& generator, const SweepPlan& plan, std::int32_t threads,
                    const ParallelLimits& limits, ParallelStats& stats) {
  if (!plan.complete || plan.passes.empty() || !SerialTakes(state, grid, sums, color)) {
    return false;
  }
  std::optional<walk::MapChoice> choice;
  try {
    choice.emplace(state);
  } catch (const std::invalid_argument&) {
    return false;  // the serial sweep refuses it
  }
  // Private counts add without saturation: no cell may reach the limit.
  const std::int32_t* cells = grid.Cells();
  const std::int32_t most = *std::max_element(cells, cells + grid.CellCount());
  const std::int32_t count = SharesFor(grid, plan, threads, limits);
  if (choice->n <= 0 || plan.movingSteps >= std::int64_t{CounterLimit} - most || count <= 1) {
    return false;
  }
  const walk::ColorTable table = ColorTableOf(color);
  const walk::MapTable maps = walk::LoadMaps(state.Affine);
  const ColorMapJob job{maps, *choice, table, grid.Side(), state.Affine.Window};
  const ColorMapWalker start = walk::ColorMapWalkerOf(state);
  const auto [lowest, highest] = std::minmax_element(
      plan.passes.begin(), plan.passes.end(),
      [](const PlannedPass& a, const PlannedPass& b) { return a.multiplier < b.multiplier; });
  if (limits.ruleTrialSteps > 0 &&
      (!MeetsAt(job, start, generator, lowest->multiplier, limits.ruleTrialSteps) ||
       !MeetsAt(job, start, generator, highest->multiplier, limits.ruleTrialSteps))) {
    return false;
  }
  std::vector<PrivateColorGrid> grids;
  try {
    for (std::int32_t k = 1; k < count; ++k) {
      grids.push_back({std::make_unique<CountGrid>(CountGrid::FineSide{grid.Side()}),
                       std::make_unique<ColorSums>(grid.Side())});
    }
  } catch (const std::bad_alloc&) {
    return false;
  }

  // Share k holds the moving steps bounds[k] .. bounds[k + 1] - 1; all are
  // made before the threads start, so that nothing allocates on them.
  std::vector<std::int64_t> bounds;
  std::vector<std::vector<walk::Piece>> pieces;
  std::vector<RandomGenerator> draws;
  for (std::int32_t k = 0; k <= count; ++k) {
    bounds.push_back(plan.movingSteps * k / count);
  }
  for (std::size_t k = 0; k < static_cast<std::size_t>(count); ++k) {
    pieces.push_back(PiecesOf(plan, bounds[k], bounds[k + 1]));
    draws.push_back(generator);
    draws.back().Discard(static_cast<std::uint64_t>(bounds[k]));
  }
  // Every share walks from the start: the first truly into the grid, the
  // others as a guess into their own.
  std::vector<ColorMapWalker> ends(static_cast<std::size_t>(count), start);
  const auto walkShare = [&](std::int32_t k) {
    const auto share = static_cast<std::size_t>(k);
    RandomGenerator shareDraws = draws[share];
    if (k == 0) {
      Walk(job.CellsOf(grid.Cells()), sums.Sums(), job, shareDraws, pieces[share], ends[share]);
      return;
    }
    const PrivateColorGrid& mine = grids[share - 1];
    Walk(walk::Private<walk::MapCells>{job.CellsOf(mine.counts->Cells())}, mine.sums->Sums(), job,
         shareDraws, pieces[share], ends[share]);
  };
  OnThreads(count, [&](std::int32_t thread, std::int32_t started) {
    walkShare(thread);
    // Thread 0 also walks the shares of the threads that did not start.
    for (std::int32_t k = thread == 0 ? started : count; k < count; ++k) {
      walkShare(k);
    }
  });
  std::int32_t largest = ends.front().at.largest;

  // Each guessed share mended from the true end of the one before.
  for (std::size_t k = 1; k < static_cast<std::size_t>(count); ++k) {
    const PrivateColorGrid& mine = grids[k - 1];
    const walk::MapCells mineCells = job.CellsOf(mine.counts->Cells());
    ColorMapWalker truth = ends[k - 1];
    ColorMapWalker guess = start;
    RandomGenerator shareDraws = draws[k];
    std::int64_t walked = 0;
    if (!MeetSideBySide(mineCells, mine.sums->Sums(), job, shareDraws, pieces[k],
                        limits.lockstepLimit, truth, guess, walked)) {
      // The rest of the guessed walk is taken back and the true one walked.
      const std::vector<walk::Piece> rest = PiecesOf(plan, bounds[k] + walked, bounds[k + 1]);
      RandomGenerator again = shareDraws;
      Walk(walk::TakeBack<walk::MapCells>{mineCells}, mine.sums->Sums(), job, again, rest, guess);
      Walk(walk::Private<walk::MapCells>{mineCells}, mine.sums->Sums(), job, shareDraws, rest,
           truth);
      ends[k] = truth;
      stats.redoneShares += 1;
      walked += 2 * (bounds[k + 1] - bounds[k] - walked);
    }
    stats.guessedShares += 1;
    stats.rewalkedSteps += walked;
  }
  largest = std::max(largest, AddOnThreads(grid, sums, grids, count));

  const ColorMapWalker& end = ends.back();
  state.Iterations = plan.iterations;
  state.TravelMultiplier = plan.multiplierAfter;
  walk::LeaveColorMapWalker(end, state);
  generator.Discard(static_cast<std::uint64_t>(plan.movingSteps));
  if (!choice->tables) {
    // The plain choice's memory read from the whole job's last draws, as
    // the serial sweep leaves it.
    state.LastChoice = start.lastChoice;
    state.ChoiceBefore = start.choiceBefore;
    walk::RememberPlainChoices(generator, choice->n, plan.movingSteps, end.at.chosen,
                               state.LastChoice, state.ChoiceBefore);
  }
  grid.MaxHits = std::max(grid.MaxHits, static_cast<double>(largest));
  stats.movingSteps += plan.movingSteps;
  return true;
}

}  // namespace chaosplane::split
