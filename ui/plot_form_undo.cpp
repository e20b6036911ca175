// SPDX-License-Identifier: MIT
// Undo and Redo over the changes of the work. Each handler that changes the
// session calls BeginChange with its kind first (session/undo_history.h);
// a vertex placed is kept after it is placed; a Run and an Open end the
// history.
#include <QAction>
#include <QTimer>
#include <variant>

#include "ui/plot_form.h"
#include "ui/window_text.h"

namespace chaosplane {

void PlotForm::BeginChange(const session::ChangeKind& kind) { undo_.Changing(model_, kind); }

void PlotForm::ActionUndoExecute() {
  if (!undo_.Undo(model_)) {
    emit StatusMessage(QStringLiteral("Nothing to undo"));
    return;
  }
  ShowChangedSession();
}

void PlotForm::ActionRedoExecute() {
  if (!undo_.Redo(model_)) {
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
  ShowSessionState();
  TellVertices();
  NoteWork();
  WalkLive();
}

}  // namespace chaosplane
