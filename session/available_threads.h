// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace chaosplane::session {

// The processors this process may run on (its affinity mask), or what the
// standard library reports where the mask cannot be read; at least 1.
std::int32_t AvailableThreads();

}  // namespace chaosplane::session
