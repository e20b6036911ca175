// SPDX-License-Identifier: MIT
// The palette look in the window: the Colour dialog's changes. A change of
// the palette, the tone or its values paints again at once from the counts
// (and colour sums) the session holds; a change of what the colour walk
// takes (colour by vertex, its palette, speed and vertex positions) walks the
// work again by replaying its recipe with the look at its start, on the
// worker, so that the plot is the renderer's --replay of the window's recipe.
#include <QAction>
#include <QButtonGroup>

#include "session/look_walk.h"
#include "session/undo_history.h"
#include "ui/colour_dialog.h"
#include "ui/plot_form.h"

namespace chaosplane {

void PlotForm::CreateLook() {
  ActionColour = MakeAction(QStringLiteral("&Colour…"), QKeySequence());
  connect(ActionColour, &QAction::triggered, this, &PlotForm::ActionColourExecute);
  // While the look paints, a click on the scheme already checked chooses it
  // too (a new scheme is chosen when its button toggles): the scheme look
  // returns.
  connect(RadioGroupColorItems, &QButtonGroup::idClicked, this, [this] {
    if (model_.Look()) {
      RadioGroupColorClick();
    }
  });
  // The dialog follows the session (a scheme chosen, an Undo, an Open) unless
  // a walk in a new look is still under way.
  connect(this, &PlotForm::PlaneRendered, this, [this] {
    if (colourDialog_ != nullptr && !liveWalk_->Busy()) {
      colourDialog_->ShowLook(model_.Look());
    }
  });
}

// Made when first asked for, so that the form's own read-outs are the only
// line edits among its children until then.
ColourDialog& PlotForm::ColourSettings() {
  if (colourDialog_ == nullptr) {
    colourDialog_ = new ColourDialog(this);
    connect(colourDialog_, &ColourDialog::LookChosen, this,
            [this](const session::LookValues& look) { ChangeLook(look); });
    connect(colourDialog_, &ColourDialog::Refused, this, [this](const QString& message) {
      dialogs_->ShowError(*this, QStringLiteral("Colour"), message);
    });
    colourDialog_->ShowLook(model_.Look());
  }
  return *colourDialog_;
}

void PlotForm::ActionColourExecute() {
  ColourDialog& dialog = ColourSettings();
  dialog.ShowLook(model_.Look());
  dialog.show();
  dialog.raise();
  dialog.activateWindow();
}

bool PlotForm::ChangeLook(const session::LookValues& look) {
  if (JobRunning()) {
    emit StatusMessage(
        QStringLiteral("%1 is under way: Stop it to change the colours").arg(jobLabel_));
    return false;
  }
  if (const std::optional<std::string> problem = session::LookProblem(look)) {
    ShowError(QStringLiteral("Colour"), *problem);
    return false;
  }
  // A walk in a look still under way is walked again in the newest one.
  const bool walks = liveWalk_->Busy() || session::LookChangesWalk(model_.Look(), look);
  if (!walks && model_.Look() == look) {
    return true;
  }
  BeginChange(session::LookChange);
  if (!walks) {
    model_.SetLook(look);
    RenderToPlot();
    NoteWork();
    return true;
  }
  redrawTimer->stop();
  if (Live()) {
    model_.SetLook(look);
    NoteWork();
    WalkLive();
    return true;
  }
  StartWalk(session::SessionModel(), session::RecipeInLook(model_.History(), look).actions);
  return true;
}

}  // namespace chaosplane
