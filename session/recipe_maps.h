// SPDX-License-Identifier: MIT
#pragma once

// The recipe's actions for affine maps, read and written for
// session/recipe.cpp: {"action": "maps", "maps": [[a, b, c, d, e, f], ...],
// "weights": [w, ...]} and {"action": "window", "x0": X0, "y0": Y0, "side": SIDE}.

#include <functional>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "session/recipe.h"

namespace chaosplane::session {

// How the recipe's reader judges an action: expect refuses keys other than
// these (and "action") and missing ones, fail refuses the action with the
// reason given; both throw.
struct ActionChecks {
  std::function<void(std::initializer_list<std::string_view>)> expect;
  std::function<void(const std::string&)> fail;
};

// The maps or window action of that name, or nothing for another name.
std::optional<Action> ReadMapAction(std::string_view name, const nlohmann::json& object,
                                    const ActionChecks& checks);

void WriteMapAction(const PlaceMaps& maps, nlohmann::json& object);
void WriteMapAction(const SetMapWindow& window, nlohmann::json& object);

// The placement along a recipe's actions, for its order's checks: whether
// maps are placed, and whether a Run then would find nothing to choose.
class MapPlacement {
 public:
  void See(const Action& action);
  bool Placed() const { return !weights_.empty(); }
  // Why a Run now is refused, or empty when it is not.
  std::string RunProblem(const ChoiceRule& rule) const;

 private:
  std::vector<std::int32_t> weights_;  // of the maps placed
};

}  // namespace chaosplane::session
