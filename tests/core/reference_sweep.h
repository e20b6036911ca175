// SPDX-License-Identifier: MIT
#pragma once

#include "core/iteration_sweep.h"

namespace chaosplane::testing {

// The sweep written step by step in the most direct way: branches on the
// landing test, % per draw and the largest count tracked inside the loop.
// The optimised RunSweep must give identical results.
std::int32_t ReferenceSweep(PlaneState& state, RandomGenerator& generator,
                            const ProgressSink& progress = {});

}  // namespace chaosplane::testing
