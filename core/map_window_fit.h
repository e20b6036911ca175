// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "core/affine_maps.h"
#include "core/plane_state.h"
#include "core/random_generator.h"

namespace chaosplane {

// Moving steps the fit walks, and the first positions it leaves out.
inline constexpr std::int32_t FitSteps = 20000;
inline constexpr std::int32_t FitSkipped = 100;

// The window fitted to the state's maps: FitSteps moving steps from (0, 0) at
// the multiplier, choosing among the maps by the state's weights and rule with
// a fresh memory, the first FitSkipped positions left out, and a square of side
// 1.1 times the larger extent of the rest's bounding box (1 where that is 0,
// or where it is not finite) about the box's centre.
//
// generator is a copy of the job's generator as the job begins, before its
// first sweep has drawn, and multiplier the first pass's; the fit draws from
// the copy only, so that the session's generator and state stay as they are.
// Requires maps and usable weights; throws std::invalid_argument otherwise,
// or when the rule leaves some step no map of weight above 0.
MapWindow FitMapWindow(const PlaneState& state, RandomGenerator generator, double multiplier);

}  // namespace chaosplane
