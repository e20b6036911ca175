// SPDX-License-Identifier: MIT
#pragma once

// A hook into the sweep's walk for sweeps that split their steps: walks given
// pieces of passes from a given walker state. Internal to the sweeps.

#include <cstdint>
#include <span>

#include "core/counting_walk.h"
#include "core/random_generator.h"

namespace chaosplane::walk {

struct ChoiceTables;
struct UnitChoice;

// A walk under a choice rule or weights: their tables, and the rule's memory,
// the last two choices (-1: none), which the walk moves on.
struct Choosing {
  const ChoiceTables* tables;
  const UnitChoice* unit;  // with equal weights, else null
  std::int32_t last;
  std::int32_t before;

  bool operator==(const Choosing& other) const {
    return last == other.last && before == other.before;
  }
};

// A run of a pass's moving steps at one travel multiplier.
struct Piece {
  double multiplier;
  std::int32_t steps;
};

// Walks the pieces in order from walker with the draws of generator, counting
// the landings in grid, through the build of the walk that the serial sweep
// takes on this processor. The steps are those of the serial sweep to the bit.
// Cells is PlaneCells, ScaledCells, FarCells or ViewCells, each also as
// Private (a private grid's counts) and TakeBack (taking a walk's landings
// back); the walk is built for those in core/iteration_sweep.cpp.
// With choosing, the walk is the serial sweep's under the rule or weights.
template <typename Cells>
void WalkPieces(const Cells& grid, RandomGenerator& generator, const VertexPairs& vertices,
                std::int32_t vertexCount, std::span<const Piece> pieces, Walker& walker,
                Choosing* choosing = nullptr);

}  // namespace chaosplane::walk
