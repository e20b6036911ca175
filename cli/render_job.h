// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>

#include "cli/render_options.h"
#include "session/recipe.h"
#include "session/session_model.h"

namespace chaosplane::cli {

// Receives, for the run with the given index (from 0), the percentage reached.
using RunProgress = std::function<void(std::int32_t run, std::int32_t percent)>;

// What the options ask for, as the window's actions from its start: the
// vertices clicked in order, the sliders set, the scheme chosen, then the
// Runs one after another without a reset.
session::Recipe RecipeFromOptions(const RenderOptions& options);

// The number of Runs in the recipe.
std::int32_t CountRuns(const session::Recipe& recipe);

// Ways to take part in a recipe's performance: prepare sees the fresh session
// before the first action, beforeAction each action before it is performed.
struct RecipeHooks {
  std::function<void(session::SessionModel&)> prepare;
  std::function<void(const session::Action&)> beforeAction;
};

// Performs the recipe on a fresh session, as the window would from its start,
// telling progress during and at the end (100) of every Run.
session::SessionModel PerformRecipe(const session::Recipe& recipe, const RunProgress& progress = {},
                                    const RecipeHooks& hooks = {});

}  // namespace chaosplane::cli
