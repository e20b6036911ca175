// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "session/controls.h"

namespace chaosplane::session {

// A vertex with fractional coordinates, as a layout places it.
struct ExactVertex {
  double x = 0.0;
  double y = 0.0;
  friend bool operator==(const ExactVertex&, const ExactVertex&) = default;
};

// A regular polygon on the plot: corner k at (250 + R cos t, 250 + R sin t)
// with t = DEG * pi / 180 + 2 pi k / N, evaluated left to right in double.
// The first corner is at the top for DEG = -90, since y grows downward.
// Midpoints adds the middle of each edge, k to k + 1 in order, after the
// corners; centre then adds (250, 250).
struct PolygonLayout {
  std::int32_t corners = 3;
  double radius = 240.0;
  double degrees = -90.0;
  bool midpoints = false;
  bool centre = false;
};

inline constexpr auto MinPolygonCorners = static_cast<std::int32_t>(CornersControl.lowest);
inline constexpr auto MaxPolygonCorners = static_cast<std::int32_t>(CornersControl.highest);
inline constexpr double MaxPolygonRadius = RadiusControl.highest;
inline constexpr double MaxPolygonDegrees = DegreesControl.highest;

// Whether the polygon's numbers lie in their ranges (CornersControl,
// RadiusControl, DegreesControl), with its midpoints and centre at most 100
// vertices.
bool PolygonFits(const PolygonLayout& layout);

// The polygon's vertices in order: corners, then midpoints, then the centre.
std::vector<ExactVertex> PolygonVertices(const PolygonLayout& layout);

// One of the classic layouts with the travel multiplier that makes its copies
// just touch (a copy shrinks by 1 - m).
struct NamedLayout {
  std::string_view name;     // the renderer's --layout value
  std::string_view caption;  // the window's
  PolygonLayout polygon;
  double multiplier;
};

inline constexpr double InverseGoldenRatio = 0.6180339887498949;  // 1 / phi

inline constexpr std::array<NamedLayout, 5> NamedLayouts{{
    {"sierpinski-triangle", "Sierpiński triangle", {3, 240.0, -90.0, false, false}, 0.5},
    {"sierpinski-carpet", "Sierpiński carpet", {4, 240.0, -135.0, true, false}, 2.0 / 3.0},
    {"vicsek", "Vicsek", {4, 240.0, -135.0, false, true}, 2.0 / 3.0},
    {"pentaflake", "Pentaflake", {5, 240.0, -90.0, false, false}, InverseGoldenRatio},
    {"hexaflake", "Hexaflake", {6, 240.0, -90.0, false, true}, 2.0 / 3.0},
}};

std::optional<NamedLayout> FindLayout(std::string_view name);

}  // namespace chaosplane::session
