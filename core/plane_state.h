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

// The vertex-choice rule's limits: offsets from -100 to 100, weights from 1 to 1000.
inline constexpr std::int32_t MaxRuleOffset = 100;
inline constexpr std::size_t MaxRuleOffsets = 2 * MaxRuleOffset + 1;
inline constexpr std::int32_t MaxWeight = 1000;
// The rule's memory before the walk has made a choice.
inline constexpr std::int32_t NoChoice = -1;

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

// Which vertices a step may head for, given the last choice LastChoice:
// vertex j is forbidden when (j - LastChoice) mod n is one of the offsets
// (taken mod n, so -1 is n - 1), and, with AfterRepeat, only when LastChoice
// is also ChoiceBefore.
// No offsets: every vertex is allowed.
struct ChoiceRule {
  std::array<std::int32_t, MaxRuleOffsets> Offsets{};
  std::int32_t OffsetCount = 0;
  bool AfterRepeat = false;

  bool operator==(const ChoiceRule&) const = default;
};

// Every vertex weighing 1, the weight of a vertex that was given none.
constexpr std::array<std::int32_t, MaxVertices> UnitWeights() {
  std::array<std::int32_t, MaxVertices> weights{};
  weights.fill(1);
  return weights;
}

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
  // The points the walk heads for. AddVertex stores its whole pixel here as
  // well; AddExactVertex stores a fractional point, with VertexX and VertexY
  // its whole pixel (rounded down) for the plot's dot.
  std::array<double, MaxVertices> ExactX{};
  std::array<double, MaxVertices> ExactY{};
  ChoiceRule Rule{};
  std::array<std::int32_t, MaxVertices> Weights = UnitWeights();
  // The rule's memory: the last choice and the one before it.
  std::int32_t LastChoice = NoChoice;
  std::int32_t ChoiceBefore = NoChoice;
  // The colour coordinate of the walk under a palette (core/color_walk.h):
  // 0.5 at start and after ResetPlane, kept across sweeps like the walker.
  double ColorCoordinate = 0.5;
};

// Whether the walk chooses among the vertices by anything but r mod n: a rule
// with offsets, or a vertex among the first VertexCount weighing other than 1.
bool HasChoiceRule(const PlaneState& state);

// Whether the rule leaves some step with no vertex to choose among n >= 1:
// its offsets cover every residue mod n. False for n outside 1 .. MaxVertices.
bool ForbidsEveryVertex(const ChoiceRule& rule, std::int32_t n);
// The same for the state's rule and VertexCount.
bool RuleForbidsEveryVertex(const PlaneState& state);

// offset mod n in 0 .. n - 1, for n >= 1.
std::int32_t ResidueOf(std::int32_t offset, std::int32_t n);

// Stores the vertex in slot VertexCount and advances the count. Once all
// MaxVertices slots are used, further vertices are ignored and nothing is written.
// Returns whether the vertex was stored.
bool AddVertex(PlaneState& state, std::int32_t x, std::int32_t y);
// The whole pixel at or below a coordinate, held to the 32-bit range.
std::int32_t WholePixelOf(double value);
// The same as AddVertex for a point with fractional coordinates, stored as
// they are, with VertexX and VertexY their whole pixel; x and y must be finite.
bool AddExactVertex(PlaneState& state, double x, double y);

// Returns the walker, the counters and the rule's memory to their start values
// and empties the grid. Vertex slots, sweep parameters, the rule and the
// weights, colour settings and the last step's values stay.
void ResetPlane(PlaneState& state);

// Hits[x][y], or 0 for a point outside the plane (the grid is not read then).
std::int32_t ProbeHits(const PlaneState& state, std::int32_t x, std::int32_t y);

}  // namespace chaosplane
