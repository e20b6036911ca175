// SPDX-License-Identifier: MIT
#include "cli/render_job.h"

#include "render/scheme_names.h"
#include "session/replay.h"

namespace chaosplane::cli {

// Appends actions in a fixed order: vertices, maps, window, the four travel and colour settings,
// then any scheme, choice rule, weights and look, and last the Runs. Replaying the actions in that
// order rebuilds the session.
session::Recipe RecipeFromOptions(const RenderOptions& options) {
  session::Recipe recipe;
  auto& actions = recipe.actions;
  // This is only a capacity hint. push_back grows the vector if the optional actions need more
  // room.
  actions.reserve(options.vertices.size() + 5 + static_cast<std::size_t>(options.runs));
  for (const auto& vertex : options.vertices) {
    // Layout vertices carry exact coordinates and become PlaceExactVertex, which keeps their
    // fractions. The others are placed at their whole pixel.
    if (vertex.exact) {
      actions.push_back(session::PlaceExactVertex{vertex.exact->x, vertex.exact->y});
    } else {
      actions.push_back(session::PlaceVertex{vertex.x, vertex.y});
    }
  }
  if (options.maps) {
    actions.push_back(*options.maps);
  }
  if (options.window) {
    actions.push_back(session::SetMapWindow{*options.window});
  }
  actions.push_back(session::SetTravelFrom{options.travelFrom});
  actions.push_back(session::SetTravelTo{options.travelTo});
  actions.push_back(session::SetTravelStep{options.travelStep});
  actions.push_back(session::SetColorMultiplier{options.colorMultiplier});
  // The window starts with the first scheme chosen.
  if (const auto scheme = FindScheme(options.scheme); scheme && *scheme != 0) {
    actions.push_back(session::ChooseScheme{static_cast<std::uint8_t>(*scheme)});
  }
  if (options.forbid) {
    actions.push_back(session::SetChoiceRule{*options.forbid, options.afterRepeat});
  }
  if (options.weights) {
    actions.push_back(session::SetWeights{*options.weights});
  }
  // A look is recorded only when a palette was given.
  if (options.look.palette) {
    actions.push_back(session::SetLook{options.look.Over({})});
  }
  // Inserts options.runs copies of Run. With zero Runs nothing is inserted.
  actions.insert(actions.end(), static_cast<std::size_t>(options.runs), session::Run{});
  recipe.view = options.view;
  recipe.quality = options.quality;
  return recipe;
}

// Counts only Run actions. A recipe built with runs 3 gives 3, whatever settings precede them.
std::int32_t CountRuns(const session::Recipe& recipe) {
  std::int32_t runs = 0;
  for (const auto& action : recipe.actions) {
    runs += std::holds_alternative<session::Run>(action) ? 1 : 0;
  }
  return runs;
}

session::SessionModel PerformRecipe(const session::Recipe& recipe, const RunProgress& progress,
                                    const RecipeHooks& hooks) {
  session::SessionModel model;
  if (hooks.prepare) {
    hooks.prepare(model);
  }
  // Both lambdas below capture run and progress by reference. They are used only inside
  // ReplayActions, while these locals live.
  std::int32_t run = 0;  // the Run under way, or the next one
  session::ReplayHooks replay;
  replay.beforeAction = hooks.beforeAction;
  if (progress) {
    // Only a Run's sweep reports passes.
    replay.afterPass = [&progress, &run](std::int32_t percent) {
      progress(run, percent);
      return true;
    };
  }
  // After each Run this reports 100 for it and then advances the index. Two Runs report (0, …),
  // (0, 100), (1, …), (1, 100). Other actions leave the index alone.
  replay.afterAction = [&progress, &run](const session::Action& action, std::int32_t) {
    if (std::holds_alternative<session::Run>(action)) {
      if (progress) {
        progress(run, 100);
      }
      ++run;
    }
    return true;
  };
  session::ReplayActions(model, recipe, replay);
  return model;
}

}  // namespace chaosplane::cli
