// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/plane_state.h"

namespace chaosplane::cli {

// The one-line JSON report of a finished invocation:
// {"iterations":...,"max_hits":...,"passes":...,"vertices":...,"travel_multiplier":...}
// max_hits is a whole number, the largest count of the grid the Runs counted
// in (the plane's, or another of --size); travel_multiplier reads back as the
// same double. When frames were asked for, ,"frames":... comes at the end,
// then ,"runs":... for the Runs that --quality chose.
std::string RunSummary(const PlaneState& state, std::int64_t passes, double maxHits,
                       std::optional<std::int64_t> frames,
                       std::optional<std::int32_t> runs = std::nullopt);

}  // namespace chaosplane::cli
