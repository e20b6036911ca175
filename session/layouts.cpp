// SPDX-License-Identifier: MIT
#include "session/layouts.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace chaosplane::session {

// The corner count is checked first, so the total below is only formed for an in-range n. The
// total counts each corner, doubled when midpoints are added, plus one for the centre. For
// example, 4 corners with midpoints and centre give 4 * 2 + 1 = 9 vertices, and that total must
// not exceed MaxPolygonCorners.
bool PolygonFits(const PolygonLayout& layout) {
  const std::int32_t n = layout.corners;
  if (n < MinPolygonCorners || n > MaxPolygonCorners) {
    return false;
  }
  const std::int32_t total = n * (layout.midpoints ? 2 : 1) + (layout.centre ? 1 : 0);
  return total <= MaxPolygonCorners && layout.radius > 0.0 && layout.radius <= MaxPolygonRadius &&
         layout.degrees >= -MaxPolygonDegrees && layout.degrees <= MaxPolygonDegrees;
}

// Nothing is checked here, so callers run PolygonFits first. For 3 corners at -90 degrees and
// radius 240, corner 0 has angle -pi/2 and lands at (250, 10), the top of the plot.
std::vector<ExactVertex> PolygonVertices(const PolygonLayout& layout) {
  std::vector<ExactVertex> vertices;
  const std::int32_t n = layout.corners;
  for (std::int32_t k = 0; k < n; ++k) {
    const double angle = layout.degrees * std::numbers::pi / 180.0 +
                         2.0 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(n);
    vertices.push_back(
        {250.0 + layout.radius * std::cos(angle), 250.0 + layout.radius * std::sin(angle)});
  }
  if (layout.midpoints) {
    for (std::int32_t k = 0; k < n; ++k) {
      const ExactVertex& from = vertices[static_cast<std::size_t>(k)];
      // Indices below n are always corners, so the midpoint loop reads only corners even as it
      // appends. The (k + 1) % n wraps the last corner back to corner 0, closing the polygon.
      const ExactVertex& to = vertices[static_cast<std::size_t>((k + 1) % n)];
      vertices.push_back({(from.x + to.x) / 2.0, (from.y + to.y) / 2.0});
    }
  }
  if (layout.centre) {
    vertices.push_back({250.0, 250.0});
  }
  return vertices;
}

// This is a linear search for an exact, case-sensitive name match, and it returns a copy of the
// table entry.
std::optional<NamedLayout> FindLayout(std::string_view name) {
  const auto* found =
      std::find_if(NamedLayouts.begin(), NamedLayouts.end(),
                   [name](const NamedLayout& layout) { return layout.name == name; });
  return found == NamedLayouts.end() ? std::nullopt : std::optional<NamedLayout>(*found);
}

}  // namespace chaosplane::session
