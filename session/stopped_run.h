// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace chaosplane::session {

// A Run stopped after its first passes: the passes walked stay, and a
// replay walks exactly these (all of the sweep's, when it has fewer).
struct StoppedRun {
  std::int32_t passes = 1;
  friend bool operator==(const StoppedRun&, const StoppedRun&) = default;
};

// Its name in a recipe: {"action": "stopped-run", "passes": K}.
inline constexpr std::string_view StoppedRunName = "stopped-run";
// The passes a stopped Run may record: at least one was walked.
inline constexpr std::int32_t FewestStoppedPasses = 1;
inline constexpr std::int32_t MostStoppedPasses = 1000000;

// Asked between the pieces of a stoppable Run whether to end it there.
using StopRequest = std::function<bool()>;
// Told the passes walked so far of a stoppable Run, and its passes in all.
using PassesWalked = std::function<void(std::int32_t walked, std::int32_t total)>;

// The travel multiplier of each pass of a sweep from `from` to `to` by
// `step`, as the sweep makes them. A sweep from any of them to a later one
// walks exactly the passes between, with the same multipliers to the bit.
std::vector<double> PassMultipliers(double from, double to, double step);

// Where a Run of those passes is cut into pieces of at most pieceSteps
// moving steps (at least one pass each): the index of each piece's first
// pass, and the end.
std::vector<std::size_t> PieceStarts(std::size_t passes, std::int64_t pieceSteps);

}  // namespace chaosplane::session
