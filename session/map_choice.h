// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <span>

#include "core/plane_state.h"

namespace chaosplane::session {

// Whether the maps' weights and the choice rule leave some step nothing to
// choose: every weight 0, or a map of weight above 0 after which the rule
// allows only maps of weight 0 (or none). weights holds one weight a map,
// in order. Such a set is refused before any Run.
bool MapChoiceStranded(const ChoiceRule& rule, std::span<const std::int32_t> weights);

}  // namespace chaosplane::session
