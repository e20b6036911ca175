// SPDX-License-Identifier: MIT
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "session/look.h"

namespace chaosplane::session {

// The "look" action of a recipe: every value of the palette look as given,
// a file palette's 256 entries inline as "rrggbb" texts under "entries".
inline constexpr std::string_view LookActionName = "look";

// Writes the action's values into its object (which holds its name already).
void WriteLook(const LookValues& look, nlohmann::json& object);

// Reads the action's values; gives what is wrong with them instead, as a
// message's end ("has an unknown key \"x\"", "\"gamma\" must be ...").
struct LookRead {
  std::optional<LookValues> look;
  std::string problem;
};
LookRead ReadLook(const nlohmann::json& object);

}  // namespace chaosplane::session
