// SPDX-License-Identifier: MIT
#pragma once

// The walk toward the images of affine maps: its choice among the maps, its
// steps and the counting of their landings in the cells of the state's
// window. A kernel of its own beside the vertex walk, chosen once a sweep.
// Internal to the sweeps.

#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif

#include "core/affine_maps.h"
#include "core/internal/choice_walk.h"
#include "core/internal/counting_walk.h"
#include "core/iteration_sweep.h"
#include "core/plane_state.h"
#include "core/random_generator.h"

namespace chaosplane::walk {

// A map's numbers as the step reads them: (a, c), (b, d) and (e, f), so that
// both new coordinates are made side by side; one cache line a map.
struct alignas(64) MapColumns {
  double ac[2];
  double bd[2];
  double ef[2];
};
using MapTable = std::array<MapColumns, MaxMaps>;

inline MapTable LoadMaps(const MapSet& maps) {
  MapTable table{};
  for (std::size_t i = 0; i < table.size(); ++i) {
    const AffineMap& map = maps.Maps[i];
    table[i] = {{map.A, map.C}, {map.B, map.D}, {map.E, map.F}};
  }
  return table;
}

// An N x N grid seen through the window: a landing's cell coordinates are
// ((x - X0) * N) / Side and ((Y0 + Side - y) * N) / Side, in that order of
// operations, and it counts when both lie in [0, N).
struct MapCells {
  std::int32_t side;
  std::int32_t* cells;
  double x0;
  double top;  // Y0 + Side
  double n;    // side as a double
  double window;
};

inline MapCells MapCellsOf(std::int32_t side, std::int32_t* cells, const MapWindow& window) {
  return {side, cells, window.X0, window.Y0 + window.Side, static_cast<double>(side), window.Side};
}

// The cell coordinates of a landing, as doubles.
struct MapCellPosition {
  double u;
  double v;
};

inline MapCellPosition MapCellOf(const MapCells& grid, double x, double y) {
  return {((x - grid.x0) * grid.n) / grid.window, ((grid.top - y) * grid.n) / grid.window};
}

// Where a landing at (x, y) counts: its cell, or sink outside the window
// (NaN included). Free of branches; a position outside is never converted.
template <typename Cells>
std::int32_t* MapTargetOf(const Cells& grid, double x, double y, std::int32_t* sink) {
  const MapCellPosition cell = MapCellOf(grid, x, y);
  const bool inside = (cell.u >= 0.0) & (cell.u < grid.n) & (cell.v >= 0.0) & (cell.v < grid.n);
  const std::uint64_t keep = 0U - std::uint64_t{inside};
  const auto keptU = std::bit_cast<double>(std::bit_cast<std::uint64_t>(cell.u) & keep);
  const auto keptV = std::bit_cast<double>(std::bit_cast<std::uint64_t>(cell.v) & keep);
  const std::size_t index = static_cast<std::size_t>(static_cast<std::uint32_t>(keptU)) *
                                static_cast<std::size_t>(grid.side) +
                            static_cast<std::size_t>(static_cast<std::uint32_t>(keptV));
  std::int32_t* const cellAddress = grid.cells + index;
  return inside ? cellAddress : sink;
}

#if defined(__SSE2__) && defined(__x86_64__)
// The same target with both cell coordinates made side by side, one vector
// operation for the two subtractions, the two products and the two
// divisions, each lane the scalar operation to the bit. The choice between
// cell and sink is a conditional move: inside and outside may mix at random.
template <typename Cells>
std::int32_t* PackedMapTargetOf(const Cells& grid, double x, double y, std::int32_t* sink) {
  const __m128d side = _mm_set1_pd(grid.n);
  const __m128d from = _mm_set_pd(grid.top, x);
  const __m128d taken = _mm_set_pd(y, grid.x0);
  const __m128d cell =
      _mm_div_pd(_mm_mul_pd(_mm_sub_pd(from, taken), side), _mm_set1_pd(grid.window));
  const __m128d inRange =
      _mm_and_pd(_mm_cmpge_pd(cell, _mm_setzero_pd()), _mm_cmplt_pd(cell, side));
  // Truncated cells in two 32-bit lanes (every side fits), combined as
  // u * side + v in a 64-bit lane.
  const __m128i cells = _mm_cvttpd_epi32(cell);
  const __m128i product = _mm_mul_epu32(cells, _mm_cvtsi32_si128(grid.side));
  const auto index = static_cast<std::uint64_t>(
      _mm_cvtsi128_si64(_mm_add_epi64(product, _mm_srli_epi64(cells, 32))));
  // An address, not a pointer, until it is known to be a cell or the sink.
  std::uintptr_t target = reinterpret_cast<std::uintptr_t>(grid.cells) + index * 4U;
  const auto sinkAddress = reinterpret_cast<std::uintptr_t>(sink);
  const int inside = _mm_movemask_pd(inRange);
  asm("cmpl $3, %[inside]\n\tcmovne %[sink], %[target]"
      : [target] "+r"(target)
      : [inside] "r"(inside), [sink] "r"(sinkAddress)
      : "cc");
  return reinterpret_cast<std::int32_t*>(target);
}
#endif

// The plain choice among n maps of weight 1: r mod n, as the vertex walk's.
struct PlainMapChooser {
  FastRemainder remainder;
  std::uint32_t chosen;

  std::uint32_t Choose(std::uint32_t r) {
    chosen = static_cast<std::uint32_t>(remainder.WideOf(r));
    return chosen;
  }
};

// How a sweep chooses among its maps: the tables of the rule or weights, as
// the vertex walk makes them, or none for the plain choice.
struct MapChoice {
  std::int32_t n;
  std::optional<ChoiceTables> tables;
  std::unique_ptr<UnitChoice> unit;

  // Throws std::invalid_argument when the weights are not usable or the
  // rule leaves a step no map of weight above 0.
  explicit MapChoice(const PlaneState& state);
};

// The step toward the image of (x, y) under the map, bit for bit the direct
// arithmetic: tx = a x + b y + e, ty = c x + d y + f, then x = (tx - x) m + x
// and y = (ty - y) m + y.
inline void MapStep(const MapColumns& map, double multiplier, double& x, double& y) {
  const double tx = map.ac[0] * x + map.bd[0] * y + map.ef[0];
  const double ty = map.ac[1] * x + map.bd[1] * y + map.ef[1];
  x = (tx - x) * multiplier + x;
  y = (ty - y) * multiplier + y;
}

// Walks the pieces in order, each moving step one draw, and counts the
// landings in grid (MapCells, or its Private and TakeBack forms); the rule's
// memory is moved on as the vertex walk moves it.
template <typename Cells>
void WalkMapPieces(const Cells& grid, RandomGenerator& generator, const MapTable& maps,
                   const MapChoice& choice, std::span<const Piece> pieces, Walker& walker,
                   std::int32_t& lastChoice, std::int32_t& choiceBefore);

}  // namespace chaosplane::walk

namespace chaosplane {

// The serial sweep of the state's maps into an N x N grid's cells seen
// through the state's window; largestCount as the vertex sweep keeps it.
std::int32_t SweepMaps(PlaneState& state, std::int32_t side, std::int32_t* cells,
                       RandomGenerator& generator, const ProgressSink& progress,
                       const PassSink& passDone, std::int32_t& largestCount);

}  // namespace chaosplane
