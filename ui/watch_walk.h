// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPointF>
#include <QTimer>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/count_grid.h"
#include "core/plane_state.h"
#include "core/random_generator.h"

class QPainter;
class QWidget;

namespace chaosplane {

// Watch the Walk's limits.
inline constexpr std::int32_t kMaxWatchedSteps = 10000;
inline constexpr std::int32_t kMaxWatchedRate = 1000;  // steps a second

// One moving step: from the walker towards the chosen vertex, to the landing.
struct WalkStep {
  QPointF from;
  std::int32_t vertex = 0;
  QPointF landing;
};

// The moving steps the next Run would take, one at a time, worked on copies
// of the state and the generator: the plain choice's draw (r mod n, none for
// a plane without vertices) and the first pass's travel multiplier, in the
// walk's own arithmetic.
class NextSteps {
 public:
  NextSteps(const PlaneState& state, const RandomGenerator& generator);
  // Nothing once the first pass is walked, when the sweep makes no pass, or
  // when the vertex choice has a rule or weights, whose steps are not
  // followed here.
  std::optional<WalkStep> Next();
  // Why there are no steps to watch, or empty.
  const char* Refusal() const { return refusal_; }

 private:
  std::array<double, MaxVertices> x_{};
  std::array<double, MaxVertices> y_{};
  std::int32_t count_ = 0;
  double walkerX_ = 0.0;
  double walkerY_ = 0.0;
  double multiplier_ = 0.0;
  std::int32_t moving_ = 0;  // moving steps left in the first pass
  RandomGenerator generator_;
  const char* refusal_ = "";
};

// The animation: a timer hands out the steps at the chosen rate; the form
// paints the last step's line and the landings so far over the plot.
class WatchWalk final : public QObject {
  Q_OBJECT

 public:
  explicit WatchWalk(QObject* parent = nullptr);

  // Starts watching steps steps at rate steps a second, both held to their
  // limits; a watch under way ends first. False when there is nothing to watch.
  bool Start(const PlaneState& state, const RandomGenerator& generator, std::int32_t steps,
             std::int32_t rate);
  void Stop();
  bool Running() const { return timer_.isActive(); }
  const std::vector<WalkStep>& Shown() const { return shown_; }
  const char* Refusal() const { return refusal_; }
  // Over the plot showing the view.
  void Paint(QPainter& painter, const PlaneState& state, const PlotView& view) const;

 signals:
  // A step more is shown (or the watch ended): the plot repaints.
  void Stepped();

 private:
  void Tick();

  std::optional<NextSteps> steps_;
  std::vector<WalkStep> shown_;
  std::int32_t left_ = 0;
  std::int32_t rate_ = 1;
  std::int64_t started_ = 0;  // ms on the clock when the watch began
  QTimer timer_;
  const char* refusal_ = "";
};

// Asks for the steps to watch and their rate; nothing when cancelled.
struct WatchSettings {
  std::int32_t steps = 200;
  std::int32_t rate = 20;
};
std::optional<WatchSettings> AskWatch(QWidget& parent, const WatchSettings& start);

}  // namespace chaosplane
