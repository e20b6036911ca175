// SPDX-License-Identifier: MIT
#include "core/random_generator.h"

namespace chaosplane {

std::int32_t RandomIndex(RandomGenerator& generator, std::int32_t n) {
  // Checked first, so that an n of 0 or below consumes no draw and is never used as a divisor.
  if (n <= 0) {
    return 0;
  }
  return generator.Next() % n;
}

}  // namespace chaosplane
