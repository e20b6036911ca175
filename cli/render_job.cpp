#include "cli/render_job.h"

#include "render/scheme_names.h"

namespace chaosplane::cli {

session::Recipe RecipeFromOptions(const RenderOptions& options) {
  session::Recipe recipe;
  auto& actions = recipe.actions;
  actions.reserve(options.vertices.size() + 5 + static_cast<std::size_t>(options.runs));
  for (const auto& vertex : options.vertices) {
    actions.push_back(session::PlaceVertex{vertex.x, vertex.y});
  }
  actions.push_back(session::SetTravelFrom{options.travelFrom});
  actions.push_back(session::SetTravelTo{options.travelTo});
  actions.push_back(session::SetTravelStep{options.travelStep});
  actions.push_back(session::SetColorMultiplier{options.colorMultiplier});
  // The window starts with the first scheme chosen.
  if (const auto scheme = FindScheme(options.scheme); scheme && *scheme != 0) {
    actions.push_back(session::ChooseScheme{static_cast<std::uint8_t>(*scheme)});
  }
  actions.insert(actions.end(), static_cast<std::size_t>(options.runs), session::Run{});
  return recipe;
}

std::int32_t CountRuns(const session::Recipe& recipe) {
  std::int32_t runs = 0;
  for (const auto& action : recipe.actions) {
    runs += std::holds_alternative<session::Run>(action) ? 1 : 0;
  }
  return runs;
}

session::SessionModel PerformRecipe(const session::Recipe& recipe, const RunProgress& progress) {
  session::SessionModel model;
  std::int32_t run = 0;
  for (const auto& action : recipe.actions) {
    const bool isRun = std::holds_alternative<session::Run>(action);
    ProgressSink sink;
    if (progress && isRun) {
      sink = [&progress, run](std::int32_t percent) { progress(run, percent); };
    }
    model.Apply(action, sink);
    if (progress && isRun) {
      progress(run, 100);
    }
    run += isRun ? 1 : 0;
  }
  return model;
}

}  // namespace chaosplane::cli
