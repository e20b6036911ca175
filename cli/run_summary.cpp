#include "cli/run_summary.h"

#include "cli/option_values.h"

namespace chaosplane::cli {

std::string RunSummary(const PlaneState& state, std::int64_t passes) {
  return RunSummary(state, passes, state.MaxHits, std::nullopt);
}

std::string RunSummary(const PlaneState& state, std::int64_t passes, double maxHits,
                       std::optional<std::int64_t> frames) {
  // MaxHits only ever holds whole numbers from 1 up to the counter limit.
  const auto largest = static_cast<std::int64_t>(maxHits);
  return "{\"iterations\":" + std::to_string(state.Iterations) +
         ",\"max_hits\":" + std::to_string(largest) + ",\"passes\":" + std::to_string(passes) +
         ",\"vertices\":" + std::to_string(state.VertexCount) +
         ",\"travel_multiplier\":" + FormatShortest(state.TravelMultiplier) +
         (frames ? ",\"frames\":" + std::to_string(*frames) : std::string()) + "}";
}

}  // namespace chaosplane::cli
