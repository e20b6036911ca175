// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "session/recipe.h"
#include "session/session_model.h"

namespace chaosplane::session {

// Told how much of a replay is done, in units of the whole (an action or a
// sweep pass each); returns false to cancel the replay.
using ReplayProgress = std::function<bool(std::int64_t done, std::int64_t total)>;

// The units of work a replay of the recipe takes: one per action and one
// per sweep pass its Runs will perform.
std::int64_t ReplayWork(const Recipe& recipe);

// Ways to follow a replay, each optional. beforeAction sees each action before
// it is performed; afterPass is told the percentage of its Run after each
// sweep pass (as RunSweep reports it); afterAction is told each action with
// the passes it performed (0 for all but a Run). A false from either of the
// last two cancels the replay there.
// Runs in a row are swept as one job, which a cancel stops only at its end;
// jobSteps, when not 0, bounds a job's moving steps (a Run larger than that
// is a job of its own), so that a cancel is seen soon. The results are the
// same either way.
struct ReplayHooks {
  std::function<void(const Action&)> beforeAction;
  std::function<bool(std::int32_t percent)> afterPass;
  std::function<bool(const Action&, std::int32_t passes)> afterAction;
  std::int64_t jobSteps = 0;
};

// The bound on a job's steps for a replay that can be cancelled: about a
// second's walk on one core.
inline constexpr std::int64_t kCancellableJobSteps = std::int64_t{1} << 28;

// Performs the recipe's actions on model in order, as the window would.
// Returns false when a hook cancelled the replay; model is then left part way.
bool ReplayActions(SessionModel& model, const Recipe& recipe, const ReplayHooks& hooks = {});

// Performs the recipe on a fresh session, as the window would from its start.
// Returns nothing when the progress callback cancelled it; the caller keeps
// its own session until it has the new one. The recipe must come from
// ParseRecipe or a session's History.
std::optional<SessionModel> Replay(const Recipe& recipe, const ReplayProgress& progress = {});

struct OpenOutcome {
  bool replaced = false;   // target now holds the recipe's end state
  bool cancelled = false;  // the progress callback cancelled the replay
  std::string error;       // one line saying why the file was refused
};

// Opens a file's content (a PNG with a recipe, or a JSON recipe): parses and
// replays it on a fresh session and only when both succeed moves the result
// into target. A refused or cancelled file leaves target as it was.
OpenOutcome OpenRecipeFile(SessionModel& target, std::string_view bytes,
                           const ReplayProgress& progress = {});

// The same for a recipe already parsed (ReadRecipeFile reads one from a path).
OpenOutcome OpenParsedRecipe(SessionModel& target, const ParsedRecipe& parsed,
                             const ReplayProgress& progress = {});

}  // namespace chaosplane::session
