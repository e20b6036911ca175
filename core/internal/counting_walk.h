// SPDX-License-Identifier: MIT
#pragma once

// The inner loop of a sweep: the walker's moving steps and the counting of
// their landings. Internal to the sweep.

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <type_traits>

#include "core/count_grid.h"
#include "core/internal/landing.h"
#include "core/plane_state.h"
#include "core/random_generator.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace chaosplane::walk {

// Vertex coordinates converted to double once per sweep, x and y side by side
// so that one load fetches both.
struct alignas(16) VertexPair {
  double x;
  double y;
};
using VertexPairs = std::array<VertexPair, MaxVertices>;

// The points every slot's vertex stands for, exact coordinates included.
inline VertexPairs LoadVertices(const PlaneState& state) {
  VertexPairs table{};
  for (std::size_t i = 0; i < table.size(); ++i) {
    table[i] = {state.ExactX[i], state.ExactY[i]};
  }
  return table;
}

// The rule's memory after moving steps of the plain walk, which keeps only
// the last choice: the one before it is read again from the generator (as it
// is after those steps), stepped back to the draw that made it.
inline void RememberPlainChoices(RandomGenerator generator, std::int32_t vertexCount,
                                 std::int64_t moving, std::uint32_t chosen,
                                 std::int32_t& lastChoice, std::int32_t& choiceBefore) {
  if (vertexCount <= 0 || moving <= 0) {
    return;
  }
  if (moving == 1) {
    choiceBefore = lastChoice;
  } else {
    generator.StepBack();
    generator.StepBack();
    choiceBefore = RandomIndex(generator, vertexCount);
  }
  lastChoice = static_cast<std::int32_t>(chosen);
}

struct Walker {
  double x;
  double y;
  std::uint32_t chosen;
  std::int32_t largest;  // the largest count that a step has left in a cell
};

// The plane's own grid: cell (x, y) of a landing is its truncated position.
//
// Each landing's cell is counted `delay` steps after the landing, and fetched
// into the cache as soon as it is known: the counts of several steps are then
// in flight at once instead of each waiting for its cache line. The plane's
// 1 MB grid mostly sits in the cache; a big grid waits on main memory longer.
struct PlaneCells {
  static constexpr std::int32_t side = PlaneSize;
  static constexpr bool scaled = false;
  static constexpr bool wideIndex = false;
  static constexpr std::size_t delay = 16;
  std::int32_t* cells;
  double scale;  // unused, 1
};

// A finer grid of any side: the position is scaled by side / 500 first.
// Its counts trail the landings further than the plane's: a grid of 2000
// (16 MB) waits on the last cache level and a bigger one on main memory,
// whose latency differs from host to host, so that more misses must be in
// flight at once to keep pace with the walker.
// Sides above 32767 (the fine grids) take a wide cell index (see CellIndexOf).
template <std::size_t kDelay, bool kWideIndex>
struct ScaledCellsAt {
  std::int32_t side;
  static constexpr bool scaled = true;
  static constexpr bool wideIndex = kWideIndex;
  static constexpr std::size_t delay = kDelay;
  std::int32_t* cells;
  double scale;
};
// Grids up to FarSide, and the bigger ones, far from the cache.
using ScaledCells = ScaledCellsAt<64, false>;
using FarCells = ScaledCellsAt<128, true>;
inline constexpr std::int32_t FarSide = 2048;

// A grid that counts only the landings in the square [x0, x0 + side) x
// [y0, y0 + side) of the plot: the position is moved by the square's corner
// and scaled by grid side / square side.
struct ViewCells {
  std::int32_t side;
  static constexpr bool scaled = true;
  static constexpr bool wideIndex = true;
  static constexpr std::size_t delay = 32;
  std::int32_t* cells;
  double scale;
  double x0;
  double y0;
  double x1;  // x0 + the square's side
  double y1;
};

// The cells of a grid of that side that counts only the view's square.
inline ViewCells ViewCellsOf(std::int32_t side, std::int32_t* cells, const PlotView& view) {
  return {side,
          cells,
          static_cast<double>(side) / view.Side,
          view.X,
          view.Y,
          view.X + view.Side,
          view.Y + view.Side};
}

// ViewCells, also as the Private or TakeBack cells of a split sweep.
template <typename Cells>
inline constexpr bool kViewed = std::is_base_of_v<ViewCells, Cells>;

// The same cells in a split sweep's private grid, whose counts cannot reach
// either limit in a round: each landing adds one with no limit and no
// largest count kept (adding the grid to the target finds that), or, to take
// a walk's counts back, takes one where the same walk added one.
enum class PrivateCount { Add, TakeBack };

