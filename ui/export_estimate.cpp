// SPDX-License-Identifier: MIT
#include "ui/export_estimate.h"

#include <algorithm>
#include <variant>

#include "session/replay.h"

namespace chaosplane {
namespace {

// Counts only the actions that hold a Run, whatever other kinds of action lie between them.
std::int64_t RunsOf(const session::Recipe& recipe) {
  return std::count_if(recipe.actions.begin(), recipe.actions.end(), [](const auto& action) {
    return std::holds_alternative<session::Run>(action);
  });
}

// Takes the replay's whole work and subtracts one unit per action; the remainder is what the
// summary reports as passes.
std::int64_t PassesOf(const session::Recipe& recipe) {
  return session::ReplayWork(recipe) - static_cast<std::int64_t>(recipe.actions.size());
}

// Under a minute the time is shown in seconds with one decimal, e.g. 42.37 gives "42.4 s"; from 60
// on it is shown in minutes, e.g. 204 gives "3.4 min".
QString Duration(double seconds) {
  if (seconds < 60.0) {
    return QStringLiteral("%1 s").arg(seconds, 0, 'f', 1);
  }
  return QStringLiteral("%1 min").arg(seconds / 60.0, 0, 'f', 1);
}

}  // namespace

QString PictureSummary(const ExportWork& work, const session::ExportSettings& settings) {
  // Settings the recipe cannot be exported with get an empty summary, so no counts are shown for a
  // picture that would not be made.
  if (session::ExportProblem(work.recipe, settings)) {
    return {};
  }
  const session::Recipe picture = session::ExportRecipe(work.recipe, settings);
  // done counts the Runs already in the work and all counts those of the export recipe; their
  // difference is the further Runs, e.g. 12 − 10 = 2.
  const std::int64_t done = RunsOf(work.recipe);
  const std::int64_t all = RunsOf(picture);
  const std::int64_t passes = PassesOf(picture);
  const QString runs = QStringLiteral("%1 Runs in all (%2 of the work, %3 further), %4 passes")
                           .arg(all)
                           .arg(done)
                           .arg(all - done)
                           .arg(passes);
  // With no pass timed yet there is no pace to multiply by, so only the counts are given.
  if (!work.secondsPerPass) {
    return runs + QStringLiteral("; the time is known after a Run");
  }
  // The time is the passes times the window's seconds per pass, e.g. 840 × 0.004 = 3.36 s, shown
  // as "about 3.4 s".
  return runs + QStringLiteral("; about ") +
         Duration(static_cast<double>(passes) * *work.secondsPerPass);
}

QString VideoSummary(const ExportWork& work, const session::VideoSettings& settings) {
  // The length is the frames over the rate, e.g. 240 / 30 = 8.0 s.
  const std::int64_t frames = session::VideoFrames(work.recipe, settings);
  return QStringLiteral("%1 frames, %2 at %3 fps")
      .arg(frames)
      .arg(Duration(static_cast<double>(frames) / settings.fps))
      .arg(settings.fps);
}

}  // namespace chaosplane
