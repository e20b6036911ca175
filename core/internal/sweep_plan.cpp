// SPDX-License-Identifier: MIT
#include "core/internal/sweep_plan.h"

#include <algorithm>
#include <cmath>

namespace chaosplane::split {

SweepPlan PlanSweep(const PlaneState& state) { return PlanRuns(state, 1); }

// Each Run walks ForEachPass from TravelFrom again, but iterations carry over from one Run to the
// next. If the pass cap is reached, the plan is returned early with complete false, no runPasses
// entry for the unfinished Run, and iterations and multiplierAfter left at their defaults.
SweepPlan PlanRuns(const PlaneState& state, std::int32_t runs) {
  SweepPlan plan;
  std::int32_t iterations = state.Iterations;
  double multiplier = state.TravelFrom;
  for (std::int32_t run = 0; run < runs; ++run) {
    const std::size_t before = plan.passes.size();
    bool full = false;
    multiplier = ForEachPass(state.TravelFrom, state.TravelTo, state.TravelStep, [&](double m) {
      // The cap is checked before the push, so passes never holds more than MostPlannedPasses
      // entries; the callback then returns false and adds nothing.
      full = plan.passes.size() == MostPlannedPasses;
      if (full) {
        return false;
      }
      // The idle steps must be taken from the iterations before this pass advances them; swapping
      // these two lines would give each pass the idle count of the next.
      const std::int32_t moving = StepsPerPass - IdleSteps(iterations);
      iterations = IterationsAfter(iterations, StepsPerPass);
      // firstStep is the running total before this pass is added, so firstStep never decreases
      // along passes. The upper_bound searches in PiecesOf and PassOf depend on that order.
      plan.passes.push_back({m, moving, plan.movingSteps});
      plan.movingSteps += moving;
      return true;
    });
    if (full) {
      return plan;
    }
    plan.runPasses.push_back(static_cast<std::int32_t>(plan.passes.size() - before));
  }
  plan.iterations = iterations;
  plan.multiplierAfter = multiplier;
  plan.complete = true;
  return plan;
}

// Example: two passes at firstStep 0 (moving 100) and 100 (moving 50), with first 80 and last 120.
// upper_bound finds the pass at 100 and steps back to the one at 0, which gives pieces of 20 and
// 20 steps. Passes with no steps in the range add no piece.
std::vector<walk::Piece> PiecesOf(const SweepPlan& plan, std::int64_t first, std::int64_t last) {
  std::vector<walk::Piece> pieces;
  // The last pass that starts at or before first.
  auto pass = std::upper_bound(
      plan.passes.begin(), plan.passes.end(), first,
      [](std::int64_t step, const PlannedPass& planned) { return step < planned.firstStep; });
  if (pass != plan.passes.begin()) {
    --pass;
  }
  for (; pass != plan.passes.end() && pass->firstStep < last; ++pass) {
    const std::int64_t begin = std::max(first, pass->firstStep);
    const std::int64_t end = std::min(last, pass->firstStep + pass->moving);
    if (end > begin) {
      pieces.push_back({pass->multiplier, static_cast<std::int32_t>(end - begin)});
    }
  }
  return pieces;
}

namespace {

// The pass that holds moving step `step`, or the last pass.
std::size_t PassOf(const SweepPlan& plan, std::int64_t step) {
  const auto after = std::upper_bound(
      plan.passes.begin(), plan.passes.end(), step,
      [](std::int64_t value, const PlannedPass& pass) { return value < pass.firstStep; });
  return after == plan.passes.begin() ? 0
                                      : static_cast<std::size_t>(after - plan.passes.begin()) - 1;
}

// The first step at or after which the cost before it reaches cost.
std::int64_t StepAtCost(const SweepPlan& plan, const PlanCosts& costs, double cost) {
  // The search leaves out the total in the last slot, so the index stays a real pass. Example:
  // before {0, 100, 158.5}, perStep {1, 1.17}, cost 130 gives pass 1, ceil(30 / 1.17) = 26, so
  // step 126. The ceil makes the cost before that step reach at least cost. Callers must not pass
  // an empty plan.
  const auto after = std::upper_bound(costs.before.begin(), costs.before.end() - 1, cost);
  const std::size_t pass = after == costs.before.begin()
                               ? 0
                               : static_cast<std::size_t>(after - costs.before.begin()) - 1;
  const PlannedPass& planned = plan.passes[pass];
  const double within = std::ceil((cost - costs.before[pass]) / costs.perStep[pass]);
  const auto steps =
      static_cast<std::int64_t>(std::clamp(within, 0.0, static_cast<double>(planned.moving)));
  return planned.firstStep + steps;
}

}  // namespace

PlanCosts CostsOf(const SweepPlan& plan, bool verticesInPlane) {
  PlanCosts costs;
  costs.before.reserve(plan.passes.size() + 1);
  costs.perStep.reserve(plan.passes.size());
  double sum = 0.0;
  for (const PlannedPass& pass : plan.passes) {
    // A pass counts as cheap only when the vertices lie in the plane and its multiplier is in [0,
    // 1]; every other pass costs LeavingStepCost per step.
    const bool staysInside = verticesInPlane && pass.multiplier >= 0.0 && pass.multiplier <= 1.0;
    const double perStep = staysInside ? 1.0 : LeavingStepCost;
    costs.before.push_back(sum);
    costs.perStep.push_back(perStep);
    sum += perStep * static_cast<double>(pass.moving);
  }
  costs.before.push_back(sum);
  return costs;
}

double CostBefore(const SweepPlan& plan, const PlanCosts& costs, std::int64_t step) {
  // Any step at or past the end costs the total, and an empty plan costs 0. Otherwise the cost
  // grows linearly inside the pass, so with the numbers above step 120 costs 100 + 20 × 1.17 =
  // 123.4.
  if (plan.passes.empty() || step >= plan.movingSteps) {
    return costs.before.back();
  }
  const std::size_t pass = PassOf(plan, step);
  const auto within = static_cast<double>(step - plan.passes[pass].firstStep);
  return costs.before[pass] + within * costs.perStep[pass];
}

std::vector<std::int64_t> CutByCost(const SweepPlan& plan, const PlanCosts& costs,
                                    std::int64_t first, std::int64_t last, std::int32_t shares,
                                    std::int64_t longest) {
  std::vector<std::int64_t> cuts{first};
  const double start = CostBefore(plan, costs, first);
  const double span = CostBefore(plan, costs, last) - start;
  for (std::int32_t share = 1; share < shares; ++share) {
    // Example: start 0, span 158.5 and 2 shares give target 79.25, which falls in pass 0 at
    // ceil(79.25) = 80, so the cut is step 80.
    const double target = start + span * share / shares;
    const std::int64_t previous = cuts.back();
    const std::int64_t cut = plan.passes.empty() ? previous : StepAtCost(plan, costs, target);
    // Each cut is clamped between the previous cut and at most longest steps past it, so the
    // boundaries never decrease. Only the last boundary is pushed as last without that clamp.
    cuts.push_back(std::clamp(cut, previous, std::min(last, previous + longest)));
  }
  cuts.push_back(last);
  return cuts;
}

std::vector<std::int64_t> CutForTaking(const SweepPlan& plan, const PlanCosts& costs,
                                       std::int64_t first, std::int64_t last, std::int32_t threads,
                                       std::int64_t longest, std::int64_t shortest) {
  std::vector<std::int64_t> cuts{first};
  const double end = CostBefore(plan, costs, last);
  const double span = end - CostBefore(plan, costs, first);
  const double most = span / (16.0 * threads);
  const double least = span / (256.0 * threads);
  const std::int64_t step = std::max<std::int64_t>(shortest, 1);
  while (cuts.back() < last) {
    const std::int64_t previous = cuts.back();
    const double before = CostBefore(plan, costs, previous);
    // Example: span 1600 and 4 threads give most 25 and least 1.5625. The first share would be
    // 1600 / 8 = 200, so it is clamped to 25.
    const double share = std::clamp((end - before) / (2.0 * threads), least, most);
    std::int64_t cut = plan.passes.empty() ? last : StepAtCost(plan, costs, before + share);
    // Each cut moves on by at least max(shortest, 1) steps, and by no more than longest, so the
    // loop advances and ends at last.
    cut = std::min(std::max(cut, previous + step), std::min(last, previous + longest));
    // A tail shorter than shortest is folded into this share, but only if the whole share still
    // fits in longest steps.
    if (last - cut < step && last - previous <= longest) {
      cut = last;
    }
    cuts.push_back(cut);
  }
  return cuts;
}

std::vector<Round> PlanRounds(const SweepPlan& plan, const PlanCosts& costs,
                              const RandomGenerator& generator, bool draws,
                              const Cutting& cutting) {
  std::vector<Round> rounds;
  const std::int64_t total = plan.movingSteps;
  const double perRound =
      static_cast<double>(cutting.shareSteps) * (cutting.taking ? 1 : cutting.threads);
  // Example: shareSteps 1,000,000 with 4 threads that do not take shares gives 4,000,000 / 1.17,
  // which is 3,418,803 steps per round. The max keeps each round at least one step long.
  const auto roundSteps =
      std::max<std::int64_t>(1, static_cast<std::int64_t>(perRound / LeavingStepCost));
  for (std::int64_t first = 0; first < total; first += roundSteps) {
    const std::int64_t last = first + std::min(total - first, roundSteps);
    const std::vector<std::int64_t> cuts =
        cutting.taking ? CutForTaking(plan, costs, first, last, cutting.threads, cutting.shareSteps,
                                      cutting.smallestShare)
                       : CutByCost(plan, costs, first, last, cutting.threads, cutting.shareSteps);
    Round round;
    for (std::size_t share = 0; share + 1 < cuts.size(); ++share) {
      const std::int64_t begin = cuts[share];
      const std::int64_t end = cuts[share + 1];
      round.pieces.push_back(PiecesOf(plan, begin, end));
      RandomGenerator start = generator;
      if (draws) {
        // The share's generator is the sweep's generator moved on by the share's first step, so a
        // share draws from that step's place whichever thread walks it.
        start.Discard(static_cast<std::uint64_t>(begin));
      }
      round.generators.push_back(start);
      round.steps.push_back(end - begin);
      round.finalAt.push_back(begin);
    }
    // finalAt gets one entry more than there are shares, so round.finalAt[k] can be indexed by any
    // count k of final shares, from 0 up to all of them.
    round.finalAt.push_back(last);
    rounds.push_back(std::move(round));
  }
  return rounds;
}

PassReports::PassReports(const PlaneState& state, const SweepPlan& plan,
                         const ProgressSink& progress, const RunSink& runDone,
                         const PassSink& passTold)
    : plan_(plan),
      progress_(progress),
      runDone_(runDone),
      passTold_(passTold),
      from_(state.TravelFrom),
      to_(state.TravelTo) {}

void PassReports::Report(std::size_t pass) {
  if (passTold_) {
    // Passes are numbered from 1 within their Run.
    passTold_(passInRun_ + 1, plan_.passes[pass].multiplier);
  }
  ReportProgress(progress_, from_, to_, plan_.passes[pass].multiplier);
}

void PassReports::FinalUpTo(std::int64_t steps) {
  const std::size_t runs = plan_.runPasses.size();
  while (!stopped_) {
    // Reports a Run as done as soon as its pass count is reached, before any pass of the next Run,
    // and this also covers the last Run within the same call. A runDone that returns false or
    // throws sets stopped_, and after that nothing more is reported.
    if (run_ < runs && passInRun_ == plan_.runPasses[run_]) {
      // A Run's passes are all told: the Run is done.
      ++run_;
      passInRun_ = 0;
      try {
        stopped_ = runDone_ && !runDone_(plan_.runPasses[run_ - 1]);
      } catch (...) {
        failure_ = std::current_exception();
        stopped_ = true;
      }
      continue;
    }
    if (nextPass_ == plan_.passes.size()) {
      return;
    }
    const PlannedPass& pass = plan_.passes[nextPass_];
    // A pass is told only once all its moving steps lie below steps; a pass with no moving steps
    // is told as soon as steps reaches its firstStep.
    if (pass.firstStep + pass.moving > steps) {
      return;
    }
    try {
      Report(nextPass_);
    } catch (...) {
      failure_ = std::current_exception();
      stopped_ = true;
    }
    // The counters move on even when Report threw; stopped_ is what ends the loop.
    ++nextPass_;
    ++passInRun_;
  }
}

void PassReports::Rethrow() const {
  if (failure_) {
    std::rethrow_exception(failure_);
  }
}

}  // namespace chaosplane::split
