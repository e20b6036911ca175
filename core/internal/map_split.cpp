// SPDX-License-Identifier: MIT
#include "core/internal/map_split.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <vector>

#include "core/internal/affine_walk.h"
#include "core/internal/round_walk.h"
#include "core/trunc_to_int.h"

namespace chaosplane::split {
namespace {

// A walker with its memory of the last choices.
struct MapWalker {
  walk::Walker at;
  std::int32_t lastChoice;
  std::int32_t choiceBefore;

  // Walkers meet only when their positions match bit for bit, and their choice memory too when the
  // rule keeps one; chosen and largest are left out of the comparison.
  bool Meets(const MapWalker& other, bool remembers) const {
    return SameBits(at.x, other.at.x) && SameBits(at.y, other.at.y) &&
           (!remembers || (lastChoice == other.lastChoice && choiceBefore == other.choiceBefore));
  }
};

// Holds references, so the maps and choice must outlive every sweep built on them.
struct MapSweep {
  const walk::MapTable& maps;
  const walk::MapChoice& choice;
  walk::MapCells cells;
};

// Cells picks what each landing does: count into the target, add one in a private grid (Private),
// or take one back (TakeBack).
template <typename Cells>
void Walk(const Cells& cells, const MapSweep& sweep, RandomGenerator& generator,
          std::span<const walk::Piece> pieces, MapWalker& walker) {
  walk::WalkMapPieces(cells, generator, sweep.maps, sweep.choice, pieces, walker.at,
                      walker.lastChoice, walker.choiceBefore);
}

// Walks truth and guess side by side with the same draws from generator over
// the pieces, counting each true landing and taking each guessed one back in
// cells, until they meet or for limit steps. Returns the steps walked, and
// whether they met.
bool MeetSideBySide(const walk::MapCells& cells, const MapSweep& sweep, RandomGenerator& generator,
                    std::span<const walk::Piece> pieces, std::int64_t limit, MapWalker& truth,
                    MapWalker& guess, std::int64_t& walked) {
  // The same cells seen two ways: truth's landings add one and guess's landings take one back, so
  // the guess's earlier counts in that grid are undone step by step.
  const walk::Private<walk::MapCells> adding{cells};
  const walk::TakeBack<walk::MapCells> takingBack{cells};
  // Choice memory takes part in meeting only when the choice has tables.
  const bool remembers = sweep.choice.tables.has_value();
  walked = 0;
  for (const walk::Piece& piece : pieces) {
    // One-step pieces make the two walkers advance in lockstep, so they can be compared after
    // every step.
    const walk::Piece one{piece.multiplier, 1};
    for (std::int32_t i = 0; i < piece.steps; ++i) {
      // Tested before the step, so a limit of 0 returns false with walked 0, and reaching the
      // limit leaves walked equal to it.
      if (walked == limit) {
        return false;
      }
      // The guess walks on a copy, so both use the same draws while generator ends up advanced by
      // truth's walk alone.
      RandomGenerator same = generator;
      Walk(adding, sweep, generator, std::span(&one, 1), truth);
      Walk(takingBack, sweep, same, std::span(&one, 1), guess);
      ++walked;
      // Tested after the step, so walked already includes the step on which they met.
      if (truth.Meets(guess, remembers)) {
        return true;
      }
    }
  }
  return false;
}

// Whether a walker started a window's side away meets the true one within
// steps at the multiplier, with the sweep's first draws.
bool MeetsAt(const MapSweep& sweep, const MapWalker& start, const RandomGenerator& generator,
             double multiplier, std::int32_t steps, double side) {
  // The trial's counts go to a one-cell grid on a local over a window of side zero, and are thrown
  // away.
  std::int32_t nowhere = 0;
  const walk::MapCells none = walk::MapCellsOf(1, &nowhere, MapWindow{0.0, 0.0, 0.0});
  const MapSweep trial{sweep.maps, sweep.choice, none};
  MapWalker truth = start;
  // The guess starts offset by +side in x and -side in y, with zeroed choice memory: start (10,
  // 20) with side 100 gives (110, -80).
  MapWalker guess{{start.at.x + side, start.at.y - side, 0, 0}, 0, 0};
  // Copied so the caller's generator does not move.
  RandomGenerator draws = generator;
  const walk::Piece piece{multiplier, steps};
  std::int64_t walked = 0;
  // The step count doubles as the lockstep limit, so the trial lasts at most that many steps.
  return MeetSideBySide(none, trial, draws, std::span(&piece, 1), steps, truth, guess, walked);
}

// The private grids added into the target slice by slice on the threads.
std::int32_t MergeOnThreads(std::int32_t* target, std::size_t cellCount,
                            std::span<std::unique_ptr<CountGrid>> grids, std::int32_t threads) {
  // With 4 threads there are 16 slices, and slice s covers cellCount*s/16 up to
  // cellCount*(s+1)/16, so the slices tile the grid with no gap or overlap.
  constexpr std::size_t kSlicesPerThread = 4;
  const std::size_t slices = static_cast<std::size_t>(threads) * kSlicesPerThread;
  std::atomic<std::size_t> nextSlice{0};
  std::vector<std::int32_t> largest(static_cast<std::size_t>(threads));
  // Threads take slices from the shared counter until none are left; each keeps its own largest
  // count in its own slot.
  OnThreads(threads, [&](std::int32_t thread, std::int32_t) {
    std::int32_t& most = largest[static_cast<std::size_t>(thread)];
    for (std::size_t slice = nextSlice.fetch_add(1); slice < slices;
         slice = nextSlice.fetch_add(1)) {
      most = std::max(most, MergeCells(target, grids, cellCount * slice / slices,
                                       cellCount * (slice + 1) / slices));
    }
  });
  return *std::max_element(largest.begin(), largest.end());
}

}  // namespace

bool SplitMaps(PlaneState& state, std::int32_t side, std::int32_t* target,
               RandomGenerator& generator, const SweepPlan& plan,
               std::span<std::unique_ptr<CountGrid>> grids, const ParallelLimits& limits,
               ParallelStats& stats, std::int32_t& largest) {
  const walk::MapChoice choice(state);
  const walk::MapTable maps = walk::LoadMaps(state.Affine);
  const MapWindow window = state.Affine.Window;
  const MapSweep sweep{maps, choice, walk::MapCellsOf(side, target, window)};
  const MapWalker start{
      {state.WalkerX, state.WalkerY, static_cast<std::uint32_t>(state.ChosenVertex), 0},
      state.LastChoice,
      state.ChoiceBefore};
  // The calling share (0) walks into the target, and each other share has its own grid.
  const auto threads = static_cast<std::int32_t>(grids.size()) + 1;
  const std::int64_t moving = plan.movingSteps;
  // Checked before anything changes: moving 1000 on 4 threads gives 251 steps per share, which
  // must not exceed shareSteps.
  if (moving / threads + 1 > limits.shareSteps || plan.passes.empty()) {
    return false;
  }
  const auto [lowest, highest] = std::minmax_element(
      plan.passes.begin(), plan.passes.end(),
      [](const PlannedPass& a, const PlannedPass& b) { return a.multiplier < b.multiplier; });
  // The trial runs at the smallest and largest multiplier; a ruleTrialSteps of 0 skips it.
  if (limits.ruleTrialSteps > 0 &&
      (!MeetsAt(sweep, start, generator, lowest->multiplier, limits.ruleTrialSteps, window.Side) ||
       !MeetsAt(sweep, start, generator, highest->multiplier, limits.ruleTrialSteps,
                window.Side))) {
    return false;
  }

  // Share k holds the moving steps bounds[k] .. bounds[k + 1] - 1.
  std::vector<std::int64_t> bounds;
  // With moving 10 and threads 3, bounds are 0, 3, 6, 10, so the shares get 3, 3 and 4 steps.
  for (std::int32_t k = 0; k <= threads; ++k) {
    bounds.push_back(moving * k / threads);
  }
  // skip starts a share's pieces that many steps past its first step, for the rest of a mend.
  const auto piecesOf = [&](std::int32_t k, std::int64_t skip) {
    return PiecesOf(plan, bounds[static_cast<std::size_t>(k)] + skip,
                    bounds[static_cast<std::size_t>(k) + 1]);
  };
  // The draws are advanced past one draw for each moving step before the share's start plus skip.
  const auto drawsOf = [&](std::int32_t k, std::int64_t skip) {
    RandomGenerator draws = generator;
    draws.Discard(static_cast<std::uint64_t>(bounds[static_cast<std::size_t>(k)] + skip));
    return draws;
  };
  // Every share walks from the start: the first truly into the target, the
  // others as a guess into their own grids.
  std::vector<MapWalker> ends(static_cast<std::size_t>(threads), start);
  const auto walkShare = [&](std::int32_t k) {
    RandomGenerator draws = drawsOf(k, 0);
    const std::vector<walk::Piece> pieces = piecesOf(k, 0);
    MapWalker& walker = ends[static_cast<std::size_t>(k)];
    // Only share 0 starts from the true state, so its walk goes straight into the target.
    if (k == 0) {
      Walk(sweep.cells, sweep, draws, pieces, walker);
      return;
    }
    const walk::MapCells cells =
        walk::MapCellsOf(side, grids[static_cast<std::size_t>(k - 1)]->Cells(), window);
    Walk(walk::Private<walk::MapCells>{cells}, sweep, draws, pieces, walker);
  };
  OnThreads(threads, [&](std::int32_t thread, std::int32_t started) {
    walkShare(thread);
    // Thread 0 also walks the shares of the threads that did not start.
    for (std::int32_t k = thread == 0 ? started : threads; k < threads; ++k) {
      walkShare(k);
    }
  });
  // Only share 0's largest counts here; the other grids' counts are found in the merge.
  largest = std::max(largest, ends.front().at.largest);

  // Each guessed share mended from the true end of the one before.
  for (std::int32_t k = 1; k < threads; ++k) {
    const walk::MapCells cells =
        walk::MapCellsOf(side, grids[static_cast<std::size_t>(k - 1)]->Cells(), window);
    // Shares are mended in ascending order, because each needs the already-true end of the share
    // before it.
    MapWalker truth = ends[static_cast<std::size_t>(k) - 1];
    // The guess restarts from the start with the same draws, so it retraces the guessed walk and
    // takes its landings back.
    MapWalker guess = start;
    RandomGenerator draws = drawsOf(k, 0);
    std::int64_t walked = 0;
    const std::vector<walk::Piece> pieces = piecesOf(k, 0);
    const MapSweep mending{maps, choice, cells};
    // When they meet, the end the guessed walk reached stays as the share's end.
    if (!MeetSideBySide(cells, mending, draws, pieces, limits.lockstepLimit, truth, guess,
                        walked)) {
      // The rest of the guessed walk is taken back and the true one walked.
      const std::vector<walk::Piece> rest = piecesOf(k, walked);
      // Copied so the take-back and the true walk use the same remaining draws.
      RandomGenerator again = draws;
      Walk(walk::TakeBack<walk::MapCells>{cells}, mending, again, rest, guess);
      Walk(walk::Private<walk::MapCells>{cells}, mending, draws, rest, truth);
      ends[static_cast<std::size_t>(k)] = truth;
      stats.redoneShares += 1;
      // Taking back and rewalking the rest costs twice its steps: a 100-step share given up after
      // 30 counts 30 + 2 * 70 = 170.
      walked += 2 * (bounds[static_cast<std::size_t>(k) + 1] - bounds[static_cast<std::size_t>(k)] -
                     walked);
    }
    stats.guessedShares += 1;
    stats.rewalkedSteps += walked;
  }
  // The merge adds the private grids into the target and zeroes them as it goes.
  largest = std::max(
      largest,
      MergeOnThreads(target, static_cast<std::size_t>(side) * static_cast<std::size_t>(side), grids,
                     threads));

  const MapWalker& end = ends.back();
  state.Iterations = plan.iterations;
  state.TravelMultiplier = plan.multiplierAfter;
  if (moving > 0) {
    state.WalkerX = end.at.x;
    state.WalkerY = end.at.y;
    state.ChosenVertex = static_cast<std::int32_t>(end.at.chosen);
    // Only the cell position is wanted here, so a plane-sized grid with no cells is enough.
    const walk::MapCellPosition cell =
        walk::MapCellOf(walk::MapCellsOf(PlaneSize, nullptr, window), end.at.x, end.at.y);
    state.CellX = TruncToInt(cell.u);
    state.CellY = TruncToInt(cell.v);
    state.LastChoice = end.lastChoice;
    state.ChoiceBefore = end.choiceBefore;
  }
  // The caller's generator is advanced past every share's draws, as one serial sweep would leave
  // it.
  generator.Discard(static_cast<std::uint64_t>(moving));
  stats.movingSteps += moving;
  return true;
}

}  // namespace chaosplane::split
