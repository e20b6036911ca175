// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace chaosplane {

inline constexpr std::int32_t MaxVertices = 100;
inline constexpr std::int32_t PlaneSize = 500;
inline constexpr std::int32_t StepsPerPass = 100000;
inline constexpr std::int32_t SkipThreshold = 10000;

// Largest value of a 32-bit counter; Iterations and every cell stop there.
inline constexpr std::int32_t CounterLimit = 2147483647;

// The plane's hit counts: PlaneSize * PlaneSize cells in one array, x-major.
// Hits[x][y] reads cell (x, y) through a view of column x; the engine and the
// writers address the cells as one run through data() and Cells().
class HitGrid {
 public:
  static constexpr std::size_t CellCount = std::size_t{PlaneSize} * PlaneSize;
  using Column = std::span<std::int32_t, PlaneSize>;
  using ConstColumn = std::span<const std::int32_t, PlaneSize>;

  Column operator[](std::size_t x) { return Column(cells_.data() + x * PlaneSize, PlaneSize); }
  ConstColumn operator[](std::size_t x) const {
    return ConstColumn(cells_.data() + x * PlaneSize, PlaneSize);
  }

  std::int32_t* data() { return cells_.data(); }
  const std::int32_t* data() const { return cells_.data(); }
  std::span<std::int32_t, CellCount> Cells() { return cells_; }
  std::span<const std::int32_t, CellCount> Cells() const { return cells_; }

  bool operator==(const HitGrid&) const = default;

 private:
  std::array<std::int32_t, CellCount> cells_{};
};

// All model state of the program. Hits is indexed [x][y]: x is the outer index.
// The structure is about 1 MB, so hold it on the heap or as a long-lived object.
struct PlaneState {
  HitGrid Hits{};
  std::array<std::int32_t, MaxVertices> VertexX{};
  std::array<std::int32_t, MaxVertices> VertexY{};
  std::int32_t VertexCount = 0;
  double WalkerX = 250.0;
  double WalkerY = 250.0;
  std::int32_t ChosenVertex = 0;
  std::int32_t CellX = 0;
  std::int32_t CellY = 0;
  double MaxHits = 1.0;
  std::int32_t Iterations = 0;
  double TravelMultiplier = 0.0;
  double TravelFrom = 0.5;
  double TravelTo = 0.5;
  double TravelStep = 0.001;
  std::int32_t ColorMultiplier = 1;
  std::string ColorScheme = "Blue to Red";
};

// Stores the vertex in slot VertexCount and advances the count. Once all
// MaxVertices slots are used, further vertices are ignored and nothing is written.
// Returns whether the vertex was stored.
bool AddVertex(PlaneState& state, std::int32_t x, std::int32_t y);

// Returns the walker and the counters to their start values and empties the grid.
// Vertex slots, sweep parameters, colour settings and the last step's values stay.
void ResetPlane(PlaneState& state);

// Hits[x][y], or 0 for a point outside the plane (the grid is not read then).
std::int32_t ProbeHits(const PlaneState& state, std::int32_t x, std::int32_t y);

}  // namespace chaosplane
