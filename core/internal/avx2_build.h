// SPDX-License-Identifier: MIT
#pragma once

// Whether a build of the walk for AVX2 and BMI2 exists here (x86-64 with GCC
// or clang) and the processor running it has both. The sweep and the floor
// benchmark take that build then, and their plain one otherwise.

#if defined(__x86_64__) && defined(__GNUC__)
#define CHAOSPLANE_AVX2_BUILD 1
#endif

namespace chaosplane {

inline bool ProcessorTakesAvx2Build() {
#if defined(CHAOSPLANE_AVX2_BUILD)
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2");
#else
  return false;
#endif
}

}  // namespace chaosplane
