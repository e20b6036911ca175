// SPDX-License-Identifier: MIT
#include "core/map_window_fit.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/internal/affine_walk.h"

namespace chaosplane {

MapWindow FitMapWindow(const PlaneState& state, RandomGenerator generator, double multiplier) {
  const walk::MapChoice choice(state);
  const walk::MapTable maps = walk::LoadMaps(state.Affine);
  // A window of side 0 holds nothing: the fit's landings count nowhere.
  std::int32_t nowhere = 0;
  const walk::MapCells none = walk::MapCellsOf(1, &nowhere, MapWindow{0.0, 0.0, 0.0});
  walk::Walker walker{0.0, 0.0, 0, 0};
  std::int32_t lastChoice = NoChoice;
  std::int32_t choiceBefore = NoChoice;
  const walk::Piece skipped{multiplier, FitSkipped};
  walk::WalkMapPieces(none, generator, maps, choice, std::span(&skipped, 1), walker, lastChoice,
                      choiceBefore);

  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  double lowX = kInfinity;
  double highX = -kInfinity;
  double lowY = kInfinity;
  double highY = -kInfinity;
  const walk::Piece one{multiplier, 1};
  for (std::int32_t i = FitSkipped; i < FitSteps; ++i) {
    walk::WalkMapPieces(none, generator, maps, choice, std::span(&one, 1), walker, lastChoice,
                        choiceBefore);
    // fmin and fmax pass over NaN; an infinite position makes the box infinite.
    lowX = std::fmin(lowX, walker.x);
    highX = std::fmax(highX, walker.x);
    lowY = std::fmin(lowY, walker.y);
    highY = std::fmax(highY, walker.y);
  }
  const double larger = std::max(highX - lowX, highY - lowY);
  if (!std::isfinite(larger)) {
    return MapWindow{-0.5, -0.5, 1.0};  // no finite box: the unit square about the origin
  }
  const double side = larger == 0.0 ? 1.0 : 1.1 * larger;
  const double centreX = (lowX + highX) / 2.0;
  const double centreY = (lowY + highY) / 2.0;
  return MapWindow{centreX - side / 2.0, centreY - side / 2.0, side};
}

}  // namespace chaosplane
