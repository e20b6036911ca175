// SPDX-License-Identifier: MIT
#include "ui/watch_walk.h"

#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPainter>
#include <QPen>
#include <QSpinBox>
#include <algorithm>

#include "core/iteration_sweep.h"
#include "ui/plot_view_control.h"

namespace chaosplane {
namespace {

// The watch repaints at most this often, taking as many steps as are due.
constexpr int kTickMs = 15;

// Wall-clock milliseconds, used to work out how many steps are due.
std::int64_t NowMs() { return QDateTime::currentMSecsSinceEpoch(); }

}  // namespace

// Everything is copied, so stepping here never moves the real walker or advances the real
// generator.
NextSteps::NextSteps(const PlaneState& state, const RandomGenerator& generator)
    : count_(state.VertexCount),
      walkerX_(state.WalkerX),
      walkerY_(state.WalkerY),
      multiplier_(state.TravelFrom),
      generator_(generator) {
  std::copy(state.ExactX.begin(), state.ExactX.end(), x_.begin());
  std::copy(state.ExactY.begin(), state.ExactY.end(), y_.begin());
  // A choice rule is refused before the pass count is checked. When either refusal applies,
  // moving_ stays 0 and Next returns nothing.
  if (HasChoiceRule(state)) {
    refusal_ = "the walk is watched with the plain vertex choice only";
  } else if (SweepPassCount(state.TravelFrom, state.TravelTo, state.TravelStep) == 0) {
    refusal_ = "the sweep makes no pass (From is above To)";
  } else {
    // The first pass's steps less its idle ones are the moving steps that can be watched.
    moving_ = StepsPerPass - IdleSteps(state.Iterations);
  }
}

// The walk's step: x = (vertex - x) * multiplier + x, its vertex the draw mod n.
std::optional<WalkStep> NextSteps::Next() {
  if (moving_ <= 0) {
    return std::nullopt;
  }
  --moving_;
  const QPointF from(walkerX_, walkerY_);
  std::uint32_t chosen = 0;
  // With no vertices, no number is drawn and vertex 0 is used.
  if (count_ > 0) {
    chosen = static_cast<std::uint32_t>(generator_.Next()) % static_cast<std::uint32_t>(count_);
  }
  // For example, the walker at x 0.0, vertex x 1.0 and multiplier 0.5 lands at (1.0 - 0.0) * 0.5 +
  // 0.0 = 0.5.
  walkerX_ = (x_[chosen] - walkerX_) * multiplier_ + walkerX_;
  walkerY_ = (y_[chosen] - walkerY_) * multiplier_ + walkerY_;
  return WalkStep{from, static_cast<std::int32_t>(chosen), QPointF(walkerX_, walkerY_)};
}

WatchWalk::WatchWalk(QObject* parent) : QObject(parent) {
  timer_.setInterval(kTickMs);
  connect(&timer_, &QTimer::timeout, this, &WatchWalk::Tick);
}

bool WatchWalk::Start(const PlaneState& state, const RandomGenerator& generator, std::int32_t steps,
                      std::int32_t rate) {
  // Stop clears the previous watch's steps and shown landings and emits Stepped before the new one
  // is set up.
  Stop();
  steps_.emplace(state, generator);
  refusal_ = steps_->Refusal();
  // An empty refusal means there are steps to watch. Any other text stays in refusal_ for the
  // caller to show.
  if (*refusal_ != '\0') {
    steps_.reset();
    return false;
  }
  // For example, steps of 0 becomes 1 and 20000 becomes 10000. A rate above 1000 becomes 1000.
  left_ = std::clamp(steps, 1, kMaxWatchedSteps);
  rate_ = std::clamp(rate, 1, kMaxWatchedRate);
  // The start time is taken before the timer starts, so the first Tick finds 0 ms elapsed and one
  // step due.
  started_ = NowMs();
  timer_.start();
  return true;
}

void WatchWalk::Stop() {
  timer_.stop();
  shown_.clear();
  steps_.reset();
  emit Stepped();
}

// The steps due by now at the rate, so that a slow paint does not slow the walk.
void WatchWalk::Tick() {
  // The target count comes from elapsed time, not from how many ticks have run. At rate 20 after
  // 500 ms, 500 * 20 / 1000 + 1 = 11 steps should be shown.
  const std::int64_t due = (NowMs() - started_) * rate_ / 1000 + 1;
  while (left_ > 0 && static_cast<std::int64_t>(shown_.size()) < due) {
    const std::optional<WalkStep> step = steps_->Next();
    // The first pass ran out before the requested count, so the watch ends there.
    if (!step) {
      left_ = 0;
      break;
    }
    shown_.push_back(*step);
    --left_;
  }
  // shown_ is kept when the timer stops, so the last picture stays until the next Stop.
  if (left_ == 0) {
    timer_.stop();
  }
  // Emitted on every tick, even when no step was due.
  emit Stepped();
}

// Every landing as a dot, and the last step's line to its vertex.
void WatchWalk::Paint(QPainter& painter, const PlaneState& state, const PlotView& view) const {
  if (shown_.empty()) {
    return;
  }
  // Landings are drawn as filled dots with no outline.
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::white);
  for (const WalkStep& step : shown_) {
    painter.drawEllipse(PixelOf(view, step.landing), 1.5, 1.5);
  }
  const WalkStep& last = shown_.back();
  // The line goes to the vertex's position in the state being painted, not a copy taken at Start.
  const auto slot = static_cast<std::size_t>(last.vertex);
  painter.setPen(QPen(Qt::yellow, 1.0));
  painter.drawLine(PixelOf(view, last.from),
                   PixelOf(view, QPointF(state.ExactX[slot], state.ExactY[slot])));
  // The last landing is drawn last, larger and in red, so it sits above the white dots and the
  // line.
  painter.setBrush(Qt::red);
  painter.drawEllipse(PixelOf(view, last.landing), 3.0, 3.0);
}

std::optional<WatchSettings> AskWatch(QWidget& parent, const WatchSettings& start) {
  // The dialog lives on the stack and owns the spin boxes and buttons. Their values are read
  // before it is destroyed.
  QDialog dialog(&parent);
  dialog.setWindowTitle(QStringLiteral("Watch the Walk"));
  auto* steps = new QSpinBox(&dialog);
  // QSpinBox clamps a starting value outside 1..kMaxWatchedSteps into that range.
  steps->setRange(1, kMaxWatchedSteps);
  steps->setValue(start.steps);
  auto* rate = new QSpinBox(&dialog);
  rate->setRange(1, kMaxWatchedRate);
  rate->setValue(start.rate);
  rate->setSuffix(QStringLiteral(" a second"));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  auto* form = new QFormLayout(&dialog);
  form->addRow(QStringLiteral("Steps"), steps);
  form->addRow(QStringLiteral("Rate"), rate);
  form->addRow(buttons);
  // Any result other than Accepted, such as Cancel or closing the window, yields nothing.
  if (dialog.exec() != QDialog::Accepted) {
    return std::nullopt;
  }
  return WatchSettings{steps->value(), rate->value()};
}

}  // namespace chaosplane
