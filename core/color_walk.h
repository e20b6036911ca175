// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/count_grid.h"
#include "core/iteration_sweep.h"
#include "core/plane_state.h"
#include "core/random_generator.h"

namespace chaosplane {

// A palette: 256 RGB entries of 8 bits.
using PaletteEntries = std::array<std::array<std::uint8_t, 3>, 256>;

// What the colour walk needs: the palette, each vertex's palette position
// p_j in [0, 1] and the speed S in [0, 1]. Each moving step toward vertex j
// moves the colour coordinate c (PlaneState::ColorCoordinate) to
// (p_j - c) * S + c, just after the walker's x and y; a counted landing adds
// entry min(255, floor(c * 256)) to its cell's three colour sums.
// The coordinate changes no choice, position, count or draw.
struct ColorWalk {
  PaletteEntries Palette{};
  std::array<double, MaxVertices> Positions{};
  double Speed = 0.5;
};

// Position j / n of vertex j of n, in double, for j < n (0 beyond).
std::array<double, MaxVertices> EvenVertexPositions(std::int32_t vertexCount);

// The palette entry a colour coordinate picks: min(255, floor(c * 256)),
// c held to [0, 1].
std::size_t PaletteIndexOf(double c);

// Bytes a cell of the fine grid costs: its count, and with the colour by
// vertex its three colour sums as well.
inline constexpr std::size_t CountBytesPerCell = sizeof(std::int32_t);
inline constexpr std::size_t ColorBytesPerCell = 3 * sizeof(std::uint64_t);

// The colour sums of a grid: three exact 64-bit sums a cell, side equal to
// the CountGrid's. Cell (x, y), channel ch (0 red, 1 green, 2 blue) is
// Sums()[(x * side + y) * 3 + ch]. A landing adds to the sums only when it
// is counted: once a cell's count is held at CounterLimit, its sums stay too,
// so sum / (255 * count) stays the mean colour of the counted landings.
class ColorSums {
 public:
  static constexpr std::size_t Channels = 3;
  // Past the last cell's sums: a sink cell for the walk's landings outside
  // the plot, and the word after it, which the walk's 32-byte adds of a
  // cell's three sums touch (adding zero).
  static constexpr std::size_t Padding = 4;

  // Zeroed sums on the heap for a side of CountGrid::MinSide ..
  // CountGrid::MaxFineSide; throws std::invalid_argument outside that and
  // std::bad_alloc when the memory is not there.
  explicit ColorSums(std::int32_t side);

  // Bytes that the sums of a grid of this side take.
  static std::size_t BytesFor(std::int32_t side);

  std::int32_t Side() const { return side_; }
  std::size_t CellCount() const {
    return static_cast<std::size_t>(side_) * static_cast<std::size_t>(side_);
  }
  std::uint64_t* Sums() { return sums_.get(); }
  const std::uint64_t* Sums() const { return sums_.get(); }
  std::uint64_t At(std::int32_t x, std::int32_t y, std::size_t channel) const {
    return sums_[Offset(x, y) + channel];
  }
  // Every sum back to zero.
  void Clear();

 private:
  std::size_t Offset(std::int32_t x, std::int32_t y) const {
    return (static_cast<std::size_t>(x) * static_cast<std::size_t>(side_) +
            static_cast<std::size_t>(y)) *
           Channels;
  }

  struct FreeSums {
    void operator()(std::uint64_t* sums) const;
  };

  std::int32_t side_;
  std::unique_ptr<std::uint64_t[], FreeSums> sums_;
};

// RunSweep over grid with the colour coordinate: the same walker, counters,
// draws and counts as RunSweep(state, grid, ...), with state.ColorCoordinate
// moved on and the counted landings' colours added to sums. Throws
// std::invalid_argument, before anything changes, when the sums' side is not
// the grid's or the rule forbids every vertex.
std::int32_t RunSweep(PlaneState& state, CountGrid& grid, ColorSums& sums, const ColorWalk& color,
                      RandomGenerator& generator, const ProgressSink& progress = {},
                      const PassSink& passDone = {});

// The same sweep through the baseline build of the walk on any processor,
// where RunSweep takes the AVX2 build wherever the processor has it: for
// tests that hold both to the same result.
std::int32_t RunBaselineSweep(PlaneState& state, CountGrid& grid, ColorSums& sums,
                              const ColorWalk& color, RandomGenerator& generator);

}  // namespace chaosplane
