// SPDX-License-Identifier: MIT
#pragma once

// The progress of a split sweep, told pass by pass as the passes become
// final. Internal to the sweeps.

#include <cstdint>
#include <exception>
#include <functional>

#include "core/iteration_sweep.h"
#include "core/sweep_plan.h"

namespace chaosplane {

// Told after each Run of Runs in a row with its passes; false asks for no
// more reports (the job still ends in full).
using RunSink = std::function<bool(std::int32_t passes)>;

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
  // Whether runDone asked for no more reports.
  bool Stopped() const { return stopped_ && !failure_; }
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

}  // namespace chaosplane