template <typename Cells, PrivateCount kHow>
struct PrivateCells : Cells {
  static constexpr PrivateCount privateCount = kHow;
};

template <typename Cells>
using Private = PrivateCells<Cells, PrivateCount::Add>;
template <typename Cells>
using TakeBack = PrivateCells<Cells, PrivateCount::TakeBack>;

template <typename Cells>
inline constexpr bool kPrivate = requires {
  Cells::privateCount;
};

// Adds one to a count unless it has reached CounterLimit; returns the count.
// Counts are never negative, so "below the limit" is one unsigned compare,
// and the carry of that compare is the one to add: on x86-64 it is written as
// those two instructions, since compilers make three of it. (The sink, which
// starts negative, compares as large and stays where it is.)
inline std::int32_t CountOne(std::int32_t* cell) {
  std::int32_t count = *cell;
#if defined(__x86_64__)
  asm("cmpl %[limit], %[count]\n\tadcl $0, %[count]"
      : [count] "+r"(count)
      : [limit] "i"(CounterLimit)
      : "cc");
#else
  count += static_cast<std::int32_t>(static_cast<std::uint32_t>(count) <
                                     static_cast<std::uint32_t>(CounterLimit));
#endif
  *cell = count;
  return count;
}

// Where landings outside the plane count: a cell that nobody reads. It starts
// below zero, so CountOne leaves it there, out of the way of the largest count.
inline constexpr std::int32_t kSinkStart = -2147483647 - 1;

// Counts one landing at target and raises largest to its count, or, in a
// private grid, adds or takes back one (its sink starts at zero).
template <typename Cells>
inline void CountAt(std::int32_t* target, std::int32_t& largest) {
  if constexpr (!kPrivate<Cells>) {
    largest = std::max(largest, CountOne(target));
  } else if constexpr (Cells::privateCount == PrivateCount::TakeBack) {
    --*target;
  } else {
    ++*target;
  }
}

template <typename Cells>
inline constexpr std::int32_t kSinkStartFor = kPrivate<Cells> ? 0 : kSinkStart;

// Whether every step of a pass is sure to land in the plane, so that the
// landing test can be left out: the multiplier lies in [0, 1], the walker
// starts in the plane and every vertex it can head for lies in [0, 499]. Each
// step then moves the walker to a point between itself and a vertex; with the
// rounding of the three operations it can overshoot the larger end by at most
// a few units in the last place, which stays below 500, and it cannot drop
// below zero when both ends are at or above zero.
inline bool LandsInsideEveryStep(const VertexPairs& vertices, std::size_t used, double multiplier,
                                 double x, double y) {
  const auto inPlane = [](double value) { return value >= 0.0 && value < 500.0; };
  const auto onVertexRange = [](double value) { return value >= 0.0 && value <= 499.0; };
  if (!(multiplier >= 0.0 && multiplier <= 1.0) || !inPlane(x) || !inPlane(y)) {
    return false;
  }
  return std::all_of(vertices.begin(), vertices.begin() + static_cast<std::ptrdiff_t>(used),
                     [&](const VertexPair& v) { return onVertexRange(v.x) && onVertexRange(v.y); });
}

// Where a landing at (x, y) counts, without vector instructions: its cell, or
// sink when it lies outside the grid's part of the plot (NaN included).
template <typename Cells>
std::int32_t* PortableTargetOf(const Cells& grid, double x, double y, std::int32_t* sink) {
  double cellX = x;
  double cellY = y;
  bool inside = false;
  if constexpr (kViewed<Cells>) {
    inside = x >= grid.x0 && x < grid.x1 && y >= grid.y0 && y < grid.y1;
    cellX = x - grid.x0;
    cellY = y - grid.y0;
  } else {
    inside = LandPortable(x, y).inside != 0U;
  }
  if (!inside) {
    return sink;
  }
  if constexpr (Cells::scaled) {
    const auto last = static_cast<double>(grid.side - 1);
    cellX = std::min(cellX * grid.scale, last);
    cellY = std::min(cellY * grid.scale, last);
  }
  const std::size_t index = static_cast<std::size_t>(cellX) * static_cast<std::size_t>(grid.side) +
                            static_cast<std::size_t>(cellY);
  return grid.cells + index;
}

#if defined(__SSE2__)

