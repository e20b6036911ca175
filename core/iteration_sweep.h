#pragma once

#include <cstdint>
#include <functional>

#include "core/plane_state.h"
#include "core/random_generator.h"

namespace chaosplane {

// Receives the whole percentage reached after each pass of a multi-value sweep.
using ProgressSink = std::function<void(std::int32_t percent)>;

// Runs the sweep from TravelFrom to TravelTo in steps of TravelStep, one pass of
// StepsPerPass steps per value, and accumulates the landings in state.Hits.
// Progress is reported after each pass when the two ends differ. Returns the
// number of passes performed.
//
// MaxHits is brought up to date when the sweep returns (the sink sees the value
// from before the sweep). A step that does not advance the multiplier (zero,
// negative or vanishing TravelStep) ends the sweep after the current pass
// instead of looping forever.
std::int32_t RunSweep(PlaneState& state, RandomGenerator& generator,
                      const ProgressSink& progress = {});

}  // namespace chaosplane
