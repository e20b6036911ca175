// SPDX-License-Identifier: MIT
#include "core/pass_reports.h"

#include "core/trunc_to_int.h"

namespace chaosplane {

// Keeps the plan by reference, so it must outlive the reports; the three sinks and the travel
// range are copied in.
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
    passTold_(passInRun_ + 1, plan_.passes[pass].multiplier);
  }
  // With a zero travel range no progress is reported, which also avoids dividing by zero. For
  // example, from 0.5 to 1.5 at multiplier 1.0 gives 0.5 / 1.0 * 100 = 50.
  if (to_ != from_ && progress_) {
    progress_(TruncToInt((plan_.passes[pass].multiplier - from_) / (to_ - from_) * 100.0));
  }
}

void PassReports::FinalUpTo(std::int64_t steps) {
  const std::size_t runs = plan_.runPasses.size();
  while (!stopped_) {
    // This is checked before the next pass, so runDone comes before any pass of the following Run.
    // A Run planned with zero passes ends at once.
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
    // A pass is final only when all its moving steps lie below steps. For example, firstStep
    // 200000 with 100000 moving needs steps of at least 300000.
    if (pass.firstStep + pass.moving > steps) {
      return;
    }
    // After a throw the pass still counts as told, and stopped_ then ends the loop.
    try {
      Report(nextPass_);
    } catch (...) {
      failure_ = std::current_exception();
      stopped_ = true;
    }
    ++nextPass_;
    ++passInRun_;
  }
}

void PassReports::Rethrow() const {
  if (failure_) {
    std::rethrow_exception(failure_);
  }
}

}  // namespace chaosplane
