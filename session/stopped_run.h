// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstddef>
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

// How a stoppable Run cuts its passes into pieces: the first of at most
// firstSteps moving steps (at least a pass); each later one, when pieceTime
// is above zero, sized from the pace so far to take about pieceTime (at most
// four times the one before), else as the first. Only how soon a stop is
// seen depends on it, never the result.
struct PieceSizes {
  std::int64_t firstSteps = 0;
  std::chrono::nanoseconds pieceTime{0};
};

// The passes of the next piece, after one of `steps` steps that took
// `took`, with `left` passes to go (at least one).
std::size_t NextPiecePasses(const PieceSizes& sizes, std::int64_t steps,
                            std::chrono::nanoseconds took, std::size_t left);

}  // namespace chaosplane::session
