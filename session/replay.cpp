// SPDX-License-Identifier: MIT
#include "session/replay.h"

#include <algorithm>

#include "core/iteration_sweep.h"
#include "session/recipe_file.h"

namespace chaosplane::session {
namespace {

// The number of passes RunSweep performs for these settings.
std::int64_t PassesOf(double from, double to, double step) {
  return SweepPassCount(from, to, step);
}

// The Run actions in a row from actions[first].
std::size_t RunsInARow(const std::vector<Action>& actions, std::size_t first) {
  std::size_t end = first;
  while (end < actions.size() && std::holds_alternative<Run>(actions[end])) {
    ++end;
  }
  return end - first;
}

// How many of that many Runs in a row one job takes: all, or as many as fit
// in jobSteps moving steps at the session's sweep (at least one).
std::size_t RunsInAJob(const SessionModel& model, std::size_t runs, std::int64_t jobSteps) {
  if (jobSteps <= 0) {
    return runs;
  }
  const PlaneState& state = model.State();
  const std::int64_t passes = PassesOf(state.TravelFrom, state.TravelTo, state.TravelStep);
  const std::int64_t steps = std::max<std::int64_t>(passes, 1) * StepsPerPass;
  return std::min(runs, static_cast<std::size_t>(std::max<std::int64_t>(jobSteps / steps, 1)));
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
    } else if (const auto* stopped = std::get_if<StoppedRun>(&action)) {
      work += std::min<std::int64_t>(stopped->passes, PassesOf(from, to, step));
    }
  }
  return work;
}

bool ReplayActions(SessionModel& model, const Recipe& recipe, const ReplayHooks& hooks) {
  model.NoteCounting(recipe.view, recipe.quality);
  // The sweep reports a pass through a sink without an answer, so a cancel
  // there leaves it by the exception.
  ProgressSink afterPass;
  if (hooks.afterPass) {
    afterPass = [&hooks](std::int32_t percent) {
      if (!hooks.afterPass(percent)) {
        throw Cancelled{};
      }
    };
  }
  const auto& actions = recipe.actions;
  try {
    for (std::size_t next = 0; next < actions.size();) {
      // Runs in a row are one job, unless each must be seen before it is done.
      const std::size_t runs =
          hooks.beforeAction ? 0 : RunsInAJob(model, RunsInARow(actions, next), hooks.jobSteps);
      if (runs > 1) {
        const auto told = [&hooks, &actions, next](std::int32_t passes) {
          return !hooks.afterAction || hooks.afterAction(actions[next], passes);
        };
        if (!model.RunSeveral(static_cast<std::int32_t>(runs), afterPass, told)) {
          return false;
        }
        next += runs;
        continue;
      }
      const Action& action = actions[next++];
      if (hooks.beforeAction) {
        hooks.beforeAction(action);
      }
      const std::int32_t passes = model.Apply(action, afterPass);
      if (hooks.afterAction && !hooks.afterAction(action, passes)) {
        return false;
      }
    }
  } catch (const Cancelled&) {
    return false;
  }
  return true;
}

std::optional<SessionModel> Replay(const Recipe& recipe, const ReplayProgress& progress) {
  SessionModel model;
  if (!progress) {
    ReplayActions(model, recipe);
    return model;
  }
  const std::int64_t total = ReplayWork(recipe);
  std::int64_t done = 0;
  std::int64_t passes = 0;  // of the action under way
  ReplayHooks hooks;
  hooks.afterPass = [&](std::int32_t /*percent*/) { return progress(done + ++passes, total); };
  hooks.afterAction = [&](const Action&, std::int32_t performed) {
    passes = 0;
    done += performed + 1;
    return progress(done, total);
  };
  hooks.jobSteps = kCancellableJobSteps;
  if (!ReplayActions(model, recipe, hooks)) {
    return std::nullopt;
  }
  return model;
}

OpenOutcome OpenRecipeFile(SessionModel& target, std::string_view bytes,
                           const ReplayProgress& progress) {
  return OpenParsedRecipe(target, ParseRecipeFile(bytes), progress);
}

OpenOutcome OpenParsedRecipe(SessionModel& target, const ParsedRecipe& parsed,
                             const ReplayProgress& progress) {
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
