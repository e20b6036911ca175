// SPDX-License-Identifier: MIT
#pragma once

// The walk under a vertex-choice rule or weights: one draw r per moving step,
// as without them, but the vertex is the first allowed one whose running sum
// of weights exceeds r mod W (W the allowed vertices' total weight), where
// the allowed vertices depend on the last two choices. Internal to the sweep.

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "core/counting_walk.h"
#include "core/plane_state.h"
#include "core/random_generator.h"

namespace chaosplane::walk {

// The vertices one state of the rule's memory allows, in increasing index
// order, with their running sums of weight.
struct AllowedSet {
  FastRemainder remainder{1};
  std::uint32_t count = 0;
  std::array<std::uint8_t, MaxVertices> vertex{};
  std::array<std::uint32_t, MaxVertices> runningSum{};  // up to and including vertex[i]

  // The choice for a draw: the first allowed vertex whose running sum
  // exceeds r mod W.
  std::uint32_t Choose(std::uint32_t r, bool unitWeights) const {
    const std::uint32_t t = remainder.Of(r);
    if (unitWeights) {
      return vertex[t];  // running sum i + 1 first exceeds t at i = t
    }
    // Branch-free binary search for the first running sum above t.
    std::uint32_t first = 0;
    std::uint32_t length = count;
    while (length > 1) {
      const std::uint32_t half = length / 2;
      first = runningSum[first + half - 1] <= t ? first + half : first;
      length -= half;
    }
    return vertex[first];
  }
};

// What the rule allows in each state of its memory: states 0 .. n - 1 after
// a last choice p1 = state (with the rule in force), state n when nothing is
// forbidden (no choice yet, or AfterRepeat with p1 != p2).
struct ChoiceTables {
  std::uint32_t n = 0;
  bool afterRepeat = false;
  bool unitWeights = true;
  std::vector<AllowedSet> sets;

  // Requires 1 <= n <= MaxVertices and a rule that leaves every state a vertex.
  explicit ChoiceTables(const PlaneState& state)
      : n(static_cast<std::uint32_t>(state.VertexCount)), afterRepeat(state.Rule.AfterRepeat) {
    const auto count = static_cast<std::int32_t>(n);
    std::array<bool, MaxVertices> forbiddenOffset{};
    const auto offsets = static_cast<std::size_t>(std::clamp<std::int32_t>(
        state.Rule.OffsetCount, 0, static_cast<std::int32_t>(MaxRuleOffsets)));
    for (std::size_t i = 0; i < offsets; ++i) {
      forbiddenOffset[static_cast<std::size_t>(ResidueOf(state.Rule.Offsets[i], count))] = true;
    }
    for (std::size_t j = 0; j < n; ++j) {
      unitWeights = unitWeights && state.Weights[j] == 1;
    }
    sets.resize(n + 1);
    for (std::int32_t p1 = 0; p1 <= count; ++p1) {
      AllowedSet& set = sets[static_cast<std::size_t>(p1)];
      std::uint32_t sum = 0;
      for (std::int32_t j = 0; j < count; ++j) {
        const bool forbidden =
            p1 < count && forbiddenOffset[static_cast<std::size_t>(ResidueOf(j - p1, count))];
        if (!forbidden) {
          sum += static_cast<std::uint32_t>(state.Weights[static_cast<std::size_t>(j)]);
          set.vertex[set.count] = static_cast<std::uint8_t>(j);
          set.runningSum[set.count] = sum;
          ++set.count;
        }
      }
      set.remainder = FastRemainder(std::max<std::uint32_t>(sum, 1));
    }
  }

  // The state of the rule's memory for the next step.
  std::uint32_t StateOf(std::int32_t p1, std::int32_t p2) const {
    if (p1 < 0 || (afterRepeat && p1 != p2)) {
      return n;
    }
    return static_cast<std::uint32_t>(p1) % n;
  }
};

// The moving steps of a pass under the rule, counting each landing at once.
// The position arithmetic is the plain walk's, to the bit.
template <typename Cells>
void MoveChoosingWalker(const Cells& grid, RandomGenerator& generator, const VertexPairs& vertices,
                        const ChoiceTables& tables, double multiplier, std::int32_t steps,
                        Walker& walker, std::int32_t& p1, std::int32_t& p2) {
  const Cells cells = grid;
  double x = walker.x;
  double y = walker.y;
  std::int32_t last = p1;
  std::int32_t before = p2;
  std::int32_t largest = walker.largest;
  std::int32_t sink = kSinkStart;
  RandomGenerator local = generator;
  const bool unit = tables.unitWeights;
  for (std::int32_t i = 0; i < steps; ++i) {
    const auto r = static_cast<std::uint32_t>(local.Next());
    const AllowedSet& set = tables.sets[tables.StateOf(last, before)];
    const auto chosen = static_cast<std::int32_t>(set.Choose(r, unit));
    before = last;
    last = chosen;
    const VertexPair& vertex = vertices[static_cast<std::size_t>(chosen)];
    x = (vertex.x - x) * multiplier + x;
    y = (vertex.y - y) * multiplier + y;
    largest = std::max(largest, CountOne(PortableTargetOf(cells, x, y, &sink)));
  }
  generator = local;
  walker = {x, y, last < 0 ? walker.chosen : static_cast<std::uint32_t>(last), largest};
  p1 = last;
  p2 = before;
}

}  // namespace chaosplane::walk
