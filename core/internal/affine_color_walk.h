// SPDX-License-Identifier: MIT
#pragma once

// The walk toward the images of affine maps with the colour coordinate: the
// maps walk's draws, choices, positions and counts to the bit, with c moved
// toward each chosen map's palette position just after x and y, and each
// counted landing's palette entry added to its cell's colour sums. Internal
// to the sweeps.

#include <cstdint>
#include <span>

#include "core/count_grid.h"
#include "core/internal/affine_walk.h"
#include "core/internal/color_walk.h"
#include "core/iteration_sweep.h"
#include "core/plane_state.h"
#include "core/random_generator.h"

namespace chaosplane::walk {

// A walker under maps with its colour coordinate and its memory of the last
// choices.
struct ColorMapWalker {
  Walker at;
  double c;
  std::int32_t lastChoice;
  std::int32_t choiceBefore;
};

// The state's walker, its colour and memory, as a sweep starts from it.
ColorMapWalker ColorMapWalkerOf(const PlaneState& state);

// The walker written back into the state after a sweep that moved it: its
// position, last choice, cell in the plane's own grid through the window,
// the rule's memory and its colour.
void LeaveColorMapWalker(const ColorMapWalker& walker, PlaneState& state);

// Walks the pieces in order, each moving step one draw, and counts the
// landings with their colours in grid (MapCells, or its Private and TakeBack
// forms) and sums, three a cell; the rule's memory is moved on as the maps
// walk moves it.
template <typename Cells>
void WalkColorMapPieces(const Cells& grid, std::uint64_t* sums, RandomGenerator& generator,
                        const MapTable& maps, const MapChoice& choice, const ColorTable& color,
                        std::span<const Piece> pieces, ColorMapWalker& walker);

}  // namespace chaosplane::walk

namespace chaosplane {

// The serial sweep of the state's maps with the colour coordinate into grid,
// seen through the state's window, and its colour sums; raises grid.MaxHits
// as the maps sweep does. Throws std::invalid_argument, before anything
// changes, as the maps sweep does.
std::int32_t SweepColorMaps(PlaneState& state, CountGrid& grid, std::uint64_t* sums,
                            const walk::ColorTable& color, RandomGenerator& generator,
                            const ProgressSink& progress, const PassSink& passDone);

}  // namespace chaosplane
