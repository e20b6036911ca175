// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace chaosplane {

// The part of the plot a grid counts: the square [X, X + Side) x [Y, Y + Side)
// of plot units. The whole plot is the square 0, 0, 500.
struct PlotView {
  double X = 0.0;
  double Y = 0.0;
  double Side = 500.0;

  bool IsWholePlot() const { return X == 0.0 && Y == 0.0 && Side == 500.0; }
  bool operator==(const PlotView&) const = default;
};

// A square grid of hit counts finer than the plane: with side N, a landing at
// (x, y), 0 <= x, y < 500, counts in cell (floor(x * s), floor(y * s)) with
// s = N / 500 in double precision (the last cell on either axis takes any
// product that rounds up to N). For N = 500 * 2^k the product is exact, so
// summing the grid over 2^k x 2^k blocks gives the plane's own grid.
//
// Cells are stored x-major like PlaneState::Hits: cell (x, y) is Cells()[x * N + y].
// The memory is allocated once, by the constructor.
class CountGrid {
 public:
  static constexpr std::int32_t MinSide = 500;
  static constexpr std::int32_t MaxSide = 8192;
  // The largest side of a fine grid, which counts a picture of up to MaxSide
  // four times finer on each axis (made with FineSide).
  static constexpr std::int32_t MaxFineSide = 32768;
  struct FineSide {
    std::int32_t side;
  };

  // Frees memory handed over with the second constructor.
  using Release = void (*)(std::int32_t* cells);

  // A zeroed grid on the heap. Throws std::invalid_argument for a side outside
  // MinSide .. MaxSide and std::bad_alloc when the memory is not there.
  explicit CountGrid(std::int32_t side);
  // The same for a side up to MaxFineSide.
  explicit CountGrid(FineSide side);
  // Takes over side * side zeroed cells that release frees; the side may be
  // up to MaxFineSide.
  CountGrid(std::int32_t side, std::int32_t* cells, Release release);

  // Bytes that the cells of a grid of this side take.
  static std::size_t BytesFor(std::int32_t side);

  std::int32_t Side() const { return side_; }
  std::size_t CellCount() const {
    return static_cast<std::size_t>(side_) * static_cast<std::size_t>(side_);
  }
  std::int32_t* Cells() { return cells_.get(); }
  const std::int32_t* Cells() const { return cells_.get(); }
  // Cell (x, y); both must lie in 0 .. Side() - 1.
  std::int32_t At(std::int32_t x, std::int32_t y) const { return cells_[Offset(x, y)]; }
  std::int32_t& At(std::int32_t x, std::int32_t y) { return cells_[Offset(x, y)]; }

  // The largest count, never below 1.0, brought up to date by RunSweep.
  double MaxHits = 1.0;
  // What the grid counts: with a view other than the whole plot, only the
  // landings in its square, in cell (floor((x - X) * s), floor((y - Y) * s))
  // with s = N / Side, the last cell again taking what rounds up to N.
  PlotView View{};

 private:
  std::size_t Offset(std::int32_t x, std::int32_t y) const {
    return static_cast<std::size_t>(x) * static_cast<std::size_t>(side_) +
           static_cast<std::size_t>(y);
  }

  std::int32_t side_;
  std::unique_ptr<std::int32_t[], Release> cells_;
};

}  // namespace chaosplane
