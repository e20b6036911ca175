// SPDX-License-Identifier: MIT
#include "session/recipe_maps.h"

#include <algorithm>
#include <cmath>

#include "session/map_choice.h"

namespace chaosplane::session {
namespace {

using nlohmann::json;

// A recipe may hold a million actions: the maps take no more room in one
// than the largest action before them.
static_assert(sizeof(PlaceMaps) <= sizeof(SetChoiceRule));
static_assert(sizeof(SetMapWindow) <= sizeof(SetChoiceRule));

// Accepts any JSON number, whole or not, and converts it to double for the finiteness test;
// strings, null, booleans and other non-numbers fail here.
bool IsFinite(const json& value) { return value.is_number() && std::isfinite(value.get<double>()); }

// A whole number from 0 to MaxMapWeight, whatever type the parser kept it as.
bool IsMapWeight(const json& value) {
  // The parser may keep a non-negative whole number as unsigned, so it is compared as uint64 and
  // never cast to a signed type. A value written as 2.0 counts as neither integer kind and is
  // refused.
  if (value.is_number_unsigned()) {
    return value.get<std::uint64_t>() <= static_cast<std::uint64_t>(MaxMapWeight);
  }
  return value.is_number_integer() && value.get<std::int64_t>() >= 0 &&
         value.get<std::int64_t>() <= MaxMapWeight;
}

// Each check's fail throws, so the code after it runs only on input that passed. In the weights
// test, all_of runs before any_of, so get<int64_t> there only meets values already known to be
// whole numbers from 0 to MaxMapWeight.
PlaceMaps ReadMaps(const json& object, const ActionChecks& checks) {
  checks.expect({"maps", "weights"});
  const json& maps = object.at("maps");
  const bool mapsFit =
      maps.is_array() && !maps.empty() && maps.size() <= static_cast<std::size_t>(MaxMaps) &&
      std::all_of(maps.begin(), maps.end(), [](const json& map) {
        return map.is_array() && map.size() == 6 && std::all_of(map.begin(), map.end(), IsFinite);
      });
  if (!mapsFit) {
    checks.fail("\"maps\" must be a list of 1 to " + std::to_string(MaxMaps) +
                " maps, each a list of 6 finite numbers a, b, c, d, e, f");
  }
  const json& weights = object.at("weights");
  // The length is compared with "maps", which has already passed. Example: two maps with weights
  // [0, 3] pass, while [0, 0] or [1] are refused.
  const bool weightsFit = weights.is_array() && weights.size() == maps.size() &&
                          std::all_of(weights.begin(), weights.end(), IsMapWeight) &&
                          std::any_of(weights.begin(), weights.end(), [](const json& weight) {
                            return weight.get<std::int64_t>() > 0;
                          });
  if (!weightsFit) {
    checks.fail("\"weights\" must be a list of one whole number from 0 to " +
                std::to_string(MaxMapWeight) + " a map, at least one of them above 0");
  }
  PlaceMaps placed;
  // Every map here has six finite numbers and every weight lies in range, so the gets and the
  // narrowing cast read values that have already been checked.
  for (std::size_t i = 0; i < maps.size(); ++i) {
    const json& map = maps[i];
    placed.maps.push_back({{map[0].get<double>(), map[1].get<double>(), map[2].get<double>(),
                            map[3].get<double>(), map[4].get<double>(), map[5].get<double>()},
                           static_cast<std::int32_t>(weights[i].get<std::int64_t>())});
  }
  return placed;
}

SetMapWindow ReadWindow(const json& object, const ActionChecks& checks) {
  checks.expect({"x0", "y0", "side"});
  const json& x0 = object.at("x0");
  const json& y0 = object.at("y0");
  const json& side = object.at("side");
  // Written as !(side > 0.0) so that a side of 0 or below is refused.
  if (!IsFinite(x0) || !IsFinite(y0) || !IsFinite(side) || !(side.get<double>() > 0.0)) {
    checks.fail("must have finite numbers \"x0\", \"y0\" and \"side\", the side above 0");
  }
  return SetMapWindow{{x0.get<double>(), y0.get<double>(), side.get<double>()}};
}

}  // namespace

// Splits the pairs into the parallel lists SessionModel::PlaceMaps takes, kept in the same order
// as Weights.
std::vector<AffineMap> PlaceMaps::Maps() const {
  std::vector<AffineMap> list;
  for (const WeightedMap& weighted : maps) {
    list.push_back(weighted.map);
  }
  return list;
}

std::vector<std::int32_t> PlaceMaps::Weights() const {
  std::vector<std::int32_t> list;
  for (const WeightedMap& weighted : maps) {
    list.push_back(weighted.weight);
  }
  return list;
}

// Returns nothing for other names, so the caller can try its other readers; a matching name with
// bad values throws through checks instead.
std::optional<Action> ReadMapAction(std::string_view name, const json& object,
                                    const ActionChecks& checks) {
  if (name == "maps") {
    return ReadMaps(object, checks);
  }
  if (name == "window") {
    return ReadWindow(object, checks);
  }
  return std::nullopt;
}

// Writes a to f in the order ReadMaps reads them and the weights in map order, so reading the
// written object gives back the same maps.
void WriteMapAction(const PlaceMaps& maps, json& object) {
  json list = json::array();
  for (const WeightedMap& weighted : maps.maps) {
    const AffineMap& map = weighted.map;
    list.push_back({map.A, map.B, map.C, map.D, map.E, map.F});
  }
  object["maps"] = std::move(list);
  object["weights"] = maps.Weights();
}

void WriteMapAction(const SetMapWindow& set, json& object) {
  object["x0"] = set.window.X0;
  object["y0"] = set.window.Y0;
  object["side"] = set.window.Side;
}

// Follows the maps' weights the way SessionModel changes them. PlaceMaps replaces them, and a
// vertex clears them as PlaceVertex clears the maps. SetWeights counts only while maps are placed.
// Example: with 3 maps, SetWeights {5} gives [5, 1, 1]; with 5 values, only the first 3 are kept.
void MapPlacement::See(const Action& action) {
  if (const auto* placed = std::get_if<PlaceMaps>(&action)) {
    weights_ = placed->Weights();
  } else if (std::holds_alternative<PlaceVertex>(action) ||
             std::holds_alternative<PlaceExactVertex>(action)) {
    weights_.clear();  // a vertex replaces the maps
  } else if (const auto* set = std::get_if<SetWeights>(&action); set != nullptr && Placed()) {
    // The weights given, the rest 1, as for vertices.
    std::fill(weights_.begin(), weights_.end(), 1);
    std::copy_n(set->weights.begin(), std::min(set->weights.size(), weights_.size()),
                weights_.begin());
  }
}

// Returns empty when no maps are placed, leaving the vertex case to other checks, and also when
// the rule still finds a weighted map at every step.
std::string MapPlacement::RunProblem(const ChoiceRule& rule) const {
  if (!Placed() || !MapChoiceStranded(rule, weights_)) {
    return {};
  }
  return "the weights and the choice rule leave some step of the " +
         std::to_string(weights_.size()) + " maps no map of weight above 0 to choose";
}

}  // namespace chaosplane::session
