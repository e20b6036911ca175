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

#include "core/internal/choice_walk.h"
#include "core/internal/counting_walk.h"
#include "core/plane_state.h"
#include "core/random_generator.h"

namespace chaosplane::walk {

// The colour inputs made ready for the walk: the palette widened to the
// sums' width.
struct ColorTable {
  std::array<double, MaxVertices> positions{};
  double speed = 0.5;
  std::array<std::array<std::uint64_t, 3>, 256> entries{};
};

// The palette entry of a colour coordinate, c >= 0: min(255, floor(c * 256)).
inline std::size_t EntryOf(double c) {
  return std::min<std::size_t>(255, static_cast<std::size_t>(c * 256.0));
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
CellIndex PortableCellOf(const Cells& grid, double x, double y) {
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
  return {static_cast<std::size_t>(cellX) * static_cast<std::size_t>(grid.side) +
              static_cast<std::size_t>(cellY),
          inside};
}

// A count and its cell's three sums, or the sink's, where a landing goes.
struct ColorTarget {
  std::int32_t* count;
  std::uint64_t* sums;
};

// The landing's cell and sums, or the sinks outside; a select on the
// addresses, since inside and outside mix at random.
template <typename Cells>
ColorTarget ColorTargetOf(const Cells& grid, std::uint64_t* sums, double x, double y,
                          const ColorTarget& sink) {
  const CellIndex cell = PortableCellOf(grid, x, y);
  const std::uintptr_t mask = 0U - std::uintptr_t{cell.inside};
  const auto pick = [mask](auto* inside, auto* outside) {
    return reinterpret_cast<decltype(inside)>((reinterpret_cast<std::uintptr_t>(inside) & mask) |
                                              (reinterpret_cast<std::uintptr_t>(outside) & ~mask));
  };
  return {pick(grid.cells + cell.index, sink.count), pick(sums + cell.index * 3, sink.sums)};
}

// Counts a landing with its colour. In the target grid a count held at
// CounterLimit stays, and so do its sums: a landing adds its colour only
// where it is counted (the sink, below zero, is never counted). In a private
// grid it adds one and its colour with no limit, or takes both back.
template <typename Cells>
inline void CountColored(const ColorTarget& target, const std::array<std::uint64_t, 3>& entry,
                         std::int32_t& largest) {
  if constexpr (!kPrivate<Cells>) {
    const std::int32_t count = *target.count;
    const std::uint32_t counted = static_cast<std::uint32_t>(count) <
                                  static_cast<std::uint32_t>(CounterLimit);
    const std::int32_t now = count + static_cast<std::int32_t>(counted);
    *target.count = now;
    largest = std::max(largest, now);
    const std::uint64_t keep = 0U - std::uint64_t{counted};
    for (std::size_t ch = 0; ch < 3; ++ch) {
      target.sums[ch] += entry[ch] & keep;
    }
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
struct PlainColorChoice {
  FastRemainder remainder;
  bool draws;

  std::uint32_t Choose(RandomGenerator& generator, std::uint32_t chosen) const {
    return draws ? remainder.Of(static_cast<std::uint32_t>(generator.Next())) : chosen;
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

// The moving steps of a pass with the colour coordinate c. Each step is the
// plain walk's, x and y first, then c = (p_j - c) * S + c; the build has no
// fused multiply-add, so each product is rounded as the model's is.
template <typename Cells, typename Choice>
void MoveColorWalker(const Cells& grid, std::uint64_t* sums, RandomGenerator& generator,
                     const VertexPairs& vertices, const ColorTable& color, Choice& choice,
                     double multiplier, std::int32_t steps, Walker& walker, double& c) {
  const Cells cells = grid;
  std::int32_t sinkCount = kSinkStartFor<Cells>;
  std::array<std::uint64_t, 3> sinkSums{};
  const ColorTarget sink{&sinkCount, sinkSums.data()};
  RandomGenerator local = generator;
  double x = walker.x;
  double y = walker.y;
  double coordinate = c;
  const double speed = color.speed;
  std::uint32_t chosen = walker.chosen;
  std::int32_t largest = walker.largest;
  for (std::int32_t i = 0; i < steps; ++i) {
    chosen = choice.Choose(local, chosen);
    const VertexPair& vertex = vertices[chosen];
    x = (vertex.x - x) * multiplier + x;
    y = (vertex.y - y) * multiplier + y;
    coordinate = (color.positions[chosen] - coordinate) * speed + coordinate;
    CountColored<Cells>(ColorTargetOf(cells, sums, x, y, sink), color.entries[EntryOf(coordinate)],
                        largest);
  }
  generator = local;
  walker = {x, y, chosen, largest};
  c = coordinate;
}

// A pass's moving steps with the colour, the rule's memory moved on as the
// walk without colour moves it: under a rule or weights (tables not null)
// by the choosing walk, else by the plain walk's last choices.
template <typename Cells>
void MoveColorPass(const Cells& grid, std::uint64_t* sums, RandomGenerator& generator,
                   const VertexPairs& vertices, std::int32_t vertexCount,
                   const ChoiceTables* tables, const ColorTable& color, double multiplier,
                   std::int32_t steps, Walker& walker, double& c, std::int32_t& lastChoice,
                   std::int32_t& choiceBefore) {
  if (steps <= 0) {
    return;
  }
  if (tables != nullptr) {
    const auto n = static_cast<std::int32_t>(tables->n);
    RuledColorChoice choice{WeightedChooser{*tables, lastChoice >= 0 ? lastChoice % n : lastChoice,
                                            choiceBefore >= 0 ? choiceBefore % n : choiceBefore}};
    MoveColorWalker(grid, sums, generator, vertices, color, choice, multiplier, steps, walker, c);
    lastChoice = choice.chooser.lastChoice;
    choiceBefore = choice.chooser.choiceBefore;
    return;
  }
  if (vertexCount == 0) {
    walker.chosen = 0;
  }
  PlainColorChoice choice{FastRemainder(static_cast<std::uint32_t>(std::max(vertexCount, 1))),
                          vertexCount > 0};
  MoveColorWalker(grid, sums, generator, vertices, color, choice, multiplier, steps, walker, c);
  RememberPlainChoices(generator, vertexCount, steps, walker.chosen, lastChoice, choiceBefore);
}

}  // namespace chaosplane::walk
