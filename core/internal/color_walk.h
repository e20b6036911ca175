// SPDX-License-Identifier: MIT
#pragma once

// The walk with the colour coordinate: the plain or the choosing walk's
// draws, choices and positions to the bit, with c moved toward each chosen
// vertex's palette position and the counted landings' palette entries added
// to the colour sums. A kernel of its own, so that the walk without colour
// keeps its code and timing. Internal to the sweeps.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "core/color_walk.h"
#include "core/internal/avx2_build.h"
#include "core/internal/choice_walk.h"
#include "core/internal/counting_walk.h"
#include "core/plane_state.h"
#include "core/random_generator.h"

#if defined(CHAOSPLANE_AVX2_BUILD)
#include <immintrin.h>
#endif

namespace chaosplane::walk {

// A palette entry widened to the sums' width, with a fourth channel of zero,
// so that one 32-byte add can take all three (see ColorSums' padding).
using WideEntry = std::array<std::uint64_t, 4>;

// The colour inputs made ready for the walk: the palette widened.
struct ColorTable {
  std::array<double, MaxVertices> positions{};
  double speed = 0.5;
  alignas(32) std::array<WideEntry, 256> entries{};
};

inline ColorTable ColorTableOf(const ColorWalk& color) {
  ColorTable table;
  table.positions = color.Positions;
  table.speed = color.Speed;
  for (std::size_t i = 0; i < table.entries.size(); ++i) {
    for (std::size_t ch = 0; ch < 3; ++ch) {
      table.entries[i][ch] = color.Palette[i][ch];
    }
  }
  return table;
}

// The palette entry of a colour coordinate, 0 <= c <= 2: min(255, floor(c * 256)),
// converted in 32 bits (one instruction, where a size_t takes a branch).
[[gnu::always_inline]] inline std::size_t EntryOf(double c) {
  return static_cast<std::size_t>(std::min(255, static_cast<std::int32_t>(c * 256.0)));
}

// Where the landing at (x, y) counts: the index of its cell, or none when it
// lies outside the grid's part of the plot (NaN included). Free of branches:
// an outside position is masked to zero before it is converted, so that no
// conversion can overflow, and its index is never used.
struct CellIndex {
  std::size_t index;
  bool inside;
};

template <typename Cells>
[[gnu::always_inline]] inline CellIndex PortableCellOf(const Cells& grid, double x, double y) {
  double cellX = x;
  double cellY = y;
  bool inside = false;
  if constexpr (kViewed<Cells>) {
    inside = (x >= grid.x0) & (x < grid.x1) & (y >= grid.y0) & (y < grid.y1);
    cellX = x - grid.x0;
    cellY = y - grid.y0;
  } else {
    inside = (x < 500.0) & (y < 500.0) & (x >= 0.0) & (y >= 0.0);
  }
  const std::uint64_t keep = 0U - std::uint64_t{inside};
  cellX = std::bit_cast<double>(std::bit_cast<std::uint64_t>(cellX) & keep);
  cellY = std::bit_cast<double>(std::bit_cast<std::uint64_t>(cellY) & keep);
  if constexpr (Cells::scaled) {
    const auto last = static_cast<double>(grid.side - 1);
    cellX = std::min(cellX * grid.scale, last);
    cellY = std::min(cellY * grid.scale, last);
  }
  // Whole cells below 32768, converted in 32 bits: one instruction each.
  const auto wholeX = static_cast<std::uint32_t>(static_cast<std::int32_t>(cellX));
  const auto wholeY = static_cast<std::uint32_t>(static_cast<std::int32_t>(cellY));
  return {std::size_t{wholeX} * static_cast<std::size_t>(grid.side) + std::size_t{wholeY}, inside};
}

// A count and its cell's three sums, or the sink's, where a landing goes.
struct ColorTarget {
  std::int32_t* count;
  std::uint64_t* sums;
};

// The landing's cell and sums, or the sinks outside; a select on the
// addresses, since inside and outside mix at random.
template <typename Cells>
[[gnu::always_inline]] inline ColorTarget ColorTargetOf(const Cells& grid, std::uint64_t* sums,
                                                        double x, double y,
                                                        const ColorTarget& sink) {
  const CellIndex cell = PortableCellOf(grid, x, y);
  const std::uintptr_t mask = 0U - std::uintptr_t{cell.inside};
  const auto pick = [mask](auto* inside, auto* outside) {
    return reinterpret_cast<decltype(inside)>((reinterpret_cast<std::uintptr_t>(inside) & mask) |
                                              (reinterpret_cast<std::uintptr_t>(outside) & ~mask));
  };
  return {pick(grid.cells + cell.index, sink.count), pick(sums + cell.index * 3, sink.sums)};
}

// Whether a landing on a count of the target grid is counted: not once the
// count is held at CounterLimit. Signed, so that the sink, which starts at
// the lowest count and takes fewer than 2^31 landings, is counted like any
// cell (its sums are the sink's, which nobody reads) and stays far below
// every true count: a branch that the sink does not take would be missed
// wherever landings inside and outside mix at random, as they do in a view
// or above a multiplier of 1; a count is almost never held.
[[gnu::always_inline]] inline bool Counted(std::int32_t count) { return count < CounterLimit; }

// Counts a landing with its colour. In the target grid a count held at
// CounterLimit stays, and so do its sums: a landing adds its colour only
// where it is counted. In a private grid it adds one and its colour with no
// limit, or takes both back.
template <typename Cells>
[[gnu::always_inline]] inline void CountColored(const ColorTarget& target, const WideEntry& entry,
                                                std::int32_t& largest) {
  if constexpr (!kPrivate<Cells>) {
    if (Counted(*target.count)) [[likely]] {
      ++*target.count;
      for (std::size_t ch = 0; ch < 3; ++ch) {
        target.sums[ch] += entry[ch];
      }
    }
    largest = std::max(largest, *target.count);
  } else if constexpr (Cells::privateCount == PrivateCount::TakeBack) {
    --*target.count;
    for (std::size_t ch = 0; ch < 3; ++ch) {
      target.sums[ch] -= entry[ch];
    }
  } else {
    ++*target.count;
    for (std::size_t ch = 0; ch < 3; ++ch) {
      target.sums[ch] += entry[ch];
    }
  }
}

// How a colour walk chooses its vertices.
// The plain walk: r mod n, one draw a step; without vertices no draw, and the
// walker heads for slot 0.
template <bool kDraws>
struct PlainColorChoice {
  FastRemainder remainder;

