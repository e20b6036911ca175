// SPDX-License-Identifier: MIT
// The handlers of the form's controls: each performs one action of the
// session and shows its result.
#include <QButtonGroup>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QTimer>
#include <algorithm>

#include "render/scheme_names.h"
#include "session/controls.h"
#include "ui/busy_cursor.h"
#include "ui/paint_box.h"
#include "ui/plot_form.h"
#include "ui/track_bar.h"
#include "ui/window_text.h"

namespace chaosplane {
namespace {

constexpr std::int32_t kToneFrequencyHz = 1000;
constexpr std::int32_t kToneDurationMs = 50;

}  // namespace

void PlotForm::RenderToPlot() {
  plot->update();
  emit PlaneRendered();
}

// Paints at once: the event loop is held until the sweep ends.
void PlotForm::SetProgress(std::int32_t percent) {
  const int value = std::clamp(percent, 0, 100);
  if (value == progressBar->value()) {
    return;
  }
  progressBar->setValue(value);
  progressBar->repaint();
}

QString PlotForm::Count(std::int64_t value) const { return Text(FormatCount(value, separators_)); }

// After a Run the counts in the count format; at start and after a Reset "0".
void PlotForm::ShowCounts() {
  const PlaneState& state = model_.State();
  if (model_.CountsShown()) {
    EditMaxHits->setText(Count(static_cast<std::int64_t>(state.MaxHits)));
    EditIterations->setText(Count(state.Iterations));
  } else {
    EditIterations->setText(Text(FormatPlain(state.Iterations)));
    EditMaxHits->setText(Text(FormatPlain(0)));
  }
}

// The session's picture, frame included, survives every repaint.
// During a job the session is the worker's: the picture from before it shows.
void PlotForm::FormPaint(QPainter& painter) {
  if (!JobRunning()) {
    CopyToImage(ShownPicture(), plotImage_);
  }
  painter.drawImage(0, 0, plotImage_);
  PaintVertices(painter);
  PaintGesture(painter);
}

void PlotForm::PlotMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                             std::int32_t x, std::int32_t y) {
  if (JobRunning()) {
    emit StatusMessage(QStringLiteral("%1 is under way: Stop it to place vertices").arg(jobLabel_));
    return;
  }
  if (StartGesture(button, modifiers, x, y) || PressVertex(button, modifiers, x, y)) {
    return;
  }
  // Maps are replaced only when the user agrees; their snapshot then takes
  // the vertex back with them.
  const bool replacesMaps = HasMaps(model_.State());
  if (!MayReplaceMaps()) {
    return;
  }
  // A live walk leaves no vertex for the session's own undo, and a right
  // press may turn out to be a pan: for these the session from before the
  // press is kept.
  const bool whole = Live() || button == Qt::RightButton;
  if (whole && !replacesMaps) {
    BeginChange(session::VertexChange);
  }
  if (view_ ? PlaceVertexInView(x, y) : model_.PlaceVertex(x, y)) {
    if (whole) {
      PressedRight(button, x, y);
    } else if (!replacesMaps) {
      undo_.Placed(model_.History().actions.back());
    }
    plot->update();
    TellVertices();
    NoteWork();
    WalkLive();
  } else {
    if (whole) {
      undo_.Withdraw(model_, viewGrid_);
    }
    emit StatusMessage(QStringLiteral("%1 vertices: no more can be placed").arg(MaxVertices));
  }
}

void PlotForm::PlotMouseMove(Qt::KeyboardModifiers /*modifiers*/, std::int32_t x, std::int32_t y) {
  EditProbe->setText(Count(ProbeCount(x, y)));
  emit PointerMoved(x, y, EditProbe->text());
}