// The cell of a position known to lie in the plane, as an offset into the grid.
template <typename Cells>
std::uint32_t CellIndexOf(const Cells& grid, __m128d position) {
  __m128d cellPosition = position;
  if constexpr (kViewed<Cells>) {
    cellPosition = _mm_sub_pd(position, _mm_set_pd(grid.y0, grid.x0));
  }
  if constexpr (Cells::scaled) {
    const auto last = static_cast<double>(grid.side - 1);
    cellPosition = _mm_min_pd(_mm_mul_pd(cellPosition, _mm_set1_pd(grid.scale)), _mm_set1_pd(last));
  }
  const __m128i cells = _mm_cvttpd_epi32(cellPosition);
  if constexpr (Cells::wideIndex) {
    // Truncated cells in two 32-bit lanes, combined as x * side + y in a 64-bit
    // lane: a side up to CountGrid::MaxFineSide, whose cells' index stays
    // below 2^30, where a 16-bit side could not hold 32768.
    const __m128i product = _mm_mul_epu32(cells, _mm_cvtsi32_si128(grid.side));
    return static_cast<std::uint32_t>(
        _mm_cvtsi128_si32(_mm_add_epi64(product, _mm_srli_epi64(cells, 32))));
  }
  // Truncated cells in two 32-bit lanes, narrowed to 16 bits (every side up
  // to 32767 fits) and combined as x * side + y in one multiply-add.
  const __m128i weights = _mm_set_epi16(0, 0, 0, 0, 0, 0, 1, static_cast<std::int16_t>(grid.side));
  return static_cast<std::uint32_t>(
      _mm_cvtsi128_si32(_mm_madd_epi16(_mm_packs_epi32(cells, cells), weights)));
}

// The address to count a landing at: its cell, or the sink outside the plane
// (NaN included). Free of branches; out-of-plane positions are converted but
// their cell is never used. With kInside, the position is known to be in the
// plane and the test is left out.
template <bool kInside, typename Cells>
std::uintptr_t TargetOf(const Cells& grid, __m128d position, std::uintptr_t sink) {
  const std::uintptr_t cellAddress = reinterpret_cast<std::uintptr_t>(grid.cells) +
                                     std::uintptr_t{CellIndexOf(grid, position)} * 4U;
  if constexpr (kInside && !kViewed<Cells>) {
    return cellAddress;
  } else {
    __m128d lower = _mm_setzero_pd();
    __m128d upper = _mm_set1_pd(500.0);
    if constexpr (kViewed<Cells>) {
      lower = _mm_set_pd(grid.y0, grid.x0);
      upper = _mm_set_pd(grid.y1, grid.x1);
    }
    const __m128d inRange =
        _mm_and_pd(_mm_cmplt_pd(position, upper), _mm_cmpge_pd(position, lower));
    // Inside and outside mix at random, so the choice must be a conditional
    // move, not a branch; compilers turn a plain select into a branch here.
    std::uintptr_t target = cellAddress;
    const int inside = _mm_movemask_pd(inRange);
    asm("cmpl $3, %[inside]\n\tcmovne %[sink], %[target]"
        : [target] "+r"(target)
        : [inside] "r"(inside), [sink] "r"(sink)
        : "cc");
    return target;
  }
}

