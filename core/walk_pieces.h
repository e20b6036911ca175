// SPDX-License-Identifier: MIT
#pragma once

// A hook into the sweep's walk for sweeps that split their steps: walks given
// pieces of passes from a given walker state. Internal to the sweeps.

#include <cstdint>
#include <span>

#include "core/counting_walk.h"
#include "core/random_generator.h"

namespace chaosplane::walk {

struct AllowedSet;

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
// With weights (and no rule), each step's vertex is the weighted choice of
// its draw, as the serial sweep's weighted walk makes it.
template <typename Cells>
void WalkPieces(const Cells& grid, RandomGenerator& generator, const VertexPairs& vertices,
                std::int32_t vertexCount, std::span<const Piece> pieces, Walker& walker,
                const AllowedSet* weights = nullptr);

}  // namespace chaosplane::walk
