// SPDX-License-Identifier: MIT
#include "session/stopped_run.h"

#include <algorithm>

#include "core/iteration_sweep.h"
#include "core/plane_state.h"

namespace chaosplane::session {

// Collects each multiplier the sweep yields; the callback returns false once CounterLimit
// multipliers are kept.
std::vector<double> PassMultipliers(double from, double to, double step) {
  std::vector<double> multipliers;
  multipliers.reserve(static_cast<std::size_t>(SweepPassCount(from, to, step)));
  ForEachPass(from, to, step, [&multipliers](double multiplier) {
    multipliers.push_back(multiplier);
    return multipliers.size() < static_cast<std::size_t>(CounterLimit);
  });
  return multipliers;
}

std::size_t NextPiecePasses(const PieceSizes& sizes, std::int64_t steps,
                            std::chrono::nanoseconds took, std::size_t left) {
  constexpr std::int64_t kMostGrowth = 4;
  std::int64_t next = sizes.firstSteps;
  // Example: 1000 steps that took 50 ms against a pieceTime of 100 ms pace 2000 steps, under the
  // cap of 4000; a zero took counts as 1 ns.
  if (steps > 0 && sizes.pieceTime.count() > 0) {
    // steps * pieceTime / took, in floating point against overflow.
    const double paced = static_cast<double>(steps) * static_cast<double>(sizes.pieceTime.count()) /
                         static_cast<double>(std::max<std::int64_t>(took.count(), 1));
    next = static_cast<std::int64_t>(
        std::min(paced, static_cast<double>(steps) * static_cast<double>(kMostGrowth)));
  }
  // Fewer steps than a pass still make one pass, and no piece runs past the passes left.
  const std::int64_t passes = std::max<std::int64_t>(next / StepsPerPass, 1);
  return static_cast<std::size_t>(std::min<std::int64_t>(passes, static_cast<std::int64_t>(left)));
}

}  // namespace chaosplane::session
