// SPDX-License-Identifier: MIT
#pragma once

// The walk under a vertex-choice rule or weights: one draw r per moving step,
// as without them, but the vertex is the first allowed one whose running sum
// of weights exceeds r mod W (W the allowed vertices' total weight), where
// the allowed vertices depend on the last two choices. Internal to the sweep.

#include <algorithm>
#include <array>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "core/internal/counting_walk.h"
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
  std::uint32_t Choose(std::uint32_t r) const {
    const std::uint32_t t = remainder.Of(r);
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
// a last choice equal to the state (with the rule in force), state n when nothing is
// forbidden (no choice yet, or AfterRepeat with lastChoice != choiceBefore).
struct ChoiceTables {
  std::uint32_t n = 0;
  bool afterRepeat = false;
  bool unitWeights = true;
  bool ruled = false;  // some offset forbids a vertex
  std::vector<AllowedSet> sets;

  // Requires 1 <= n <= MaxVertices and a rule that leaves every state a vertex.
  explicit ChoiceTables(const PlaneState& state)
      : ChoiceTables(state.Rule, state.Weights, state.VertexCount) {}
  // The same for any n choices with these weights (the maps' too).
  ChoiceTables(const ChoiceRule& rule, const std::array<std::int32_t, MaxVertices>& weights,
               std::int32_t choices)
      : n(static_cast<std::uint32_t>(choices)), afterRepeat(rule.AfterRepeat) {
    const auto count = static_cast<std::int32_t>(n);
    std::array<bool, MaxVertices> forbiddenOffset{};
    const auto offsets = static_cast<std::size_t>(
        std::clamp<std::int32_t>(rule.OffsetCount, 0, static_cast<std::int32_t>(MaxRuleOffsets)));
    for (std::size_t i = 0; i < offsets; ++i) {
      forbiddenOffset[static_cast<std::size_t>(ResidueOf(rule.Offsets[i], count))] = true;
    }
    for (std::size_t j = 0; j < n; ++j) {
      unitWeights = unitWeights && weights[j] == 1;
    }
    sets.resize(n + 1);
    for (std::int32_t lastChoice = 0; lastChoice <= count; ++lastChoice) {
      AllowedSet& set = sets[static_cast<std::size_t>(lastChoice)];
      std::uint32_t sum = 0;
      for (std::int32_t j = 0; j < count; ++j) {
        const bool forbidden =
            lastChoice < count &&
            forbiddenOffset[static_cast<std::size_t>(ResidueOf(j - lastChoice, count))];
        if (!forbidden) {
          sum += static_cast<std::uint32_t>(weights[static_cast<std::size_t>(j)]);
          set.vertex[set.count] = static_cast<std::uint8_t>(j);
          set.runningSum[set.count] = sum;
          ++set.count;
        }
      }
      set.remainder = FastRemainder(std::max<std::uint32_t>(sum, 1));
      ruled = ruled || set.count < n;
    }
  }

  // The state of the rule's memory for the next step.
  std::uint32_t StateOf(std::int32_t lastChoice, std::int32_t choiceBefore) const {
    if (lastChoice < 0 || (afterRepeat && lastChoice != choiceBefore)) {
      return n;
    }
    return static_cast<std::uint32_t>(lastChoice) % n;
  }
};

// Equal weights under a rule: every state with the rule in force allows the
// same number of vertices, W = n - (forbidden residues), so both remainders
// of a draw, mod n and mod W, are known before the last choice is, and the
// choice that waits on the last one is a single table load.
struct UnitChoice {
  static constexpr std::uint32_t kRow = 128;  // entries a row: more than any W or n
  FastRemainder all{1};
  FastRemainder allowed{1};
  bool afterRepeat = false;
  std::uint32_t n = 1;
  // Row lastChoice * kRow + (r mod W): the chosen vertex's row, chosen * kRow, so
  // that the next load's address is one addition away from this one's value.
  std::vector<std::uint16_t> nextRow;
  // The rule's memory as a state s = 2 lastChoice + (rule in force), or 2n before
  // any choice; row s * kRow + (r mod W or r mod n, as the rule is in force
  // or not) holds the next state's row. The rule is in force when lastChoice exists
  // and, with AfterRepeat, lastChoice = choiceBefore.
  std::vector<std::uint16_t> nextState;

  explicit UnitChoice(const ChoiceTables& tables)
      : all(tables.n),
        allowed(tables.sets[0].count),
        afterRepeat(tables.afterRepeat),
        n(tables.n),
        nextRow(std::size_t{kRow} * tables.n),
        nextState(std::size_t{kRow} * (2 * tables.n + 1)) {
    for (std::uint32_t lastChoice = 0; lastChoice < n; ++lastChoice) {
      const AllowedSet& set = tables.sets[lastChoice];
      for (std::uint32_t t = 0; t < set.count; ++t) {
        nextRow[lastChoice * kRow + t] = static_cast<std::uint16_t>(set.vertex[t] * kRow);
        nextState[(2 * lastChoice + 1) * kRow + t] = StateRow(set.vertex[t], lastChoice);
      }
      for (std::uint32_t t = 0; t < n; ++t) {
        nextState[2 * lastChoice * kRow + t] = StateRow(t, lastChoice);
      }
    }
    for (std::uint32_t t = 0; t < n; ++t) {
      nextState[2 * n * kRow + t] = StateRow(t, n);
    }
  }

  // The row of the state after choosing vertex chosen with the last choice
  // lastChoice (n: none).
  std::uint16_t StateRow(std::uint32_t chosen, std::uint32_t lastChoice) const {
    const bool inForce = !afterRepeat || chosen == lastChoice;
    return static_cast<std::uint16_t>((2 * chosen + (inForce ? 1U : 0U)) * kRow);
  }

  std::uint32_t RowOf(std::int32_t lastChoice, std::int32_t choiceBefore) const {
    if (lastChoice < 0) {
      return 2 * n * kRow;
    }
    const bool inForce = !afterRepeat || lastChoice == choiceBefore;
    return (2 * static_cast<std::uint32_t>(lastChoice) + (inForce ? 1U : 0U)) * kRow;
  }
};

// Equal weights, the rule in force or not as the state says.
struct UnitChooser {
  const UnitChoice& unit;
  std::uint32_t row;
  std::uint32_t previous;
  std::int32_t choiceBefore;  // as given, until a step is made

  UnitChooser(const UnitChoice& choice, std::int32_t lastChoice, std::int32_t givenChoiceBefore)
      : unit(choice),
        row(choice.RowOf(lastChoice, givenChoiceBefore)),
        previous(row),
        choiceBefore(givenChoiceBefore) {}

  std::int32_t Choose(std::uint32_t r) {
    const std::uint32_t any = unit.all.Of(r);
    const std::uint32_t ruled = unit.allowed.Of(r);
    // All ones when the rule is in force: the state's bit 7, spread. A mask
    // rather than a select, which compilers may make a branch, and the two
    // kinds of state mix at random.
    const std::uint32_t inForce = 0U - ((row / UnitChoice::kRow) & 1U);
    previous = row;
    row = unit.nextState[row + (any ^ ((any ^ ruled) & inForce))];
    choiceBefore = ChoiceOf(previous);
    return static_cast<std::int32_t>(row / (2 * UnitChoice::kRow));
  }
  std::int32_t LastChoice() const { return ChoiceOf(row); }

 private:
  std::int32_t ChoiceOf(std::uint32_t state) const {
    const std::uint32_t choice = state / (2 * UnitChoice::kRow);
    return choice == unit.n ? NoChoice : static_cast<std::int32_t>(choice);
  }
};

// Equal weights once the rule is always in force: a last choice exists and
// there is no after-repeat flag. Only the remainder mod W is needed, and the
// memory is held as the last choice's row.
struct RuledUnitChooser {
  const UnitChoice& unit;
  std::uint32_t row;  // the last choice * 128
  std::int32_t choiceBefore;

  RuledUnitChooser(const UnitChoice& choice, std::int32_t lastChoice,
                   std::int32_t givenChoiceBefore)
      : unit(choice),
        row(static_cast<std::uint32_t>(lastChoice) * UnitChoice::kRow),
        choiceBefore(givenChoiceBefore) {}

  std::int32_t Choose(std::uint32_t r) {
    choiceBefore = static_cast<std::int32_t>(row / UnitChoice::kRow);
    row = unit.nextRow[row + unit.allowed.Of(r)];
    return static_cast<std::int32_t>(row / UnitChoice::kRow);
  }
  std::int32_t LastChoice() const { return static_cast<std::int32_t>(row / UnitChoice::kRow); }
};

// Any weights: the state's own total and running sums.
struct WeightedChooser {
  const ChoiceTables& tables;
  std::int32_t lastChoice;
  std::int32_t choiceBefore;

  std::int32_t Choose(std::uint32_t r) {
    const auto chosen =
        static_cast<std::int32_t>(tables.sets[tables.StateOf(lastChoice, choiceBefore)].Choose(r));
    choiceBefore = lastChoice;
    lastChoice = chosen;
    return chosen;
  }
};

// Weights without a rule: every state allows every vertex, so the choice
// does not wait on the last one.
struct FixedWeightedChooser {
  const AllowedSet& set;
  std::int32_t lastChoice;
  std::int32_t choiceBefore;

  std::int32_t Choose(std::uint32_t r) {
    choiceBefore = lastChoice;
    lastChoice = static_cast<std::int32_t>(set.Choose(r));
    return lastChoice;
  }
};

template <typename Chooser>
std::int32_t LastChoiceOf(const Chooser& chooser) {
  if constexpr (std::is_same_v<Chooser, RuledUnitChooser> || std::is_same_v<Chooser, UnitChooser>) {
    return chooser.LastChoice();
  } else {
    return chooser.lastChoice;
  }
}

// The moving steps of a pass under the rule. The position arithmetic is the
// plain walk's, to the bit.
// kInside leaves the landing test out (see LandsInsideEveryStep, which holds
// whichever vertices a rule lets the walker head for).
template <bool kInside, typename Cells, typename Chooser>
void MoveChoosing(const Cells& grid, RandomGenerator& generator, const VertexPairs& vertices,
                  Chooser chooser, double multiplier, std::int32_t steps, Walker& walker,
                  std::int32_t& lastChoice, std::int32_t& choiceBefore) {
  const Cells cells = grid;
  std::int32_t largest = walker.largest;
  std::int32_t sink = kSinkStartFor<Cells>;
  RandomGenerator local = generator;
#if defined(__SSE2__)
  const auto sinkAddress = reinterpret_cast<std::uintptr_t>(&sink);
  __m128d position = _mm_set_pd(walker.y, walker.x);
  const __m128d factor = _mm_set1_pd(multiplier);
  // As in the plain walk, each landing is fetched at once and counted
  // kDelay steps later, so that several fetches are in flight.
  constexpr std::size_t kDelay = Cells::delay;
  std::array<std::uintptr_t, kDelay> pending{};
  pending.fill(sinkAddress);
  std::size_t slot = 0;
#else
  double x = walker.x;
  double y = walker.y;
#endif
#if defined(__SSE2__)
  const auto step = [&](std::size_t at) {
    const std::int32_t chosen = chooser.Choose(static_cast<std::uint32_t>(local.Next()));
    const VertexPair& vertex = vertices[static_cast<std::size_t>(chosen)];
    position =
        _mm_add_pd(_mm_mul_pd(_mm_sub_pd(_mm_load_pd(&vertex.x), position), factor), position);
    const std::uintptr_t target = TargetOf<kInside>(cells, position, sinkAddress);
    _mm_prefetch(reinterpret_cast<const char*>(target), _MM_HINT_T0);
    CountAt<Cells>(reinterpret_cast<std::int32_t*>(pending[at]), largest);
    pending[at] = target;
  };
  std::int32_t done = 0;
  for (; done + static_cast<std::int32_t>(kDelay) <= steps;
       done += static_cast<std::int32_t>(kDelay)) {
#pragma GCC unroll 32
    for (std::size_t at = 0; at < kDelay; ++at) {
      step(at);
    }
  }
  for (; done < steps; ++done) {
    step(slot);
    slot = slot + 1 == kDelay ? 0 : slot + 1;
  }
#else
  for (std::int32_t i = 0; i < steps; ++i) {
    const std::int32_t chosen = chooser.Choose(static_cast<std::uint32_t>(local.Next()));
    const VertexPair& vertex = vertices[static_cast<std::size_t>(chosen)];
    x = (vertex.x - x) * multiplier + x;
    y = (vertex.y - y) * multiplier + y;
    CountAt<Cells>(PortableTargetOf(cells, x, y, &sink), largest);
  }
#endif
  generator = local;
#if defined(__SSE2__)
  for (std::size_t i = 0; i < kDelay; ++i) {
    const std::uintptr_t target = pending[(slot + i) % kDelay];
    CountAt<Cells>(reinterpret_cast<std::int32_t*>(target), largest);
  }
  const double x = _mm_cvtsd_f64(position);
  const double y = _mm_cvtsd_f64(_mm_unpackhi_pd(position, position));
#endif
  if (steps <= 0) {
    return;
  }
  const std::int32_t latest = LastChoiceOf(chooser);
  walker = {x, y, static_cast<std::uint32_t>(latest), largest};
  lastChoice = latest;
  choiceBefore = chooser.choiceBefore;
}

// The pass under the rule with the chooser that fits its weights and
// offsets.
template <bool kInside, typename Cells>
void MoveChoosingIn(const Cells& grid, RandomGenerator& generator, const VertexPairs& vertices,
                    const ChoiceTables& tables, const UnitChoice* unit, double multiplier,
                    std::int32_t steps, Walker& walker, std::int32_t& lastChoice,
                    std::int32_t& choiceBefore) {
  if (unit != nullptr && !unit->afterRepeat) {
    // Only the first step after a Reset walks without the rule in force.
    const std::int32_t first = lastChoice < 0 ? std::min(steps, 1) : 0;
    MoveChoosing<kInside>(grid, generator, vertices, UnitChooser(*unit, lastChoice, choiceBefore),
                          multiplier, first, walker, lastChoice, choiceBefore);
    MoveChoosing<kInside>(grid, generator, vertices,
                          RuledUnitChooser(*unit, lastChoice, choiceBefore), multiplier,
                          steps - first, walker, lastChoice, choiceBefore);
  } else if (unit != nullptr) {
    MoveChoosing<kInside>(grid, generator, vertices, UnitChooser(*unit, lastChoice, choiceBefore),
                          multiplier, steps, walker, lastChoice, choiceBefore);
  } else if (!tables.ruled) {
    MoveChoosing<kInside>(grid, generator, vertices,
                          FixedWeightedChooser{tables.sets.back(), lastChoice, choiceBefore},
                          multiplier, steps, walker, lastChoice, choiceBefore);
  } else {
    MoveChoosing<kInside>(grid, generator, vertices,
                          WeightedChooser{tables, lastChoice, choiceBefore}, multiplier, steps,
                          walker, lastChoice, choiceBefore);
  }
}

template <typename Cells>
void MoveChoosingWalker(const Cells& grid, RandomGenerator& generator, const VertexPairs& vertices,
                        const ChoiceTables& tables, const UnitChoice* unit, double multiplier,
                        std::int32_t steps, Walker& walker, std::int32_t& lastChoice,
                        std::int32_t& choiceBefore) {
  // A memory from a walk among more vertices names its vertex mod n.
  if (lastChoice >= 0) {
    lastChoice %= static_cast<std::int32_t>(tables.n);
  }
  if (choiceBefore >= 0) {
    choiceBefore %= static_cast<std::int32_t>(tables.n);
  }
  const bool inside =
      !kViewed<Cells> && LandsInsideEveryStep(vertices, tables.n, multiplier, walker.x, walker.y);
  if (inside) {
    MoveChoosingIn<true>(grid, generator, vertices, tables, unit, multiplier, steps, walker,
                         lastChoice, choiceBefore);
  } else {
    MoveChoosingIn<false>(grid, generator, vertices, tables, unit, multiplier, steps, walker,
                          lastChoice, choiceBefore);
  }
}

}  // namespace chaosplane::walk
