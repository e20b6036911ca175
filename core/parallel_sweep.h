// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/count_grid.h"
#include "core/iteration_sweep.h"
#include "core/plane_state.h"
#include "core/random_generator.h"

namespace chaosplane {

class ColorSums;
struct ColorWalk;

// The split's plan and its reports, behind the sweep (core/internal/).
namespace split {
struct SweepPlan;
class PassReports;
}  // namespace split

// Told after each Run of Runs in a row with its passes; false asks for no
// more reports (the job still ends in full).
using RunSink = std::function<bool(std::int32_t passes)>;

// Bounds on how a sweep is split among threads.
struct ParallelLimits {
  // Bytes that the threads' private grids may take together; fewer threads
  // count a big grid.
  std::int64_t privateBytes = std::int64_t{1} << 30;
  // Most steps that one private grid counts in a round, so that no private
  // count can pass 2^31 - 1; a longer sweep takes several rounds.
  std::int32_t shareSteps = std::int32_t{1} << 30;
  // Fewest steps worth a thread of their own; a share that a thread takes
  // may have a quarter of them.
  std::int32_t smallestShare = std::int32_t{1} << 20;
  // Steps the true and the guessed walker are walked side by side at most
  // before the rest of the share is taken back and walked truly instead.
  std::int32_t lockstepLimit = std::int32_t{1} << 17;
  // Steps that walkers apart in position and in the rule's memory are walked
  // side by side before a sweep under a choice rule is split: where they do
  // not meet, as when the rule keeps each walker to a vertex of its own, it
  // runs on one thread instead; 0 splits it untried.
  std::int32_t ruleTrialSteps = std::int32_t{1} << 17;
};

// What the parallel sweeps have walked so far.
struct ParallelStats {
  std::int64_t movingSteps = 0;    // moving steps of all sweeps
  std::int64_t guessedShares = 0;  // shares walked from a guess, then mended
  std::int64_t rewalkedSteps = 0;  // steps walked a second time to make a share exact
  std::int64_t redoneShares = 0;   // shares whose walkers did not meet within the limit
};

// RunSweep on several threads with the same results to the bit: the grid,
// the walker, the counters, ChosenVertex, MaxHits, the generator and the
// progress values, in the same order. With one thread it is RunSweep.
//
// Every moving step takes exactly one draw (none without vertices), so a
// share of the steps can be walked with the generator jumped to its first
// draw, its walker started from a guess and its landings counted in a
// thread's private grid. The sweep is cut into many shares, which shrink
// towards the end and which the threads take in turn as they come free, so
// that they end together whatever each step costs; a grid bigger than
// walk::FarSide is cut into one share a thread instead, of equal estimated
// cost. The first share starts truly and counts in the grid itself, and so
// does any share the calling thread takes once all before it are final.
// Walkers that take the same draws come together, so each guessed share is
// then mended, by the thread that walked it, from the true end of the one
// before: the true and the guessed walker are walked side by side, the true
// landings counted and the guessed ones taken back, until both are at the
// same position to the bit; from there the share's own walk was the true one.
// Where they do not meet within the limit, the rest of the guessed walk is
// taken back and the true one walked. The private grids are added to the
// grid with saturation, which does not depend on the order.
//
// Nothing but the truly walked shares' counts is changed until the whole
// sweep is done (the sweep does not fail once it has started). The progress
// values are reported on the calling thread as the passes become final, in
// order and once per pass: a truly walked share's as it is walked, the others
// once they are mended; a sink must not read the state meanwhile, which is
// written when the sweep is whole. On any number of threads, a progress
// sink, passTold or runDone that throws is told nothing more, and the sweep
// ends in full before the exception is passed on. A sweep with a PassSink
// (passDone), whose frames must see each pass's counts as it ends, runs
// serially, and an exception from passDone leaves it at once.
class ParallelSweep {
 public:
  explicit ParallelSweep(std::int32_t threads, ParallelLimits limits = {});

  std::int32_t Threads() const { return threads_; }
  const ParallelStats& Stats() const { return stats_; }

  // passTold, unlike passDone, is told each pass's number and multiplier as
  // the progress values are, and must not read the counts: it leaves the
  // sweep split.
  std::int32_t Run(PlaneState& state, RandomGenerator& generator, const ProgressSink& progress = {},
                   const PassSink& passDone = {}, const PassSink& passTold = {});
  std::int32_t Run(PlaneState& state, CountGrid& grid, RandomGenerator& generator,
                   const ProgressSink& progress = {}, const PassSink& passDone = {},
                   const PassSink& passTold = {});

  // That many Runs in a row as one job, counted in grid or, when it is null,
  // in state.Hits: the same results as as many RunSweep calls one after
  // another. Returns each Run's passes. Each Run's progress values are
  // reported as RunSweep reports them, then runDone with its passes; once
  // runDone returns false nothing more is reported, but every Run is done.
  std::vector<std::int32_t> RunSeveral(PlaneState& state, CountGrid* grid,
                                       RandomGenerator& generator, std::int32_t runs,
                                       const ProgressSink& progress = {},
                                       const RunSink& runDone = {}, const PassSink& passTold = {});

  // Run and RunSeveral with the colour coordinate (core/color_walk.h): the
  // same results as the colour RunSweep, sums and ColorCoordinate included,
  // on any number of threads.
  std::int32_t Run(PlaneState& state, CountGrid& grid, ColorSums& sums, const ColorWalk& color,
                   RandomGenerator& generator, const ProgressSink& progress = {},
                   const PassSink& passDone = {}, const PassSink& passTold = {});
  std::vector<std::int32_t> RunSeveral(PlaneState& state, CountGrid& grid, ColorSums& sums,
                                       const ColorWalk& color, RandomGenerator& generator,
                                       std::int32_t runs, const ProgressSink& progress = {},
                                       const RunSink& runDone = {}, const PassSink& passTold = {});

 private:
  std::int32_t Run(PlaneState& state, CountGrid* grid, RandomGenerator& generator,
                   const ProgressSink& progress, const PassSink& passDone,
                   const PassSink& passTold);
  // Walks the plan on several threads and returns true, or returns false
  // having changed nothing when it is not worth splitting.
  bool Split(PlaneState& state, CountGrid* grid, RandomGenerator& generator,
             const split::SweepPlan& plan, split::PassReports& reports);
  // Private grids of the given side, all zero: returns how many, up to
  // wanted, fewer when they would take more than limits_.privateBytes.
  std::int32_t PrepareGrids(std::int32_t wanted, std::int32_t side);

  std::int32_t threads_;
  ParallelLimits limits_;
  ParallelStats stats_;
  // Kept between sweeps and left zero after each.
  std::vector<std::unique_ptr<CountGrid>> grids_;
};

}  // namespace chaosplane
