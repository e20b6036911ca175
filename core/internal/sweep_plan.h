// SPDX-License-Identifier: MIT
#pragma once

// A split sweep worked out before it runs: its passes, their estimated cost,
// the rounds and shares its steps are cut into, and the progress told as the
// passes become final. Internal to the sweeps.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <vector>

#include "core/internal/counting_walk.h"
#include "core/iteration_sweep.h"
#include "core/parallel_sweep.h"
#include "core/plane_state.h"
#include "core/random_generator.h"

namespace chaosplane::split {

// The plan: the passes that RunSweep performs.

struct PlannedPass {
  double multiplier;
  std::int32_t moving;     // the pass's moving steps (the others are idle)
  std::int64_t firstStep;  // moving steps of the sweep before this pass
};

struct SweepPlan {
  std::vector<PlannedPass> passes;
  std::int64_t movingSteps = 0;
  std::int32_t iterations = 0;          // Iterations after the sweep
  double multiplierAfter = 0.0;         // TravelMultiplier after the sweep
  bool complete = false;                // false: too many passes to plan
  std::vector<std::int32_t> runPasses;  // passes of each Run, for Runs in a row
};

// Passes the plan holds at most; a sweep with more runs serially.
inline constexpr std::size_t MostPlannedPasses = std::size_t{1} << 22;

// The passes RunSweep performs from this state: the same multipliers, the
// same idle steps and the same end.
SweepPlan PlanSweep(const PlaneState& state);
// The passes of that many Runs in a row, one after another.
SweepPlan PlanRuns(const PlaneState& state, std::int32_t runs);

// The moving steps first .. last - 1 of the plan as pieces of its passes.
std::vector<walk::Piece> PiecesOf(const SweepPlan& plan, std::int64_t first, std::int64_t last);

// The share cuts: where a round is cut into the threads' shares, at equal
// estimated time, not at equal steps.

// What a moving step of a pass that may leave the plane costs against one of
// a pass that cannot, measured on the full sweep of the triangle split in
// two: the passes above 1.00 take about 17 % longer a step, for the landing
// test and the landings scattered over the whole grid.
inline constexpr double LeavingStepCost = 1.17;

// The estimated cost of each pass's moving steps, summed up: costs[p] is the
// cost of the passes before p, costs.back() the whole plan's. A pass can
// leave the plane when its multiplier lies outside [0, 1] or a vertex outside
// the plane (verticesInPlane false).
struct PlanCosts {
  std::vector<double> before;   // one per pass, and the total last
  std::vector<double> perStep;  // one per pass
};
PlanCosts CostsOf(const SweepPlan& plan, bool verticesInPlane);

// The estimated cost of the plan's moving steps 0 .. step - 1.
double CostBefore(const SweepPlan& plan, const PlanCosts& costs, std::int64_t step);

// The moving steps first .. last - 1 of the plan cut into that many shares of
// about equal cost, none longer than longest steps: shares + 1 boundaries,
// from first to last, never decreasing.
std::vector<std::int64_t> CutByCost(const SweepPlan& plan, const PlanCosts& costs,
                                    std::int64_t first, std::int64_t last, std::int32_t shares,
                                    std::int64_t longest);

// The moving steps first .. last - 1 cut into shares for threads that take
// them one after another as they come free: each costs half of what is left
// divided among the threads, at most a 16th of the whole divided among them
// and at least a 256th, so that the shares shrink towards the end and the
// threads end together, and small enough that the shares' passes become final
// in steps of a few percent. None is longer than longest steps or, but for the
// last, shorter than shortest. Boundaries from first to last, increasing.
std::vector<std::int64_t> CutForTaking(const SweepPlan& plan, const PlanCosts& costs,
                                       std::int64_t first, std::int64_t last, std::int32_t threads,
                                       std::int64_t longest, std::int64_t shortest);

// The rounds: the plan's steps cut into shares, round by round.

// One round of a sweep split among threads: steps of the plan cut into
// shares, each given as pieces with its first draw.
struct Round {
  std::vector<std::vector<walk::Piece>> pieces{};
  std::vector<RandomGenerator> generators{};
  std::vector<std::int64_t> steps{};
  std::vector<std::int64_t> finalAt{};  // steps of the plan before each share, and the end
};

// How the rounds are cut: into a share per thread of equal cost, or into
// more and shrinking shares, which the threads take as they come free.
struct Cutting {
  bool taking;
  std::int32_t threads;
  std::int64_t shareSteps;
  std::int64_t smallestShare;
};

// The rounds of the plan. No share and no grid counts more than shareSteps
// steps in a round: where the threads take shares, one grid may count all of
// a round's, so the round is no longer; else each thread counts one share.
std::vector<Round> PlanRounds(const SweepPlan& plan, const PlanCosts& costs,
                              const RandomGenerator& generator, bool draws, const Cutting& cutting);

// The reports: the plan's passes told as they become final.

// Gives each planned pass's number within its Run and multiplier to passTold
// and its progress value, as RunSweep reports them, once all of the pass's
// moving steps are final, in order and once per pass, and after the last pass
// of each Run, runDone. A sink that throws is told nothing more; Rethrow
// passes its exception on once the sweep is whole.
class PassReports {
 public:
  PassReports(const PlaneState& state, const SweepPlan& plan, const ProgressSink& progress,
              const RunSink& runDone, const PassSink& passTold = {});

  // Reports every pass and Run whose moving steps all come before `steps`.
  void FinalUpTo(std::int64_t steps);
  void Rethrow() const;

 private:
  void Report(std::size_t pass);

  const SweepPlan& plan_;
  ProgressSink progress_;
  RunSink runDone_;
  PassSink passTold_;
  double from_;
  double to_;
  std::size_t nextPass_ = 0;
  std::size_t run_ = 0;
  std::int32_t passInRun_ = 0;
  bool stopped_ = false;
  std::exception_ptr failure_;
};

}  // namespace chaosplane::split
