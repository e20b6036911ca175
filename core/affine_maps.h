// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>

namespace chaosplane {

// Most affine maps a state holds, as many as vertices.
inline constexpr std::int32_t MaxMaps = 100;
// A map's weight: a whole number from 0 to MaxMapWeight, at least one above 0.
inline constexpr std::int32_t MaxMapWeight = 1000000;

// An affine map of the plane in the order a b c d e f of the .ifs files:
// (x, y) goes to (a x + b y + e, c x + d y + f).
struct AffineMap {
  double A = 0.0;
  double B = 0.0;
  double C = 0.0;
  double D = 0.0;
  double E = 0.0;
  double F = 0.0;

  bool operator==(const AffineMap&) const = default;
};

// The square of the maps' own coordinates that the grids show, y upward:
// [X0, X0 + Side) x (Y0, Y0 + Side]. A landing at (x, y) counts in cell
// (floor((x - X0) N / Side), floor((Y0 + Side - y) N / Side)) of an N x N grid
// when both lie in 0 .. N - 1.
struct MapWindow {
  double X0 = 0.0;
  double Y0 = 0.0;
  double Side = 1.0;

  bool operator==(const MapWindow&) const = default;
};

// The maps of a state: the first Count of Maps are placed, none when Count is 0.
struct MapSet {
  std::array<AffineMap, MaxMaps> Maps{};
  std::int32_t Count = 0;
  MapWindow Window{};

  bool operator==(const MapSet&) const = default;
};

// The weight of a map of probability p, floor(p * 1,000,000 + 0.5), or -1
// when p is not finite or the weight falls outside 0 .. MaxMapWeight.
std::int32_t MapWeightOf(double probability);

}  // namespace chaosplane
