// SPDX-License-Identifier: MIT
#include "ui/live_walk.h"

#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>
#include <utility>
#include <variant>

#include "core/iteration_sweep.h"
#include "session/controls.h"
#include "session/replay.h"

namespace chaosplane {
namespace {

// Steps of one job of a walk: a few milliseconds on this machine's cores.
constexpr std::int64_t kLiveJobSteps = std::int64_t{1} << 22;

}  // namespace

std::vector<LivePoint> VerticesOf(const PlaneState& state) {
  std::vector<LivePoint> vertices;
  for (std::int32_t i = 0; i < state.VertexCount; ++i) {
    const auto slot = static_cast<std::size_t>(i);
    vertices.push_back({state.ExactX[slot], state.ExactY[slot]});
  }
  return vertices;
}

std::int32_t LiveRuns(const PlaneState& state, double quality) {
  const std::int32_t passes = SweepPassCount(state.TravelFrom, state.TravelTo, state.TravelStep);
  if (passes != 1) {
    return passes == 0 ? 0 : 1;
  }
  const double pixels = static_cast<double>(PlaneSize) * PlaneSize;
  const double runs = std::ceil(quality * pixels / StepsPerPass);
  return static_cast<std::int32_t>(std::min(runs, session::RunsControl.highest));
}

std::vector<session::Action> LiveActions(const std::vector<LivePoint>& vertices,
                                         std::int32_t runs) {
  std::vector<session::Action> actions{session::Reset{}};
  for (const LivePoint& vertex : vertices) {
    actions.emplace_back(session::PlaceExactVertex{vertex.x, vertex.y});
  }
  actions.insert(actions.end(), static_cast<std::size_t>(runs), session::Run{});
  return actions;
}

WalkBase BaseOf(const session::SessionModel& work) {
  const auto& actions = work.History().actions;
  return {actions.size(),
          actions.empty() ? std::nullopt : std::optional<session::Action>(actions.back())};
}

namespace {

// The moving steps the actions walk at most from the session's settings; 0
// (not known) when they change the sweep.
std::int64_t StepsOf(const session::SessionModel& from,
                     const std::vector<session::Action>& actions) {
  const PlaneState& state = from.State();
  const std::int64_t passes = SweepPassCount(state.TravelFrom, state.TravelTo, state.TravelStep);
  std::int64_t runs = 0;
  for (const session::Action& action : actions) {
    if (std::holds_alternative<session::Run>(action)) {
      ++runs;
    } else if (!std::holds_alternative<session::Reset>(action) &&
               !std::holds_alternative<session::PlaceExactVertex>(action) &&
               !std::holds_alternative<session::PlaceVertex>(action)) {
      return 0;
    }
  }
  return std::max<std::int64_t>(runs * passes * StepsPerPass, 1);
}

}  // namespace

LiveWalk::LiveWalk(QObject* parent) : QObject(parent) {
  connect(&watcher_, &QFutureWatcher<void>::finished, this, &LiveWalk::Done);
}

LiveWalk::~LiveWalk() {
  Cancel();
  watcher_.waitForFinished();
}

void LiveWalk::Start(session::SessionModel from, std::vector<session::Action> actions,
                     std::optional<PlotView> view, WalkBase base) {
  const std::int64_t steps = StepsOf(from, actions);
  auto job = std::make_shared<Job>(std::move(from), std::move(actions), view);
  job->base = std::move(base);
  job->steps = steps;
  if (running_) {
    if (!running_->Finishes()) {
      running_->cancelled = true;
    }
    waiting_ = std::move(job);
    return;
  }
  Launch(std::move(job));
}

void LiveWalk::Cancel() {
  waiting_.reset();
  if (running_) {
    running_->cancelled = true;
  }
}

void LiveWalk::Finish() {
  while (running_) {
    watcher_.waitForFinished();
    Done();
  }
}

// The walk replays its actions as a recipe would, counting as the session
// does, in jobs of a few million steps so that a cancel is soon seen.
void LiveWalk::Launch(std::shared_ptr<Job> job) {
  running_ = job;
  watcher_.setFuture(QtConcurrent::run([job] {
    session::Recipe recipe;
    recipe.actions = job->actions;
    recipe.view = job->view;
    recipe.quality = job->model.History().quality;
    if (job->view) {
      job->grid = std::make_unique<CountGrid>(PlaneSize);
      job->grid->View = *job->view;
      job->model.CountInto(job->grid.get());
    }
    session::ReplayHooks hooks;
    hooks.afterPass = [&job](std::int32_t) { return !job->cancelled.load(); };
    hooks.afterAction = [&job](const session::Action&, std::int32_t) {
      return !job->cancelled.load();
    };
    hooks.jobSteps = job->Finishes() ? job->steps : kLiveJobSteps;
    job->completed = session::ReplayActions(job->model, recipe, hooks) && !job->cancelled;
  }));
}

// The newest walk asked for starts at once; then the one that ended is shown
// unless it was cancelled.
// A finish that Finish has taken already may still be told: it is not the
// end of the walk that runs now.
void LiveWalk::Done() {
  if (!running_ || !watcher_.future().isFinished()) {
    return;
  }
  std::shared_ptr<Job> job = std::exchange(running_, nullptr);
  if (waiting_) {
    Launch(*std::exchange(waiting_, std::nullopt));
  }
  if (job && job->completed && !job->cancelled) {
    result_.emplace(Result{std::move(job->model), std::move(job->grid), std::move(job->base)});
    emit Finished();
  }
}

}  // namespace chaosplane
