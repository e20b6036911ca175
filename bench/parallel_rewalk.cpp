// SPDX-License-Identifier: MIT
// How much of a parallel sweep is walked twice: both 199.1 M-step workloads
// of the triangle split among the given numbers of threads (the counts do not
// depend on the cores there are), with the steps that mending the shares
// walked again and the shares walked again in full. From the fraction f of
// steps walked again, one thread's time t divided among T threads takes about
// t * (1 / T + f): the shares are walked side by side, the mending one after
// another.
//   parallel_rewalk [threads...]   (default 2 8 64)
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/parallel_sweep.h"

namespace {

std::unique_ptr<chaosplane::PlaneState> Triangle(double from, double to) {
  auto state = std::make_unique<chaosplane::PlaneState>();
  chaosplane::AddVertex(*state, 10, 490);
  chaosplane::AddVertex(*state, 490, 490);
  chaosplane::AddVertex(*state, 250, 10);
  state->TravelFrom = from;
  state->TravelTo = to;
  state->TravelStep = 0.001;
  return state;
}

void Report(const char* workload, std::int32_t threads, const chaosplane::ParallelStats& stats) {
  const double fraction =
      static_cast<double>(stats.rewalkedSteps) / static_cast<double>(stats.movingSteps);
  const double projected = 1.0 / (1.0 / threads + fraction);
  std::printf(
      "%-34s %4d threads: %11lld of %lld steps walked again (%.2e), %lld shares redone, "
      "speed-up at most %.1f\n",
      workload, threads, static_cast<long long>(stats.rewalkedSteps),
      static_cast<long long>(stats.movingSteps), fraction,
      static_cast<long long>(stats.redoneShares), projected);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::int32_t> counts;
  for (int i = 1; i < argc; ++i) {
    counts.push_back(static_cast<std::int32_t>(std::atoi(argv[i])));
  }
  if (counts.empty()) {
    counts = {2, 8, 64};
  }
  for (const std::int32_t threads : counts) {
    {
      auto state = Triangle(0.01, 2.0);
      chaosplane::RandomGenerator generator;
      chaosplane::ParallelSweep sweep(threads);
      sweep.Run(*state, generator);
      Report("full sweep 0.01 -> 2.00 by 0.001", threads, sweep.Stats());
    }
    {
      auto state = Triangle(0.5, 0.5);
      chaosplane::RandomGenerator generator;
      chaosplane::ParallelSweep sweep(threads);
      sweep.RunSeveral(*state, nullptr, generator, 1991);
      Report("1991 Runs at 0.50", threads, sweep.Stats());
    }
  }
  return 0;
}
