#include "session/replay.h"

#include "session/recipe_file.h"

namespace chaosplane::session {
namespace {

// The number of passes RunSweep performs for these settings: the same
// repeated addition of the step.
std::int64_t PassesOf(double from, double to, double step) {
  std::int64_t passes = 0;
  for (double multiplier = from; multiplier <= to; multiplier = step + multiplier) {
    ++passes;
  }
  return passes;
}

// Thrown from inside a sweep to stop it when the replay is cancelled.
struct Cancelled {};

}  // namespace

std::int64_t ReplayWork(const Recipe& recipe) {
  PlaneState defaults;
  double from = defaults.TravelFrom;
  double to = defaults.TravelTo;
  double step = defaults.TravelStep;
  std::int64_t work = 0;
  for (const Action& action : recipe.actions) {
    ++work;
    if (const auto* set = std::get_if<SetTravelFrom>(&action)) {
      from = set->value;
    } else if (const auto* setTo = std::get_if<SetTravelTo>(&action)) {
      to = setTo->value;
    } else if (const auto* setStep = std::get_if<SetTravelStep>(&action)) {
      step = setStep->value;
    } else if (std::holds_alternative<Run>(action)) {
      work += PassesOf(from, to, step);
    }
  }
  return work;
}

std::optional<SessionModel> Replay(const Recipe& recipe, const ReplayProgress& progress) {
  SessionModel model;
  if (!progress) {
    for (const Action& action : recipe.actions) {
      model.Apply(action);
    }
    return model;
  }
  const std::int64_t total = ReplayWork(recipe);
  std::int64_t done = 0;
  try {
    for (const Action& action : recipe.actions) {
      std::int64_t passes = 0;
      const ProgressSink afterPass = [&](std::int32_t /*percent*/) {
        if (!progress(done + ++passes, total)) {
          throw Cancelled{};
        }
      };
      done += model.Apply(action, afterPass) + 1;
      if (!progress(done, total)) {
        return std::nullopt;
      }
    }
  } catch (const Cancelled&) {
    return std::nullopt;
  }
  return model;
}

OpenOutcome OpenRecipeFile(SessionModel& target, std::string_view bytes,
                           const ReplayProgress& progress) {
  const ParsedRecipe parsed = ParseRecipeFile(bytes);
  if (!parsed.recipe) {
    return {false, false, parsed.error};
  }
  std::optional<SessionModel> replayed = Replay(*parsed.recipe, progress);
  if (!replayed) {
    return {false, true, {}};
  }
  target = std::move(*replayed);
  return {true, false, {}};
}

}  // namespace chaosplane::session
