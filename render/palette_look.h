// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

#include "core/huge_pages.h"
#include "render/palette.h"

namespace chaosplane {

// Where a pixel's colour comes from: its density alone, or the colours of the
// vertices that brought its points there.
enum class ColorBy { Density, Vertex };

// How a cell's count becomes its tone value D in [0, 1]. (Tone is the
// window's sound.)
enum class ToneMap { Linear, Log, EqHist };

// The palette look's settings, the renderer's defaults as given.
struct LookSettings {
  ColorBy colorBy = ColorBy::Density;
  ToneMap tone = ToneMap::EqHist;
  double brightness = 1;
  double gamma = 1;
  double gammaThreshold = 0.01;
  double vibrancy = 1;
  PaletteColor background{0, 0, 0};
  std::int32_t supersample = 1;
  std::int32_t depth = 8;
};

// Memory for a picture's samples: a large picture's on huge pages where the
// system offers them, and none of it set when it is made, since the painting
// writes every sample. Fresh memory costs a page fault each 4 KiB: for an
// 8192 x 8192 picture, more than the painting.
template <typename T>
struct SampleAllocator {
  using value_type = T;
  static constexpr std::size_t HugeFrom = std::size_t{4} << 20;

  SampleAllocator() = default;
  template <typename U>
  explicit SampleAllocator(const SampleAllocator<U>& /*other*/) {}

  T* allocate(std::size_t n) {
    const std::size_t bytes = n * sizeof(T);
    if (bytes >= HugeFrom) {
      return static_cast<T*>(AllocateOnHugePages(bytes));
    }
    void* memory = std::malloc(bytes == 0 ? 1 : bytes);
    if (memory == nullptr) {
      throw std::bad_alloc();
    }
    return static_cast<T*>(memory);
  }
  void deallocate(T* memory, std::size_t /*n*/) { std::free(memory); }
  // Made without a value (resize leaves them unset); copies as usual.
  template <typename U>
  void construct(U* at) noexcept {
    ::new (static_cast<void*>(at)) U;
  }
  template <typename U, typename... Arguments>
  void construct(U* at, Arguments&&... arguments) {
    ::new (static_cast<void*>(at)) U(std::forward<Arguments>(arguments)...);
  }
  friend bool operator==(const SampleAllocator&, const SampleAllocator&) { return true; }
};

using LookSamples = std::vector<std::uint16_t, SampleAllocator<std::uint16_t>>;

// An N x N picture in image order (row y, then x), three channels a pixel,
// each 0..255 at depth 8 or 0..65535 at depth 16.
struct LookPicture {
  std::int32_t side;
  std::int32_t depth;
  LookSamples rgb;
};

// Paints the fine grid of side fineSide = K N (counts x-major, cell (x, y) at
// x * fineSide + y; for colour by vertex, sums holds three colour sums a cell
// at (x * fineSide + y) * 3 + channel, else it may be null) into the N x N
// picture, K = settings.supersample.
LookPicture PaintLook(const std::int32_t* counts, const std::uint64_t* sums, std::int32_t fineSide,
                      const Palette& palette, const LookSettings& settings);

}  // namespace chaosplane
