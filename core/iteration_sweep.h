// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>

#include "core/count_grid.h"
#include "core/plane_state.h"
#include "core/random_generator.h"

namespace chaosplane {

// Receives the whole percentage reached after each pass of a multi-value sweep.
using ProgressSink = std::function<void(std::int32_t percent)>;

// Receives, after each pass and before the progress report, the pass's number
// within this sweep (from 1) and its travel multiplier. The counts of that
// pass are all in the grid by then.
using PassSink = std::function<void(std::int32_t pass, double multiplier)>;

// With maps placed (HasMaps), each moving step heads for the image of the
// walker under a map chosen as a vertex is, and the landings count in the
// cells of the state's window; the walk is otherwise the same. Throws
// std::invalid_argument, before anything changes, when the maps' weights are
// not usable or the rule leaves a step no map of weight above 0.
//
// Runs the sweep from TravelFrom to TravelTo in steps of TravelStep, one pass of
// StepsPerPass steps per value, and accumulates the landings in state.Hits.
// Progress is reported after each pass when the two ends differ. Returns the
// number of passes performed.
//
// When the sweep returns, MaxHits is raised to the largest count that any of
// its steps left in a cell (the sinks see the value from before the sweep). A step that does not
// advance the multiplier (zero, negative or vanishing TravelStep) ends the sweep after the current
// pass instead of looping forever.
std::int32_t RunSweep(PlaneState& state, RandomGenerator& generator,
                      const ProgressSink& progress = {}, const PassSink& passDone = {});

// The passes of a sweep from `from` to `to` by `step`, the one sequence every
// sweep and every count of passes walks: pass(multiplier) for each, the
// multipliers made by repeated addition of the step, while they do not pass
// `to`. A step that does not advance the multiplier ends the sequence after
// that pass. Stops early once pass returns false. Returns the multiplier
// after the last pass, as a sweep leaves TravelMultiplier.
template <typename Pass>
double ForEachPass(double from, double to, double step, const Pass& pass) {
  double multiplier = from;
  while (multiplier <= to) {
    if (!pass(multiplier)) {
      break;
    }
    const double next = step + multiplier;
    const bool advanced = next > multiplier;
    multiplier = next;
    if (!advanced) {
      break;
    }
  }
  return multiplier;
}

// The passes a sweep from `from` to `to` by `step` performs, as RunSweep counts
// them (0 when from > to; 1 when the step does not advance the multiplier),
// at most CounterLimit.
std::int32_t SweepPassCount(double from, double to, double step);

// Steps of one pass that only count, because Iterations stays below
// SkipThreshold: step i (from 1) idles while iterations + i < SkipThreshold.
std::int32_t IdleSteps(std::int32_t iterations);

// Iterations after that many more steps, held at CounterLimit.
std::int32_t IterationsAfter(std::int32_t iterations, std::int32_t steps);

// Tells progress the whole percentage of the way from `from` to `to` that the
// pass at multiplier has reached; nothing when the two ends are the same.
void ReportProgress(const ProgressSink& progress, double from, double to, double multiplier);

// The same sweep, with the same walker, counters and draws, counting the
// landings in grid instead of state.Hits; grid.MaxHits is brought up to date
// when it returns, and state.Hits and state.MaxHits are left alone.
std::int32_t RunSweep(PlaneState& state, CountGrid& grid, RandomGenerator& generator,
                      const ProgressSink& progress = {}, const PassSink& passDone = {});

// The two sweeps above with the walk as built for every x86-64 processor, even
// where RunSweep takes a build for newer ones: for the tests that hold both
// builds to the same results.
std::int32_t RunBaselineSweep(PlaneState& state, RandomGenerator& generator,
                              const ProgressSink& progress = {}, const PassSink& passDone = {});
std::int32_t RunBaselineSweep(PlaneState& state, CountGrid& grid, RandomGenerator& generator,
                              const ProgressSink& progress = {}, const PassSink& passDone = {});

}  // namespace chaosplane
