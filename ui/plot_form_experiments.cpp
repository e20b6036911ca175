// SPDX-License-Identifier: MIT
// The experiments beside clicking: the vertex-choice rule with its weights,
// and vertices placed exactly by a layout or typed coordinates.
#include <QLineEdit>
#include <QSignalBlocker>

#include "session/controls.h"
#include "ui/paint_box.h"
#include "ui/plot_form.h"
#include "ui/readout_format.h"
#include "ui/track_bar.h"
#include "ui/window_dialogs.h"
#include "ui/window_text.h"

namespace chaosplane {

void PlotForm::ActionChoiceRuleExecute() {
  const std::optional<ChoiceSettings> settings = dialogs_->AskChoiceRule(*this, model_.State());
  if (!settings) {
    return;
  }
  BeginChange(session::RuleChange);
  model_.SetChoiceRule(settings->forbid, settings->afterRepeat);
  // The dialog weighs vertices only; the maps keep the weights they were placed with.
  if (!HasMaps(model_.State())) {
    model_.SetWeights(settings->weights);
  }
  emit StatusMessage(settings->forbid.empty() && settings->weights.empty()
                         ? QStringLiteral("Any vertex may be chosen")
                         : QStringLiteral("The vertex choice is set for the next Run"));
  NoteWork();
  WalkLive();
}

void PlotForm::ActionPlaceVerticesExecute() {
  const std::optional<LayoutSettings> settings = dialogs_->AskLayout(*this);
  if (!settings) {
    return;
  }
  // Each vertex is undone on its own, the sweep ends after them as one change.
  // In Live, whose walk leaves no vertex for the session's own undo, the
  // layout is one change; so are vertices that replace maps, which come back
  // with an Undo past the first.
  const bool live = Live();
  if (live || HasMaps(model_.State())) {
    BeginChange(session::LayoutChange);
  }
  std::size_t placed = 0;
  while (placed < settings->vertices.size() &&
         model_.PlaceExactVertex(settings->vertices[placed].x, settings->vertices[placed].y)) {
    if (!live) {
      undo_.Placed(model_.History().actions.back());
    }
    ++placed;
  }
  if (settings->multiplier && !live) {
    BeginChange(session::LayoutChange);
    SetSweepEnds(*settings->multiplier);
  }
  plot->update();
  TellVertices();
  NoteWork();
  WalkLive();
  emit StatusMessage(placed < settings->vertices.size()
                         ? QStringLiteral("%1 vertices: no more can be placed").arg(MaxVertices)
                         : QStringLiteral("Placed %1 vertices").arg(placed));
}

// The sweep as typed: each slider goes to its nearest mark without its
// handler, which would round the value, and the session keeps the value.
void PlotForm::ActionSweepValuesExecute() {
  const std::optional<SweepValues> values = dialogs_->AskSweepValues(*this, model_.State());
  if (!values) {
    return;
  }
  BeginChange(session::SweepValuesChange);
  {
    const QSignalBlocker from(TrackBarFrom);
    const QSignalBlocker to(TrackBarTo);
    const QSignalBlocker step(TrackBarStep);
    TrackBarFrom->setValue(session::TravelFromControl.PositionOf(values->from));
    TrackBarTo->setValue(session::TravelToControl.PositionOf(values->to));
    TrackBarStep->setValue(session::TravelStepControl.PositionOf(values->step));
  }
  model_.SetTravelFrom(values->from);
  model_.SetTravelTo(values->to);
  model_.SetTravelStep(values->step);
  const PlaneState& state = model_.State();
  EditFrom->setText(
      Text(FormatSlider(state.TravelFrom, session::TravelFromControl.decimals, separators_)));
  EditTo->setText(
      Text(FormatSlider(state.TravelTo, session::TravelToControl.decimals, separators_)));
  EditStep->setText(
      Text(FormatSlider(state.TravelStep, session::TravelStepControl.decimals, separators_)));
  NoteWork();
  WalkLive();
}

// Both sweep ends at a layout's multiplier exactly: the sliders go to the
// nearest position without their handlers, which would round the value.
void PlotForm::SetSweepEnds(double multiplier) {
  {
    const QSignalBlocker from(TrackBarFrom);
    const QSignalBlocker to(TrackBarTo);
    TrackBarFrom->setValue(session::TravelFromControl.PositionOf(multiplier));
    TrackBarTo->setValue(session::TravelToControl.PositionOf(multiplier));
  }
  model_.SetTravelFrom(multiplier);
  model_.SetTravelTo(multiplier);
  EditFrom->setText(Text(
      FormatSlider(model_.State().TravelFrom, session::TravelFromControl.decimals, separators_)));
  EditTo->setText(
      Text(FormatSlider(model_.State().TravelTo, session::TravelToControl.decimals, separators_)));
}

}  // namespace chaosplane