// The moving steps of a pass, bit for bit the direct loop of the model: the
// same draws, the same products and sums, the same landing test and counts.
// kInside leaves the landing test out (see LandsInsideEveryStep).
template <bool kHasVertices, bool kInside, typename Cells>
void MoveWalker(const Cells& grid, RandomGenerator& generator, const VertexPairs& vertices,
                FastRemainder remainder, double multiplier, std::int32_t steps, Walker& walker) {
  // A copy the counts cannot alias, so that its side and scale stay in
  // registers instead of being read again after every count.
  const Cells cells = grid;
  std::int32_t sink = kSinkStartFor<Cells>;
  const auto sinkAddress = reinterpret_cast<std::uintptr_t>(&sink);
  constexpr std::size_t kDelay = Cells::delay;
  // The landings still to count, in a ring of kDelay slots in memory.
  std::array<std::uintptr_t, kDelay> ring{};
  ring.fill(sinkAddress);
  std::uintptr_t* pending = ring.data();
  __m128d position = _mm_set_pd(walker.y, walker.x);
  const __m128d factor = _mm_set1_pd(multiplier);
  std::uint64_t chosen = walker.chosen;
  std::int32_t largest = walker.largest;
  RandomGenerator local = generator;

  const auto move = [&] {
    if constexpr (kHasVertices) {
      chosen = remainder.WideOf(static_cast<std::uint32_t>(local.Next()));
    }
    const __m128d vertex = _mm_load_pd(&vertices[chosen].x);
    position = _mm_add_pd(_mm_mul_pd(_mm_sub_pd(vertex, position), factor), position);
  };
  const auto land = [&](__m128d landing, std::size_t slot) {
    const std::uintptr_t target = TargetOf<kInside>(cells, landing, sinkAddress);
    _mm_prefetch(reinterpret_cast<const char*>(target), _MM_HINT_T0);
    CountAt<Cells>(reinterpret_cast<std::int32_t*>(pending[slot]), largest);
    pending[slot] = target;
  };
  // Each landing is tested one step late, after the next move. The move's
  // operations then come first in program order, and the processor, which
  // serves the oldest operations first, does not hold the walker's chain back
  // for the test of the landing it has just made.
  const auto step = [&](std::size_t slot) {
    __m128d previous = position;
    move();
    // Ties the test to the end of the move: compilers otherwise move it
    // back up, next to the sum that made the landing.
    asm("" : "+x"(previous) : "x"(position));
    land(previous, slot);
  };

  if (steps > 0) {
    move();
    const std::int32_t lagged = steps - 1;
    constexpr auto kBatch = static_cast<std::int32_t>(kDelay);
    std::int32_t done = 0;
    for (; done + kBatch <= lagged; done += kBatch) {
      // Hides where the ring lives, so that its slots stay in memory: held
      // in registers, they crowd out the walk's own values, which then spill.
      asm volatile("" : "+r"(pending));
#pragma GCC unroll 16
      for (std::size_t slot = 0; slot < kDelay; ++slot) {
        step(slot);
      }
    }
    const auto rest = static_cast<std::size_t>(lagged - done);
    std::size_t next = 0;
    for (; next < rest; ++next) {
      step(next);
    }
    land(position, next % kDelay);
    next = (next + 1) % kDelay;
    for (std::size_t i = 0; i < kDelay; ++i) {
      const std::uintptr_t target = pending[(next + i) % kDelay];
      CountAt<Cells>(reinterpret_cast<std::int32_t*>(target), largest);
    }
  }

  generator = local;
  walker = {_mm_cvtsd_f64(position), _mm_cvtsd_f64(_mm_unpackhi_pd(position, position)),
            static_cast<std::uint32_t>(chosen), largest};
}

#else

// The same steps without vector instructions: the portable landing test and
// each count made at once.
// kInside changes nothing here: the test is cheap enough to keep.
template <bool kHasVertices, bool kInside, typename Cells>
void MoveWalker(const Cells& grid, RandomGenerator& generator, const VertexPairs& vertices,
                FastRemainder remainder, double multiplier, std::int32_t steps, Walker& walker) {
  double x = walker.x;
  double y = walker.y;
  std::uint32_t chosen = walker.chosen;
  std::int32_t largest = walker.largest;
  RandomGenerator local = generator;
  std::int32_t sink = kSinkStartFor<Cells>;
  for (std::int32_t i = 0; i < steps; ++i) {
    if constexpr (kHasVertices) {
      chosen = remainder.Of(static_cast<std::uint32_t>(local.Next()));
    }
    x = (vertices[chosen].x - x) * multiplier + x;
    y = (vertices[chosen].y - y) * multiplier + y;
    CountAt<Cells>(PortableTargetOf(grid, x, y, &sink), largest);
  }
  generator = local;
  walker = {x, y, chosen, largest};
}

#endif

// A walk under a choice rule or weights: their tables, and the rule's memory,
// the last two choices (-1: none), which the walk moves on.
struct ChoiceTables;
struct UnitChoice;
struct Choosing {
  const ChoiceTables* tables;
  const UnitChoice* unit;  // with equal weights, else null
  std::int32_t lastChoice;
  std::int32_t choiceBefore;

  bool operator==(const Choosing& other) const {
    return lastChoice == other.lastChoice && choiceBefore == other.choiceBefore;
  }
};

// A run of a pass's moving steps at one travel multiplier.
struct Piece {
  double multiplier;
  std::int32_t steps;
};

// Walks the pieces in order from walker with the draws of generator, counting
// the landings in grid, through the build of the walk that the serial sweep
// takes on this processor: the hook for sweeps that split their steps. The
// steps are those of the serial sweep to the bit. Cells is PlaneCells,
// ScaledCells, FarCells or ViewCells, each also as Private (a private grid's
// counts) and TakeBack (taking a walk's landings back); the walk is built for
// those in core/iteration_sweep.cpp. With choosing, the walk is the serial
// sweep's under the rule or weights.
template <typename Cells>
void WalkPieces(const Cells& grid, RandomGenerator& generator, const VertexPairs& vertices,
                std::int32_t vertexCount, std::span<const Piece> pieces, Walker& walker,
                Choosing* choosing = nullptr);

}  // namespace chaosplane::walk
