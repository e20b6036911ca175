// SPDX-License-Identifier: MIT
#include "session/map_placement.h"

namespace chaosplane::session {

// The six coefficients are copied in order, and each probability is turned into a weight by
// MapWeightOf. The maps keep their input order, and an empty span gives no maps.
PlaceMaps MapsOf(std::span<const files::IfsMap> maps) {
  PlaceMaps placed;
  for (const files::IfsMap& map : maps) {
    const auto& [a, b, c, d, e, f] = map.coefficients;
    placed.maps.push_back({{a, b, c, d, e, f}, MapWeightOf(map.probability)});
  }
  return placed;
}

}  // namespace chaosplane::session
