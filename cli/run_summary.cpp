// SPDX-License-Identifier: MIT
#include "cli/run_summary.h"

#include "session/number_text.h"

namespace chaosplane::cli {

std::string RunSummary(const PlaneState& state, std::int64_t passes, double maxHits,
                       std::optional<std::int64_t> frames, std::optional<std::int32_t> runs) {
  // Written out here rather than by nlohmann::json, whose number writer gives
  // some of the sweep's doubles a digit more than the shortest text that reads
  // back the same (0.49400000000000033 for 0.4940000000000003) and whole ones
  // as 2.0. MaxHits only ever holds whole numbers from 1 up to the counter limit.
  const auto largest = static_cast<std::int64_t>(maxHits);
  return "{\"iterations\":" + std::to_string(state.Iterations) +
         ",\"max_hits\":" + std::to_string(largest) + ",\"passes\":" + std::to_string(passes) +
         ",\"vertices\":" + std::to_string(state.VertexCount) +
         ",\"travel_multiplier\":" + session::FormatShortest(state.TravelMultiplier) +
         (frames ? ",\"frames\":" + std::to_string(*frames) : std::string()) +
         (runs ? ",\"runs\":" + std::to_string(*runs) : std::string()) + "}";
}

}  // namespace chaosplane::cli
