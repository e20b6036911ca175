// SPDX-License-Identifier: MIT
#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "session/recipe.h"
#include "session/session_model.h"

namespace chaosplane {

// Moving steps per plot pixel that a live picture walks (as --quality).
inline constexpr double DefaultLiveQuality = 20.0;

// A point the walk heads for, its fraction kept.
struct LivePoint {
  double x = 0.0;
  double y = 0.0;
  friend bool operator==(const LivePoint&, const LivePoint&) = default;
};

// The vertices of the state, in slot order.
std::vector<LivePoint> VerticesOf(const PlaneState& state);

// The Runs of a live picture: one when the sweep makes several passes,
// otherwise those giving quality steps a plot pixel, as --quality counts
// them; none when the sweep makes no pass.
std::int32_t LiveRuns(const PlaneState& state, double quality);

// What a live picture performs: a Reset, the vertices placed again and the
// Runs of the budget.
std::vector<session::Action> LiveActions(const std::vector<LivePoint>& vertices, std::int32_t runs);

// The work a walk went on from: its history's length and last action.
struct WalkBase {
  std::size_t actions = 0;
  std::optional<session::Action> last;
  friend bool operator==(const WalkBase&, const WalkBase&) = default;
};
WalkBase BaseOf(const session::SessionModel& work);

// Most moving steps of a walk that runs to its end when a newer one is asked
// for: about a frame's walk on this machine's cores (Q = 20 is 5,000,000).
inline constexpr std::int64_t LiveFinishingSteps = std::int64_t{1} << 23;

// The walks of a live picture, one at a time on a worker thread. Each goes on
// from a fork of the session, so the window's own session is untouched until
// it takes the result. Of the walks asked for while one runs only the newest
// is walked, next. The one under way is cancelled at its next job of a few
// million steps, unless it is short (LiveFinishingSteps): that one is walked
// in one job and shown, since cancelling it would save nothing of the wait,
// and a stream of changes quicker than a walk (a drag) would otherwise
// cancel every walk and show none until it stopped.
class LiveWalk final : public QObject {
  Q_OBJECT

 public:
  explicit LiveWalk(QObject* parent = nullptr);
  ~LiveWalk() override;
  LiveWalk(const LiveWalk&) = delete;
  LiveWalk& operator=(const LiveWalk&) = delete;

  // Walks the actions on from the session given, counting in the view (a
  // grid of the plot's side counts it; nothing: the plane's own grid).
  void Start(session::SessionModel from, std::vector<session::Action> actions,
             std::optional<PlotView> view = std::nullopt, WalkBase base = {});
  // Cancels the walk under way and any waiting; nothing is finished.
  void Cancel();
  // Waits for the walk under way and any waiting, and finishes the last as
  // its end would.
  void Finish();
  // Whether a walk runs or waits.
  bool Busy() const { return running_ != nullptr || waiting_.has_value(); }

 signals:
  // A walk has ended uncancelled; TakeResult gives its session.
  void Finished();

 public:
  // A walked session and the grid of its view, if it has one; the session
  // counts into that grid.
  struct Result {
    session::SessionModel model;
    std::unique_ptr<CountGrid> grid;
    WalkBase base;  // as given to Start
  };
  std::optional<Result> TakeResult() { return std::exchange(result_, {}); }

 private:
  struct Job {
    session::SessionModel model;
    std::vector<session::Action> actions;
    std::optional<PlotView> view;
    std::unique_ptr<CountGrid> grid;
    WalkBase base;
    std::int64_t steps = 0;  // its moving steps at most; 0 when unknown
    std::atomic<bool> cancelled{false};
    bool completed = false;
    bool Finishes() const { return steps > 0 && steps <= LiveFinishingSteps; }
  };

  void Launch(std::shared_ptr<Job> job);
  void Done();

  std::shared_ptr<Job> running_;
  std::optional<std::shared_ptr<Job>> waiting_;
  std::optional<Result> result_;
  QFutureWatcher<void> watcher_;
};

}  // namespace chaosplane
