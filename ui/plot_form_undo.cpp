// SPDX-License-Identifier: MIT
// Undo and Redo over the changes of the work. Each handler that changes the
// session calls BeginChange with its kind first (session/undo_history.h);
// a vertex placed is kept after it is placed; a Run and an Open end the
// history. A view is part of the work: the session's recipe records it and
// the view's grid goes with the session, so Undo brings back the view too.
// A walk under way (a view's replay, a live picture) is finished first, so
// that the change it walks is the one taken back.
#include <QAction>
#include <QTimer>
#include <variant>

#include "ui/plot_form.h"
#include "ui/window_text.h"

namespace chaosplane {

void PlotForm::BeginChange(const session::ChangeKind& kind) {
  undo_.Changing(model_, viewGrid_.get(), kind);
}

void PlotForm::ActionUndoExecute() {
  liveWalk_->Finish();
  if (!undo_.Undo(model_, viewGrid_)) {
    emit StatusMessage(QStringLiteral("Nothing to undo"));
    return;
  }
  ShowChangedSession();
}

void PlotForm::ActionRedoExecute() {
  liveWalk_->Finish();
  if (!undo_.Redo(model_, viewGrid_)) {
    emit StatusMessage(QStringLiteral("Nothing to redo"));
    return;
  }
  ShowChangedSession();
}

// A redraw still due belongs to the colour slider's last move; once that move
// is taken back, or another change made again comes after it, it is not due.
void PlotForm::ShowChangedSession() {
  const auto& actions = model_.History().actions;
  if (actions.empty() || !std::holds_alternative<session::SetColorMultiplier>(actions.back())) {
    redrawTimer->stop();
  }
  view_ = model_.History().view;
  if (view_ && view_->IsWholePlot()) {
    view_.reset();
  }
  dragged_.reset();
  ShowSessionState();
  TellVertices();
  NoteWork();
  WalkLive();
}

}  // namespace chaosplane
