#include "cli/run_summary.h"

#include "cli/option_values.h"

namespace chaosplane::cli {

std::string RunSummary(const PlaneState& state, std::int64_t passes) {
  // MaxHits only ever holds whole numbers from 1 up to the counter limit.
  const auto maxHits = static_cast<std::int64_t>(state.MaxHits);
  return "{\"iterations\":" + std::to_string(state.Iterations) +
         ",\"max_hits\":" + std::to_string(maxHits) + ",\"passes\":" + std::to_string(passes) +
         ",\"vertices\":" + std::to_string(state.VertexCount) +
         ",\"travel_multiplier\":" + FormatShortest(state.TravelMultiplier) + "}";
}

}  // namespace chaosplane::cli
