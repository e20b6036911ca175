// SPDX-License-Identifier: MIT
// The work as a document: whether it is saved, the picture it was last saved
// as or opened from, the recipe file, and the question before work is lost.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <variant>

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

PlotForm::WorkPoint PlotForm::CurrentPoint() const {
  const auto& actions = model_.History().actions;
  return {actions.size(),
          actions.empty() ? std::nullopt : std::optional<session::Action>(actions.back())};
}

void PlotForm::MarkClean(const QString& path, const WorkPoint& point) {
  savedActions_ = point.actions;
  savedLast_ = point.last;
  lastFolder_ = QFileInfo(path).absolutePath();
  emit WorkChanged();
}

void PlotForm::MarkSaved(const QString& path, bool isPicture, std::int32_t side,
                         const WorkPoint& point) {
  // A recipe is no picture to save over: the next Save asks for a name.
  const QFileInfo file(path);
  documentPath_ = isPicture ? file.absoluteFilePath() : QString();
  documentSide_ = isPicture ? side : ImageSurface::Size;
  documentBytes_ = isPicture ? file.size() : -1;
  documentTime_ = isPicture ? file.lastModified() : QDateTime();
  MarkClean(path, point);
}

void PlotForm::MarkSaved(const QString& path, bool isPicture) {
  MarkSaved(path, isPicture, ImageSurface::Size, CurrentPoint());
}

// Slider moves in a row replace the last action, so the saved last action may
// have become a later value of the same slider.
bool PlotForm::ContinuesSavedWork() const {
  const auto& actions = model_.History().actions;
  if (actions.size() < savedActions_) {
    return false;
  }
  if (savedActions_ > 0 && savedLast_) {
    const session::Action& then = actions[savedActions_ - 1];
    const bool sameSlider = then.index() == savedLast_->index() &&
                            (std::holds_alternative<session::SetTravelFrom>(then) ||
                             std::holds_alternative<session::SetTravelTo>(then) ||
                             std::holds_alternative<session::SetTravelStep>(then) ||
                             std::holds_alternative<session::SetColorMultiplier>(then));
    if (then != *savedLast_ && !sameSlider) {
      return false;
    }
  }
  return std::none_of(
      actions.begin() + static_cast<std::ptrdiff_t>(savedActions_), actions.end(),
      [](const session::Action& action) { return std::holds_alternative<session::Reset>(action); });
}

QString PlotForm::ReplaceQuestion() const {
  const QFileInfo file(documentPath_);
  if (documentPath_.isEmpty() || !file.exists()) {
    return {};
  }
  if (file.size() != documentBytes_ || file.lastModified() != documentTime_) {
    return QStringLiteral("The file has changed since it was opened or saved here.");
  }
  if (!ContinuesSavedWork()) {
    return QStringLiteral(
        "The picture shown is no longer the one in the file: the work was reset or undone since.");
  }
  return {};
}

// Asks before replacing a file the user did not choose to replace: the name
// with ".png" added, which the file chooser did not ask about.
bool PlotForm::MayWrite(const QString& target) {
  return !QFileInfo::exists(target) ||
         dialogs_->AskReplace(*this, target, QStringLiteral("A file of that name already exists."));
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
  // The picture is not saved by it: the title keeps its marker, and Save
  // still asks where the picture has not been saved.
  lastFolder_ = QFileInfo(path).absolutePath();
  emit StatusMessage(QStringLiteral("Saved %1").arg(QFileInfo(path).fileName()));
  return true;
}

}  // namespace chaosplane
