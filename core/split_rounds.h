// SPDX-License-Identifier: MIT
#pragma once

// A split sweep's steps cut into rounds and shares. Internal to the sweeps.

#include <cstdint>
#include <vector>

#include "core/random_generator.h"
#include "core/share_cuts.h"
#include "core/sweep_plan.h"
#include "core/walk_pieces.h"

namespace chaosplane::split {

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

}  // namespace chaosplane::split
