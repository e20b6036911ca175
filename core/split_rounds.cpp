// SPDX-License-Identifier: MIT
#include "core/split_rounds.h"

#include <algorithm>

namespace chaosplane::split {

std::vector<Round> PlanRounds(const SweepPlan& plan, const PlanCosts& costs,
                              const RandomGenerator& generator, bool draws,
                              const Cutting& cutting) {
  std::vector<Round> rounds;
  const std::int64_t total = plan.movingSteps;
  // When threads take shares, one grid may count a whole round, so a round is one share's worth;
  // otherwise each thread counts one share of it.
  const double perRound =
      static_cast<double>(cutting.shareSteps) * (cutting.taking ? 1 : cutting.threads);
  // Dividing by the leaving cost gives the round's steps: shareSteps 1,000,000 with 4 threads
  // gives 4,000,000 / 1.17, about 3,418,803 steps; there is at least 1.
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
        // Moved on by begin draws, so that the share starts at the draw the serial sweep uses at
        // that step.
        start.Discard(static_cast<std::uint64_t>(begin));
      }
      round.generators.push_back(start);
      round.steps.push_back(end - begin);
      round.finalAt.push_back(begin);
    }
    // finalAt ends up with one entry more than there are shares: each share's begin, then the
    // round's end.
    round.finalAt.push_back(last);
    rounds.push_back(std::move(round));
  }
  return rounds;
}

}  // namespace chaosplane::split
