// SPDX-License-Identifier: MIT
#pragma once

// A hook into the sweep's walk for sweeps that split their steps: walks given
// pieces of passes from a given walker state. Internal to the sweeps.

#include <cstdint>
#include <span>

#include "core/counting_walk.h"
#include "core/random_generator.h"

namespace chaosplane::walk {

// A run of a pass's moving steps at one travel multiplier.
struct Piece {
  double multiplier;
  std::int32_t steps;
};

// Walks the pieces in order from walker with the draws of generator, counting
// the landings in grid, through the build of the walk that the serial sweep
// takes on this processor. The steps are those of the serial sweep to the bit.
void WalkPieces(const PlaneCells& grid, RandomGenerator& generator, const VertexPairs& vertices,
                std::int32_t vertexCount, std::span<const Piece> pieces, Walker& walker);
void WalkPieces(const ScaledCells& grid, RandomGenerator& generator, const VertexPairs& vertices,
                std::int32_t vertexCount, std::span<const Piece> pieces, Walker& walker);
void WalkPieces(const FarCells& grid, RandomGenerator& generator, const VertexPairs& vertices,
                std::int32_t vertexCount, std::span<const Piece> pieces, Walker& walker);
// The same walks into a private grid.
void WalkPieces(const Private<PlaneCells>& grid, RandomGenerator& generator,
                const VertexPairs& vertices, std::int32_t vertexCount,
                std::span<const Piece> pieces, Walker& walker);
void WalkPieces(const Private<ScaledCells>& grid, RandomGenerator& generator,
                const VertexPairs& vertices, std::int32_t vertexCount,
                std::span<const Piece> pieces, Walker& walker);
void WalkPieces(const Private<FarCells>& grid, RandomGenerator& generator,
                const VertexPairs& vertices, std::int32_t vertexCount,
                std::span<const Piece> pieces, Walker& walker);
// The same walks taking their landings back.
void WalkPieces(const TakeBack<PlaneCells>& grid, RandomGenerator& generator,
                const VertexPairs& vertices, std::int32_t vertexCount,
                std::span<const Piece> pieces, Walker& walker);
void WalkPieces(const TakeBack<ScaledCells>& grid, RandomGenerator& generator,
                const VertexPairs& vertices, std::int32_t vertexCount,
                std::span<const Piece> pieces, Walker& walker);
void WalkPieces(const TakeBack<FarCells>& grid, RandomGenerator& generator,
                const VertexPairs& vertices, std::int32_t vertexCount,
                std::span<const Piece> pieces, Walker& walker);

}  // namespace chaosplane::walk
