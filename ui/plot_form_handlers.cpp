// SPDX-License-Identifier: MIT
// The handlers of the form's controls: each performs one action of the
// session and shows its result.
#include <QButtonGroup>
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
    CopyToImage(model_.Picture(), plotImage_);
  }
  painter.drawImage(0, 0, plotImage_);
}

void PlotForm::PlotMouseDown(Qt::MouseButton /*button*/, Qt::KeyboardModifiers /*modifiers*/,
                             std::int32_t x, std::int32_t y) {
  if (JobRunning()) {
    emit StatusMessage(QStringLiteral("%1 is under way: Stop it to place vertices").arg(jobLabel_));
  } else if (model_.PlaceVertex(x, y)) {
    plot->update();
    NoteWork();
  } else {
    emit StatusMessage(QStringLiteral("%1 vertices: no more can be placed").arg(MaxVertices));
  }
}

void PlotForm::PlotMouseMove(Qt::KeyboardModifiers /*modifiers*/, std::int32_t x, std::int32_t y) {
  EditProbe->setText(Count(ProbeHits(ShownState(), x, y)));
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
    ShowError(QStringLiteral("Run"), "the choice rule forbids every one of the " +
                                         std::to_string(model_.State().VertexCount) +
                                         " vertices placed, so no step could choose one");
    return;
  }
  if (RunGoesToWorker()) {
    StartRunJob();
    return;
  }
  const BusyCursor busy;
  model_.Run([this](std::int32_t percent) { SetProgress(percent); });
  ShowCounts();
  tone_.Play(kToneFrequencyHz, kToneDurationMs);
  RenderToPlot();
  progressBar->setValue(0);
  NoteWork();
}

// A redraw still due would paint the reset plane over the fresh plot.
void PlotForm::ButtonResetClick() {
  redrawTimer->stop();
  model_.Reset();
  plot->repaint();
  ShowCounts();
  progressBar->setValue(0);
  NoteWork();
}

void PlotForm::TrackBarColorMultiplierChange() {
  model_.SetColorMultiplier(TrackBarColorMultiplier->value());
  EditColorScale->setText(Text(FormatPlain(model_.State().ColorMultiplier)));
  // An interval already running is not restarted.
  if (!redrawTimer->isActive()) {
    redrawTimer->start();
  }
  NoteWork();
}

void PlotForm::RedrawTimerTimer() {
  model_.Redraw();
  RenderToPlot();
  redrawTimer->stop();
  NoteWork();
}

void PlotForm::TrackBarFromChange() {
  model_.SetTravelFrom(session::TravelFromControl.ValueAt(TrackBarFrom->value()));
  EditFrom->setText(Text(
      FormatSlider(model_.State().TravelFrom, session::TravelFromControl.decimals, separators_)));
  NoteWork();
}

void PlotForm::TrackBarToChange() {
  model_.SetTravelTo(session::TravelToControl.ValueAt(TrackBarTo->value()));
  EditTo->setText(
      Text(FormatSlider(model_.State().TravelTo, session::TravelToControl.decimals, separators_)));
  NoteWork();
}

void PlotForm::TrackBarStepChange() {
  model_.SetTravelStep(session::TravelStepControl.ValueAt(TrackBarStep->value()));
  EditStep->setText(Text(
      FormatSlider(model_.State().TravelStep, session::TravelStepControl.decimals, separators_)));
  NoteWork();
}

// An index outside the table keeps the scheme; the plane is rendered either way.
void PlotForm::RadioGroupColorClick() {
  const int index = RadioGroupColorItems->checkedId();
  if (index >= 0 && index < static_cast<int>(SchemeCount)) {
    model_.ChooseScheme(SchemeNames[static_cast<std::size_t>(index)]);
  } else {
    model_.Redraw();
  }
  RenderToPlot();
  NoteWork();
}

}  // namespace chaosplane
