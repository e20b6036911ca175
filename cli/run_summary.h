#pragma once

#include <cstdint>
#include <string>

#include "core/plane_state.h"

namespace chaosplane::cli {

// The one-line JSON report of a finished invocation:
// {"iterations":...,"max_hits":...,"passes":...,"vertices":...,"travel_multiplier":...}
// max_hits is a whole number; travel_multiplier reads back as the same double.
std::string RunSummary(const PlaneState& state, std::int64_t passes);

}  // namespace chaosplane::cli
