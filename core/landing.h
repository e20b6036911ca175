#pragma once

#include <bit>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace chaosplane {

// Where a walker position lands: its cell when 0 <= x < 500 and 0 <= y < 500
// (inside = 1), or cell (0, 0) with inside = 0 otherwise, NaN included. Both
// forms are free of branches, and neither converts an out-of-plane position.
struct Landing {
  std::uint32_t cellX;
  std::uint32_t cellY;
  std::uint32_t inside;
};

inline Landing LandPortable(double x, double y) {
  const auto inside =
      static_cast<std::uint32_t>((x < 500.0) & (y < 500.0) & (x >= 0.0) & (y >= 0.0));
  // Masking the bits rather than selecting keeps the compiler from branching.
  const std::uint64_t keep = 0U - std::uint64_t{inside};
  const auto keptX = std::bit_cast<double>(std::bit_cast<std::uint64_t>(x) & keep);
  const auto keptY = std::bit_cast<double>(std::bit_cast<std::uint64_t>(y) & keep);
  return {static_cast<std::uint32_t>(keptX), static_cast<std::uint32_t>(keptY), inside};
}

#if defined(__SSE2__)
// The same test on both axes at once: two packed compares, one mask, one
// packed truncation.
inline Landing LandSse2(double x, double y) {
  const __m128d position = _mm_set_pd(y, x);
  const __m128d inRange = _mm_and_pd(_mm_cmplt_pd(position, _mm_set1_pd(500.0)),
                                     _mm_cmpge_pd(position, _mm_setzero_pd()));
  const __m128d both = _mm_and_pd(inRange, _mm_shuffle_pd(inRange, inRange, 1));
  const __m128i cells = _mm_cvttpd_epi32(_mm_and_pd(position, both));
  const auto packed = static_cast<std::uint64_t>(_mm_cvtsi128_si64(cells));
  return {static_cast<std::uint32_t>(packed), static_cast<std::uint32_t>(packed >> 32U),
          static_cast<std::uint32_t>(_mm_movemask_pd(both)) & 1U};
}
#endif

inline Landing Land(double x, double y) {
#if defined(__SSE2__)
  return LandSse2(x, y);
#else
  return LandPortable(x, y);
#endif
}

}  // namespace chaosplane