// While a job runs the button reads Stop.
void PlotForm::ButtonRunClick() {
  if (JobRunning()) {
    StopJob();
    return;
  }
  // A rule that leaves a step no vertex is refused before anything changes.
  if (model_.RunRefused()) {
    ShowError(QStringLiteral("Run"),
              HasMaps(model_.State()) ? "the weights and the choice rule leave some step of the " +
                                            std::to_string(model_.State().Affine.Count) +
                                            " maps no map of weight above 0 to choose"
                                      : "the choice rule forbids every one of the " +
                                            std::to_string(model_.State().VertexCount) +
                                            " vertices placed, so no step could choose one");
    return;
  }
  liveWalk_->Cancel();
  watchWalk_->Stop();
  if (RunGoesToWorker()) {
    StartRunJob();
    return;
  }
  const BusyCursor busy;
  QElapsedTimer timer;
  timer.start();
  runPasses_ += model_.Run([this](std::int32_t percent) { SetProgress(percent); });
  runSeconds_ += static_cast<double>(timer.nsecsElapsed()) * 1e-9;
  undo_.Clear();
  ShowCounts();
  tone_.Play(kToneFrequencyHz, kToneDurationMs);
  RenderToPlot();
  progressBar->setValue(0);
  NoteWork();
}

// A redraw still due would paint the reset plane over the fresh plot.
void PlotForm::ButtonResetClick() {
  redrawTimer->stop();
  liveWalk_->Cancel();
  BeginChange(session::ResetChange);
  model_.Reset();
  plot->repaint();
  TellVertices();
  ShowCounts();
  progressBar->setValue(0);
  NoteWork();
}

// A click that leaves the value as it was stores nothing, but still arms the
// redraw.
void PlotForm::TrackBarColorMultiplierChange() {
  if (TrackBarColorMultiplier->value() != model_.State().ColorMultiplier) {
    BeginChange(session::ColorMultiplierChange);
    model_.SetColorMultiplier(TrackBarColorMultiplier->value());
  }
  EditColorScale->setText(Text(FormatPlain(model_.State().ColorMultiplier)));
  // An interval already running is not restarted.
  if (!redrawTimer->isActive()) {
    redrawTimer->start();
  }
  NoteWork();
  WalkLive();
}

// A redraw that leaves every pixel as it was keeps saved work saved: the
// recipe gains a Redraw, and the picture is still the one saved.
void PlotForm::RedrawTimerTimer() {
  const bool saved = !HasUnsavedWork();
  const QImage before = saved ? PlotPicture() : QImage();
  model_.Redraw();
  if (saved && PlotPicture() == before) {
    const WorkPoint now = CurrentPoint();
    savedActions_ = now.actions;
    savedLast_ = now.last;
  }
  RenderToPlot();
  redrawTimer->stop();
  NoteWork();
}

void PlotForm::TrackBarFromChange() {
  BeginChange(session::TravelFromChange);
  model_.SetTravelFrom(session::TravelFromControl.ValueAt(TrackBarFrom->value()));
  EditFrom->setText(Text(
      FormatSlider(model_.State().TravelFrom, session::TravelFromControl.decimals, separators_)));
  NoteWork();
  WalkLive();
}

void PlotForm::TrackBarToChange() {
  BeginChange(session::TravelToChange);
  model_.SetTravelTo(session::TravelToControl.ValueAt(TrackBarTo->value()));
  EditTo->setText(
      Text(FormatSlider(model_.State().TravelTo, session::TravelToControl.decimals, separators_)));
  NoteWork();
  WalkLive();
}

void PlotForm::TrackBarStepChange() {
  BeginChange(session::TravelStepChange);
  model_.SetTravelStep(session::TravelStepControl.ValueAt(TrackBarStep->value()));
  EditStep->setText(Text(
      FormatSlider(model_.State().TravelStep, session::TravelStepControl.decimals, separators_)));
  NoteWork();
  WalkLive();
}

// An index outside the table keeps the scheme; the plane is rendered either way.
void PlotForm::RadioGroupColorClick() {
  const int index = RadioGroupColorItems->checkedId();
  BeginChange(session::SchemeChange);
  if (index >= 0 && index < static_cast<int>(SchemeCount)) {
    model_.ChooseScheme(SchemeNames[static_cast<std::size_t>(index)]);
  } else {
    model_.Redraw();
  }
  RenderToPlot();
  NoteWork();
  WalkLive();
}

}  // namespace chaosplane
