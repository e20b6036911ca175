// SPDX-License-Identifier: MIT
#include "session/available_threads.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace chaosplane::session {

std::int32_t AvailableThreads() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  // Pid 0 reads the calling thread's own mask; a nonzero return means the mask could not be read,
  // so the fallback below answers.
  if (::sched_getaffinity(0, sizeof(allowed), &allowed) == 0) {
    return std::max(CPU_COUNT(&allowed), 1);
  }
  // hardware_concurrency returns 0 when it cannot tell, hence the floor of 1.
  return static_cast<std::int32_t>(std::max(std::thread::hardware_concurrency(), 1U));
}

}  // namespace chaosplane::session
