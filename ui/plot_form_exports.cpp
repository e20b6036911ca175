// SPDX-License-Identifier: MIT
// Exports of the work: a large picture and a video of its sweep, each made
// on a worker thread while the window stays in use.
#include <QFile>
#include <QFileInfo>

#include "chaosplane_version.h"
#include "render/scheme_names.h"
#include "session/picture_export.h"
#include "session/sweep_video.h"
#include "ui/export_job.h"
#include "ui/plot_form.h"
#include "ui/window_text.h"

namespace chaosplane {
namespace {

constexpr std::int32_t kSuggestedExportSide = 2000;

}  // namespace

ExportWork PlotForm::WorkToExport() const {
  return {model_.History(),
          runPasses_ > 0 ? std::optional<double>(runSeconds_ / static_cast<double>(runPasses_))
                         : std::nullopt};
}

// The dialog starts from the settings last accepted in it, even when the file
// chooser was cancelled then; the scheme and colour multiplier start from the
// screen's once those have changed since.
void PlotForm::ActionExportPictureExecute() {
  const PlaneState& state = model_.State();
  const std::pair<std::string, std::int32_t> look{state.ColorScheme, state.ColorMultiplier};
  session::ExportSettings start = lastExport_.value_or(session::ExportSettings{});
  if (!lastExport_) {
    start.side = kSuggestedExportSide;
  }
  if (!lastExport_ || look != lastExportLook_) {
    start.scheme = static_cast<std::uint8_t>(FindScheme(state.ColorScheme).value_or(0));
    start.colorMultiplier = state.ColorMultiplier;
  }
  const auto request = dialogs_->AskExportPicture(
      *this, start, SuggestedPath(QStringLiteral(".png")), WorkToExport());
  if (!request) {
    return;
  }
  lastExport_ = request->settings;
  lastExportLook_ = look;
  if (!request->path.isEmpty()) {
    ExportPicture(request->settings, request->path);
  }
}

bool PlotForm::ExportPicture(const session::ExportSettings& settings, const QString& path) {
  FinishJob();  // the export starts from the session the Run leaves
  if (exportJob_ != nullptr) {
    return false;
  }
  const QString title = QStringLiteral("Export Large Picture");
  if (const auto problem = session::ExportProblem(model_.History(), settings)) {
    ShowError(title, *problem);
    return false;
  }
  const QString target = WithPngSuffix(path);
  if (target != path && !MayWrite(target)) {
    return false;
  }
  const std::string file = QFile::encodeName(target).toStdString();
  const std::int32_t side = settings.side;
  return StartExport(title, QStringLiteral("Exporting %1 x %1 to %2").arg(side).arg(target), target,
                     [recipe = session::ExportRecipe(model_.History(), settings), side,
                      file](session::ExportProgress& progress) {
                       const std::string software = std::string("chaosplane ") + CHAOSPLANE_VERSION;
                       return session::ExportPicture(recipe, side, file, software, progress);
                     });
}

void PlotForm::ActionExportVideoExecute() {
  // The scheme starts at the one on screen; the Runs before a Reset are not filmed.
  session::VideoSettings start = lastVideo_;
  start.scheme = static_cast<std::uint8_t>(FindScheme(model_.State().ColorScheme).value_or(0));
  start.sinceLastReset = true;
  const auto request = dialogs_->AskExportVideo(*this, start, SuggestedPath(QString()),
                                                WorkToExport(), lastVideoSuffix_);
  if (!request) {
    return;
  }
  lastVideo_ = request->settings;
  lastVideoSuffix_ = request->suffix.isEmpty()
                         ? QLatin1Char('.') + QFileInfo(request->path).suffix().toLower()
                         : request->suffix;
  if (!request->path.isEmpty()) {
    ExportVideo(request->settings, request->path);
  }
}

// The Runs before the last Reset made a picture the screen no longer shows:
// they walk, unfilmed.
bool PlotForm::ExportVideo(const session::VideoSettings& asked, const QString& path) {
  FinishJob();  // the export starts from the session the Run leaves
  if (exportJob_ != nullptr) {
    return false;
  }
  session::VideoSettings settings = asked;
  settings.sinceLastReset = true;
  const QString title = QStringLiteral("Export Sweep Video");
  const std::string file = QFile::encodeName(path).toStdString();
  if (const auto problem = session::VideoProblem(model_.History(), file)) {
    ShowError(title, *problem);
    return false;
  }
  if (session::VideoFrames(model_.History(), settings) == 0) {
    ShowError(title, "no Run since the last Reset makes a pass: there is no frame to film");
    return false;
  }
  return StartExport(
      title, QStringLiteral("Filming the sweep into %1").arg(path), path,
      [recipe = model_.History(), settings, file](session::ExportProgress& progress) {
        return session::ExportVideo(recipe, settings, file, progress);
      });
}

// The document's picture at its side, as Export Large Picture makes it; the
// work counts as saved as it stood when the saving began.
bool PlotForm::SaveAtDocumentSide() {
  if (exportJob_ != nullptr) {
    emit StatusMessage(QStringLiteral("An export is under way"));
    return false;
  }
  const QString target = documentPath_;
  const std::int32_t side = documentSide_;
  const std::string file = QFile::encodeName(target).toStdString();
  const WorkPoint point = CurrentPoint();
  return StartExport(
      QStringLiteral("Save"), QStringLiteral("Saving %1 x %1 to %2").arg(side).arg(target), target,
      [recipe = model_.History(), side, file](session::ExportProgress& progress) {
        const std::string software = std::string("chaosplane ") + CHAOSPLANE_VERSION;
        return session::ExportPicture(recipe, side, file, software, progress);
      },
      [this, target, side, point] { MarkSaved(target, true, side, point); });
}

bool PlotForm::StartExport(const QString& title, const QString& text, const QString& target,
                           std::function<files::WriteError(session::ExportProgress&)> work,
                           std::function<void()> written) {
  exportJob_ = new ExportJob(*this, title, text, std::move(work));
  connect(
      exportJob_, &ExportJob::Finished, this,
      [this, title, target, written](const QString& error, bool cancelled) {
        exportJob_->deleteLater();
        exportJob_ = nullptr;
        if (cancelled) {
          emit StatusMessage(QStringLiteral("Export cancelled"));
        } else if (!error.isEmpty()) {
          ShowError(title, error.toStdString());
        } else {
          lastFolder_ = QFileInfo(target).absolutePath();
          if (written) {
            written();
          }
          emit StatusMessage((written ? QStringLiteral("Saved %1") : QStringLiteral("Exported %1"))
                                 .arg(QFileInfo(target).fileName()));
        }
        emit ExportFinished(error, cancelled);
      });
  exportJob_->Start();
  return true;
}

}  // namespace chaosplane
