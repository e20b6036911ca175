// SPDX-License-Identifier: MIT
#pragma once

#include <optional>

#include "session/look.h"
#include "session/recipe.h"

namespace chaosplane::session {

// Whether a change of look from `from` (nothing: a scheme paints) to `to`
// changes what the Runs walk: under colour by vertex the colour walk takes
// the palette, the speed and the vertex positions, so a change of any of them
// is walked again; everything else only paints again.
bool LookChangesWalk(const std::optional<LookValues>& from, const LookValues& to);

// The work walked again in the look: the last scheme chosen (if any) and the
// look come first, so that every Run carries the colour walk, and the other
// actions follow in their order without their scheme choices and looks.
// Its replay paints the work as if the look had been chosen at its start.
Recipe RecipeInLook(const Recipe& work, const LookValues& look);

}  // namespace chaosplane::session
