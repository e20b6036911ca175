// SPDX-License-Identifier: MIT
// The work as a document: whether it is saved, the picture it was last saved
// as or opened from, the recipe file, and the question before work is lost.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "files/staged_file.h"
#include "session/recipe.h"
#include "ui/plot_form.h"
#include "ui/window_text.h"

namespace chaosplane {

bool PlotForm::HasUnsavedWork() const {
  const auto& actions = model_.History().actions;
  if (actions.size() != savedActions_) {
    return true;
  }
  // Slider moves in a row replace the last action instead of adding one.
  return !actions.empty() && (!savedLast_ || actions.back() != *savedLast_);
}

void PlotForm::MarkClean(const QString& path) {
  const auto& actions = model_.History().actions;
  savedActions_ = actions.size();
  savedLast_ = actions.empty() ? std::nullopt : std::optional<session::Action>(actions.back());
  lastFolder_ = QFileInfo(path).absolutePath();
  emit WorkChanged();
}

void PlotForm::MarkSaved(const QString& path, bool isPicture) {
  // A recipe is no picture to save over: the next Save asks for a name.
  documentPath_ = isPicture ? QFileInfo(path).absoluteFilePath() : QString();
  MarkClean(path);
}

void PlotForm::NoteWork() { emit WorkChanged(); }

bool PlotForm::MayDiscardWork() {
  if (!HasUnsavedWork()) {
    return true;
  }
  switch (dialogs_->AskUnsavedWork(*this)) {
    case UnsavedWorkAnswer::Save:
      ActionSaveExecute();
      return !HasUnsavedWork();
    case UnsavedWorkAnswer::Discard:
      return true;
    case UnsavedWorkAnswer::Cancel:
      break;
  }
  return false;
}

// A job under way keeps the session: nothing is asked and nothing opened.
bool PlotForm::OpenAfterAsking(const QString& path) {
  if (JobRunning()) {
    emit StatusMessage(QStringLiteral("%1 is under way: Stop it to open a file").arg(jobLabel_));
    return false;
  }
  return MayDiscardWork() && OpenFile(path);
}

// The last document's name with the suffix, or "fractal" with it, in the
// last folder used (the current one at first).
QString PlotForm::SuggestedPath(const QString& suffix) const {
  const QString folder = lastFolder_.isEmpty() ? QDir::currentPath() : lastFolder_;
  const QString base = documentPath_.isEmpty() ? QStringLiteral("fractal")
                                               : QFileInfo(documentPath_).completeBaseName();
  return QDir(folder).filePath(base + suffix);
}

void PlotForm::ActionSaveRecipeExecute() {
  const QString path = dialogs_->AskSaveRecipe(*this, SuggestedPath(QStringLiteral(".json")));
  if (!path.isEmpty()) {
    SaveRecipeFile(path);
  }
}

bool PlotForm::SaveRecipeFile(const QString& path) {
  FinishJob();
  files::StagedFile staged(QFile::encodeName(path).toStdString());
  const std::string text = session::SerializeRecipe(model_.History());
  std::string why = session::UnopenableRecipe(model_.History(), text);
  files::WriteError error = why.empty() ? staged.Stage(text) : files::WriteError(std::move(why));
  if (!error) {
    error = staged.Commit();
  }
  if (error) {
    ShowError(QStringLiteral("Save Recipe"), *error);
    return false;
  }
  // The recipe replays the work exactly, so the work counts as saved.
  MarkClean(path);
  emit StatusMessage(QStringLiteral("Saved %1").arg(QFileInfo(path).fileName()));
  return true;
}

}  // namespace chaosplane