  std::uint32_t Choose(RandomGenerator& generator, std::uint32_t chosen) const {
    if constexpr (kDraws) {
      return remainder.Of(static_cast<std::uint32_t>(generator.Next()));
    } else {
      return chosen;
    }
  }
};

// Under a rule or weights: the choosing walk's choice, which moves the
// rule's memory on.
struct RuledColorChoice {
  WeightedChooser chooser;

  std::uint32_t Choose(RandomGenerator& generator, std::uint32_t) {
    return static_cast<std::uint32_t>(chooser.Choose(static_cast<std::uint32_t>(generator.Next())));
  }
};

// A landing still to count: its targets and its palette entry.
struct PendingColor {
  ColorTarget target;
  const WideEntry* entry;
};

#if defined(__SSE2__)

// The landing's count and sums, or the sinks outside the grid's part of the
// plot (NaN included), through the plain walk's cell index. With kInside the
// position is known to lie in the plane and the test is left out.
template <bool kInside, typename Cells>
[[gnu::always_inline]] inline ColorTarget ColorTargetAt(const Cells& grid, std::uint64_t* sums,
                                                        __m128d position, const ColorTarget& sink) {
  const std::size_t index = CellIndexOf(grid, position);
  ColorTarget target{grid.cells + index, sums + index * 3};
  if constexpr (!(kInside && !kViewed<Cells>)) {
    __m128d lower = _mm_setzero_pd();
    __m128d upper = _mm_set1_pd(500.0);
    if constexpr (kViewed<Cells>) {
      lower = _mm_set_pd(grid.y0, grid.x0);
      upper = _mm_set_pd(grid.y1, grid.x1);
    }
    const int inside =
        _mm_movemask_pd(_mm_and_pd(_mm_cmplt_pd(position, upper), _mm_cmpge_pd(position, lower)));
    // A conditional move, not a branch: inside and outside mix at random.
    asm("cmpl $3, %[inside]\n\tcmovne %[sinkCount], %[count]\n\tcmovne %[sinkSums], %[sums]"
        : [count] "+r"(target.count), [sums] "+r"(target.sums)
        : [inside] "r"(inside), [sinkCount] "r"(sink.count), [sinkSums] "r"(sink.sums)
        : "cc");
  }
  return target;
}

#endif

// The moving steps of a pass with the colour coordinate c. Each step is the
// plain walk's, x and y first, then c = (p_j - c) * S + c; the build has no
// fused multiply-add, so each product is rounded as the model's is. As in
// the plain walk, each landing's count and sums are fetched at once and
// counted `delay` steps later, in the order of the landings, so that several
// fetches are in flight beside the walker's chain. kInside leaves the
// landing test out (see LandsInsideEveryStep).
template <bool kInside, typename Cells, typename Choice>
void MoveColorWalker(const Cells& grid, std::uint64_t* sums, RandomGenerator& generator,
                     const VertexPairs& vertices, const ColorTable& color, Choice& choice,
                     double multiplier, std::int32_t steps, Walker& walker, double& c) {
  const Cells cells = grid;
  std::int32_t sinkCount = kSinkStartFor<Cells>;
  WideEntry sinkSums{};
  const ColorTarget sink{&sinkCount, sinkSums.data()};
  constexpr std::size_t kDelay = Cells::delay;
  std::array<PendingColor, kDelay> pending{};
  pending.fill({sink, &color.entries[0]});
  RandomGenerator local = generator;
  double coordinate = c;
  const double speed = color.speed;
  std::uint32_t chosen = walker.chosen;
  std::int32_t largest = walker.largest;
#if defined(__SSE2__)
  __m128d position = _mm_set_pd(walker.y, walker.x);
  const __m128d factor = _mm_set1_pd(multiplier);
  const auto move = [&] {
    chosen = choice.Choose(local, chosen);
    const __m128d vertex = _mm_load_pd(&vertices[chosen].x);
    position = _mm_add_pd(_mm_mul_pd(_mm_sub_pd(vertex, position), factor), position);
    coordinate = (color.positions[chosen] - coordinate) * speed + coordinate;
    return ColorTargetAt<kInside>(cells, sums, position, sink);
  };
#else
  double x = walker.x;
  double y = walker.y;
  const auto move = [&] {
    chosen = choice.Choose(local, chosen);
    const VertexPair& vertex = vertices[chosen];
    x = (vertex.x - x) * multiplier + x;
    y = (vertex.y - y) * multiplier + y;
    coordinate = (color.positions[chosen] - coordinate) * speed + coordinate;
    return ColorTargetOf(cells, sums, x, y, sink);
  };
#endif
  const auto step = [&](std::size_t slot) {
    const ColorTarget target = move();
    __builtin_prefetch(target.count);
    __builtin_prefetch(target.sums);
    __builtin_prefetch(target.sums + 2);
    CountColored<Cells>(pending[slot].target, *pending[slot].entry, largest);
    pending[slot] = {target, &color.entries[EntryOf(coordinate)]};
  };
  std::int32_t done = 0;
  for (; done + static_cast<std::int32_t>(kDelay) <= steps;
       done += static_cast<std::int32_t>(kDelay)) {
    for (std::size_t slot = 0; slot < kDelay; ++slot) {
      step(slot);
    }
  }
  std::size_t next = 0;
  for (; done < steps; ++done, ++next) {
    step(next);
  }
  for (std::size_t i = 0; i < kDelay; ++i) {
    const PendingColor& landing = pending[(next + i) % kDelay];
    CountColored<Cells>(landing.target, *landing.entry, largest);
  }
  generator = local;
#if defined(__SSE2__)
  walker = {_mm_cvtsd_f64(position), _mm_cvtsd_f64(_mm_unpackhi_pd(position, position)), chosen,
            largest};
#else
  walker = {x, y, chosen, largest};
#endif
  c = coordinate;
}

#if defined(CHAOSPLANE_AVX2_BUILD)

// A vertex with its palette position, as the walker's four lanes hold them.
struct alignas(32) ColorVertex {
  double x;
  double y;
  double p;
  double zero;
};

// Counts a landing with its colour as CountColored does, the three sums
// added in one 32-byte add whose fourth lane adds zero to the word after
// them (the next cell's first sum, or the sums' padding).
template <typename Cells>
[[gnu::always_inline, gnu::target("avx2,bmi2")]] inline void CountColoredWide(
    const ColorTarget& target, const WideEntry& entry, std::int32_t& largest) {
  auto* at = reinterpret_cast<__m256i*>(target.sums);
  const __m256i add = _mm256_load_si256(reinterpret_cast<const __m256i*>(entry.data()));
  if constexpr (!kPrivate<Cells>) {
    if (Counted(*target.count)) [[likely]] {
      ++*target.count;
      _mm256_storeu_si256(at, _mm256_add_epi64(_mm256_loadu_si256(at), add));
    }
    largest = std::max(largest, *target.count);
  } else if constexpr (Cells::privateCount == PrivateCount::TakeBack) {
    --*target.count;
    _mm256_storeu_si256(at, _mm256_sub_epi64(_mm256_loadu_si256(at), add));
  } else {
    ++*target.count;
    _mm256_storeu_si256(at, _mm256_add_epi64(_mm256_loadu_si256(at), add));
  }
}

// MoveColorWalker for processors with AVX2: x, y and c are the four lanes'
// first three, moved by one subtract, multiply and add, each lane the same
// operations as the scalar steps (no fused multiply-add), so the same bits.
template <bool kInside, typename Cells, typename Choice>
[[gnu::target("avx2,bmi2")]] inline void MoveColorWalkerWide(
    const Cells& grid, std::uint64_t* sums, RandomGenerator& generator, const VertexPairs& vertices,
    const ColorTable& color, Choice& choice, double multiplier, std::int32_t steps, Walker& walker,
    double& c) {
  const Cells cells = grid;
  std::array<ColorVertex, MaxVertices> table;
  for (std::size_t i = 0; i < table.size(); ++i) {
    table[i] = {vertices[i].x, vertices[i].y, color.positions[i], 0.0};
  }
  std::int32_t sinkCount = kSinkStartFor<Cells>;
  alignas(32) WideEntry sinkSums{};
  const ColorTarget sink{&sinkCount, sinkSums.data()};
  constexpr std::size_t kDelay = Cells::delay;
  std::array<PendingColor, kDelay> pending{};
  pending.fill({sink, &color.entries[0]});
  RandomGenerator local = generator;
  std::uint32_t chosen = walker.chosen;
  std::int32_t largest = walker.largest;
  __m256d point = _mm256_set_pd(0.0, c, walker.y, walker.x);
  const __m256d factor = _mm256_set_pd(color.speed, color.speed, multiplier, multiplier);
  // The loop's body in place, not a lambda, which would not take the
  // function's target.
  std::size_t slot = 0;
  for (std::int32_t done = 0; done < steps; ++done) {
    chosen = choice.Choose(local, chosen);
    const __m256d vertex = _mm256_load_pd(&table[chosen].x);
    point = _mm256_add_pd(_mm256_mul_pd(_mm256_sub_pd(vertex, point), factor), point);
    const ColorTarget target =
        ColorTargetAt<kInside>(cells, sums, _mm256_castpd256_pd128(point), sink);
    __builtin_prefetch(target.count);
    __builtin_prefetch(target.sums);
    __builtin_prefetch(target.sums + 3);
    CountColoredWide<Cells>(pending[slot].target, *pending[slot].entry, largest);
    const double coordinate = _mm_cvtsd_f64(_mm256_extractf128_pd(point, 1));
    pending[slot] = {target, &color.entries[EntryOf(coordinate)]};
    slot = (slot + 1) % kDelay;
  }
  for (std::size_t i = 0; i < kDelay; ++i) {
    const PendingColor& landing = pending[(slot + i) % kDelay];
    CountColoredWide<Cells>(landing.target, *landing.entry, largest);
  }
  generator = local;
  const __m128d xy = _mm256_castpd256_pd128(point);
  walker = {_mm_cvtsd_f64(xy), _mm_cvtsd_f64(_mm_unpackhi_pd(xy, xy)), chosen, largest};
  c = _mm_cvtsd_f64(_mm256_extractf128_pd(point, 1));
}

// A landing still to count in the narrow walk: its count, and in one word
// its cell's index (low half) and its palette entry's byte offset (high half).
struct NarrowLanding {
  std::int32_t* count;
  std::uint64_t cellAndEntry;
};

// MoveColorWalkerWide for a whole-plot grid of a side up to FarSide: the cell
// and the palette entry come out of one conversion of (x, y, c) and one
// multiply-add, as x * side + y and entry * 32, and a landing waits in two
// words. Outside the plane the count is the sink's and the sums are the
// padding's sink cell, at index side * side.
template <bool kInside, typename Cells, typename Choice>
[[gnu::target("avx2,bmi2")]] inline void MoveColorWalkerNarrow(
    const Cells& grid, std::uint64_t* sums, RandomGenerator& generator, const VertexPairs& vertices,
    const ColorTable& color, Choice& choice, double multiplier, std::int32_t steps, Walker& walker,
    double& c) {
  static_assert(Cells::scaled && !Cells::wideIndex && !kViewed<Cells>);
  std::int32_t* const counts = grid.cells;
  const auto* const entries = reinterpret_cast<const char*>(color.entries.data());
  std::array<ColorVertex, MaxVertices> table;
  for (std::size_t i = 0; i < table.size(); ++i) {
    table[i] = {vertices[i].x, vertices[i].y, color.positions[i], 0.0};
  }
  std::int32_t sinkCount = kSinkStartFor<Cells>;
  const auto sinkCell =
      static_cast<std::uint64_t>(grid.side) * static_cast<std::uint64_t>(grid.side);
  constexpr std::size_t kDelay = Cells::delay;
  RandomGenerator local = generator;
  std::uint32_t chosen = walker.chosen;
  std::int32_t largest = walker.largest;
  __m256d point = _mm256_set_pd(0.0, c, walker.y, walker.x);
  const __m256d factor = _mm256_set_pd(color.speed, color.speed, multiplier, multiplier);
  const __m256d scale = _mm256_set_pd(0.0, 256.0, grid.scale, grid.scale);
  const auto last = static_cast<double>(grid.side - 1);
  const __m256d highest = _mm256_set_pd(0.0, 255.0, last, last);
  const __m128i weights = _mm_set_epi16(0, 0, 0, 0, 0, 32, 1, static_cast<std::int16_t>(grid.side));
  // Where a waiting landing counts: inside the plane for sure, its cell's
  // index is all it needs; else its count too, the sink's outside.
  using Waiting = std::conditional_t<kInside, std::uint64_t, NarrowLanding>;
  std::array<Waiting, kDelay> ring{};
  Waiting* pending = ring.data();
  const auto count = [&](const Waiting& landing)
      __attribute__((always_inline, target("avx2,bmi2"))) {
    std::uint64_t cellAndEntry = 0;
    std::int32_t* at = nullptr;
    if constexpr (kInside) {
      cellAndEntry = landing;
      at = counts + static_cast<std::uint32_t>(cellAndEntry);
    } else {
      cellAndEntry = landing.cellAndEntry;
      at = landing.count;
    }
    const auto cell = static_cast<std::uint32_t>(cellAndEntry);
    const auto entry = static_cast<std::uint32_t>(cellAndEntry >> 32U);
    auto* cellSums = reinterpret_cast<__m256i*>(sums + std::size_t{cell} * 3);
    const __m256i add = _mm256_load_si256(reinterpret_cast<const __m256i*>(entries + entry));
    std::int32_t held = *at;
    if constexpr (!kPrivate<Cells>) {
      if (Counted(held)) [[likely]] {
        ++held;
        *at = held;
        _mm256_storeu_si256(cellSums, _mm256_add_epi64(_mm256_loadu_si256(cellSums), add));
      }
      largest = std::max(largest, held);
    } else if constexpr (Cells::privateCount == PrivateCount::TakeBack) {
      *at = held - 1;
      _mm256_storeu_si256(cellSums, _mm256_sub_epi64(_mm256_loadu_si256(cellSums), add));
    } else {
      *at = held + 1;
      _mm256_storeu_si256(cellSums, _mm256_add_epi64(_mm256_loadu_si256(cellSums), add));
    }
  };
  // A step's landing waits in the slot, after the landing that waited there
  // is counted (none in the ring's first round).
  const auto step = [&](std::size_t slot, bool counting)
      __attribute__((always_inline, target("avx2,bmi2"))) {
    chosen = choice.Choose(local, chosen);
    const __m256d vertex = _mm256_load_pd(&table[chosen].x);
    point = _mm256_add_pd(_mm256_mul_pd(_mm256_sub_pd(vertex, point), factor), point);
    const __m128i whole = _mm256_cvttpd_epi32(_mm256_min_pd(_mm256_mul_pd(point, scale), highest));
    auto cellAndEntry = static_cast<std::uint64_t>(
        _mm_cvtsi128_si64(_mm_madd_epi16(_mm_packs_epi32(whole, whole), weights)));
    std::int32_t* target = counts + static_cast<std::uint32_t>(cellAndEntry);
    if constexpr (!kInside) {
      const __m128d xy = _mm256_castpd256_pd128(point);
      const int inside = _mm_movemask_pd(
          _mm_and_pd(_mm_cmplt_pd(xy, _mm_set1_pd(500.0)), _mm_cmpge_pd(xy, _mm_setzero_pd())));
      // Conditional moves, not a branch: inside and outside mix at random.
      std::int32_t* sink = &sinkCount;
      asm("cmpl $3, %[inside]\n\tcmovne %[sink], %[target]\n\tcmovne %[sinkCell], %[cell]"
          : [target] "+r"(target), [cell] "+r"(cellAndEntry)
          : [inside] "r"(inside), [sink] "r"(sink), [sinkCell] "r"(sinkCell)
          : "cc");
    }
    const std::uint64_t* landingSums =
        sums + std::size_t{static_cast<std::uint32_t>(cellAndEntry)} * 3;
    __builtin_prefetch(target);
    __builtin_prefetch(landingSums);
    __builtin_prefetch(landingSums + 3);
    if (counting) {
      count(pending[slot]);
    }
    if constexpr (kInside) {
      pending[slot] = cellAndEntry;
    } else {
      pending[slot] = {target, cellAndEntry};
    }
  };
  const auto first =
      static_cast<std::int32_t>(std::min<std::int64_t>(steps, static_cast<std::int64_t>(kDelay)));
  for (std::int32_t slot = 0; slot < first; ++slot) {
    step(static_cast<std::size_t>(slot), false);
  }
  std::int32_t done = first;
  for (; done + static_cast<std::int32_t>(kDelay) <= steps;
       done += static_cast<std::int32_t>(kDelay)) {
    // Hides where the ring lives, so that its slots stay in memory.
    asm volatile("" : "+r"(pending));
#pragma GCC unroll 16
    for (std::size_t slot = 0; slot < kDelay; ++slot) {
      step(slot, true);
    }
  }
  std::size_t next = 0;
  for (; done < steps; ++done, ++next) {
    step(next, true);
  }
  // The landings still waiting, oldest first.
  const auto waiting = static_cast<std::size_t>(first);
  for (std::size_t i = 0; i < waiting; ++i) {
    count(pending[(next + i) % waiting]);
  }
  generator = local;
  const __m128d xy = _mm256_castpd256_pd128(point);
  walker = {_mm_cvtsd_f64(xy), _mm_cvtsd_f64(_mm_unpackhi_pd(xy, xy)), chosen, largest};
  c = _mm_cvtsd_f64(_mm256_extractf128_pd(point, 1));
}

// The wide walk out of line, compiled for AVX2 and BMI2 as a whole.
template <bool kInside, typename Cells, typename Choice>
[[gnu::noinline, gnu::target("avx2,bmi2"), gnu::flatten]] void MoveColorWalkerAvx2(
    const Cells& grid, std::uint64_t* sums, RandomGenerator& generator, const VertexPairs& vertices,
    const ColorTable& color, Choice& choice, double multiplier, std::int32_t steps, Walker& walker,
    double& c) {
  if constexpr (!Cells::wideIndex && !kViewed<Cells>) {
    MoveColorWalkerNarrow<kInside>(grid, sums, generator, vertices, color, choice, multiplier,
                                   steps, walker, c);
  } else {
    MoveColorWalkerWide<kInside>(grid, sums, generator, vertices, color, choice, multiplier, steps,
                                 walker, c);
  }
}

#endif

// The pass through the walk with or without the landing test, in the AVX2
// build where the processor has it.
template <typename Cells, typename Choice>
void MoveColorWalkerIn(bool inside, bool avx2, const Cells& grid, std::uint64_t* sums,
                       RandomGenerator& generator, const VertexPairs& vertices,
                       const ColorTable& color, Choice& choice, double multiplier,
                       std::int32_t steps, Walker& walker, double& c) {
#if defined(CHAOSPLANE_AVX2_BUILD)
  if (avx2 && ProcessorTakesAvx2Build()) {
    if (inside) {
      MoveColorWalkerAvx2<true>(grid, sums, generator, vertices, color, choice, multiplier, steps,
                                walker, c);
    } else {
      MoveColorWalkerAvx2<false>(grid, sums, generator, vertices, color, choice, multiplier, steps,
                                 walker, c);
    }
    return;
  }
#else
  static_cast<void>(avx2);
#endif
  if (inside) {
    MoveColorWalker<true>(grid, sums, generator, vertices, color, choice, multiplier, steps, walker,
                          c);
  } else {
    MoveColorWalker<false>(grid, sums, generator, vertices, color, choice, multiplier, steps,
                           walker, c);
  }
}

// A pass's moving steps with the colour, the rule's memory moved on as the
// walk without colour moves it: under a rule or weights (tables not null)
// by the choosing walk, else by the plain walk's last choices. avx2 false
// takes the baseline build on any processor.
template <typename Cells>
void MoveColorPass(const Cells& grid, std::uint64_t* sums, RandomGenerator& generator,
                   const VertexPairs& vertices, std::int32_t vertexCount,
                   const ChoiceTables* tables, const ColorTable& color, double multiplier,
                   std::int32_t steps, Walker& walker, double& c, std::int32_t& lastChoice,
                   std::int32_t& choiceBefore, bool avx2 = true) {
  if (steps <= 0) {
    return;
  }
  const auto used = static_cast<std::size_t>(std::max(vertexCount, 1));
  const bool inside =
      !kViewed<Cells> && LandsInsideEveryStep(vertices, used, multiplier, walker.x, walker.y);
  if (tables != nullptr) {
    const auto n = static_cast<std::int32_t>(tables->n);
    RuledColorChoice choice{WeightedChooser{*tables, lastChoice >= 0 ? lastChoice % n : lastChoice,
                                            choiceBefore >= 0 ? choiceBefore % n : choiceBefore}};
    MoveColorWalkerIn(inside, avx2, grid, sums, generator, vertices, color, choice, multiplier,
                      steps, walker, c);
    lastChoice = choice.chooser.lastChoice;
    choiceBefore = choice.chooser.choiceBefore;
    return;
  }
  if (vertexCount == 0) {
    walker.chosen = 0;
    PlainColorChoice<false> choice{FastRemainder(1)};
    MoveColorWalkerIn(inside, avx2, grid, sums, generator, vertices, color, choice, multiplier,
                      steps, walker, c);
    return;
  }
  PlainColorChoice<true> choice{FastRemainder(static_cast<std::uint32_t>(vertexCount))};
  MoveColorWalkerIn(inside, avx2, grid, sums, generator, vertices, color, choice, multiplier, steps,
                    walker, c);
  RememberPlainChoices(generator, vertexCount, steps, walker.chosen, lastChoice, choiceBefore);
}

}  // namespace chaosplane::walk
