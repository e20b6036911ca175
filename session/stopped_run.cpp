// SPDX-License-Identifier: MIT
#include "session/stopped_run.h"

#include <algorithm>

#include "core/iteration_sweep.h"
#include "core/plane_state.h"

namespace chaosplane::session {

std::vector<double> PassMultipliers(double from, double to, double step) {
  std::vector<double> multipliers;
  multipliers.reserve(static_cast<std::size_t>(SweepPassCount(from, to, step)));
  ForEachPass(from, to, step, [&multipliers](double multiplier) {
    multipliers.push_back(multiplier);
    return multipliers.size() < static_cast<std::size_t>(CounterLimit);
  });
  return multipliers;
}

std::vector<std::size_t> PieceStarts(std::size_t passes, std::int64_t pieceSteps) {
  const auto perPiece =
      static_cast<std::size_t>(std::max<std::int64_t>(pieceSteps / StepsPerPass, 1));
  std::vector<std::size_t> starts;
  for (std::size_t first = 0; first < passes; first += perPiece) {
    starts.push_back(first);
  }
  starts.push_back(passes);
  return starts;
}

}  // namespace chaosplane::session
