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

// Side in pixels that the picture export dialog offers at first; the user may change it there.
constexpr std::int32_t kSuggestedExportSide = 2000;

}  // namespace

void PlotForm::ActionExportPictureExecute() {
  const PlaneState& state = model_.State();
  session::ExportSettings start;
  start.side = kSuggestedExportSide;
  // A scheme name that FindScheme does not know falls back to index 0, so the dialog always starts
  // with some scheme selected.
  start.scheme = static_cast<std::uint8_t>(FindScheme(state.ColorScheme).value_or(0));
  start.colorMultiplier = state.ColorMultiplier;
  const auto request =
      dialogs_->AskExportPicture(*this, start, SuggestedPath(QStringLiteral(".png")));
  if (request) {
    ExportPicture(request->settings, request->path);
  }
}

// Returns true only once the export has been started; false if an export job still exists, or if
// ExportProblem rejects the settings for the current history.
bool PlotForm::ExportPicture(const session::ExportSettings& settings, const QString& path) {
  FinishJob();  // the export starts from the session the Run leaves
  // exportJob_ is cleared only by the Finished handler in StartExport, so a second export cannot
  // start while one is under way.
  if (exportJob_ != nullptr) {
    return false;
  }
  const QString title = QStringLiteral("Export Large Picture");
  if (const auto problem = session::ExportProblem(model_.History(), settings)) {
    ShowError(title, *problem);
    return false;
  }
  // The suffixed name is the one written, shown in the note and remembered on success.
  const QString target = WithPngSuffix(path);
  const std::string file = QFile::encodeName(target).toStdString();
  const std::int32_t side = settings.side;
  return StartExport(title, QStringLiteral("Exporting %1 x %1 to %2").arg(side).arg(target), target,
                     [recipe = session::ExportRecipe(model_.History(), settings), side,
                      file](session::ExportProgress& progress) {
                       const std::string software = std::string("chaosplane ") + CHAOSPLANE_VERSION;
                       return session::ExportPicture(recipe, side, file, software, progress);
                     });
}

// The chosen settings are kept in lastVideo_, so the next video dialog opens with them.
void PlotForm::ActionExportVideoExecute() {
  const auto request = dialogs_->AskExportVideo(*this, lastVideo_, SuggestedPath(QString()));
  if (request) {
    lastVideo_ = request->settings;
    ExportVideo(request->settings, request->path);
  }
}

bool PlotForm::ExportVideo(const session::VideoSettings& settings, const QString& path) {
  FinishJob();  // the export starts from the session the Run leaves
  if (exportJob_ != nullptr) {
    return false;
  }
  const QString title = QStringLiteral("Export Sweep Video");
  const std::string file = QFile::encodeName(path).toStdString();
  if (const auto problem = session::VideoProblem(model_.History(), file)) {
    ShowError(title, *problem);
    return false;
  }
  return StartExport(
      title, QStringLiteral("Filming the sweep into %1").arg(path), path,
      [recipe = model_.History(), settings, file](session::ExportProgress& progress) {
        return session::ExportVideo(recipe, settings, file, progress);
      });
}

bool PlotForm::StartExport(const QString& title, const QString& text, const QString& target,
                           std::function<files::WriteError(session::ExportProgress&)> work) {
  // The job is told the title and text for its own display; work runs inside it with a progress
  // object that can also report cancellation.
  exportJob_ = new ExportJob(*this, title, text, std::move(work));
  connect(exportJob_, &ExportJob::Finished, this,
          [this, title, target](const QString& error, bool cancelled) {
            // deleteLater, since the job is still emitting this signal; clearing the pointer lets
            // the next export start.
            exportJob_->deleteLater();
            exportJob_ = nullptr;
            if (cancelled) {
              emit StatusMessage(QStringLiteral("Export cancelled"));
            } else if (!error.isEmpty()) {
              ShowError(title, error.toStdString());
            } else {
              lastFolder_ = QFileInfo(target).absolutePath();
              emit StatusMessage(QStringLiteral("Exported %1").arg(QFileInfo(target).fileName()));
            }
            // Emitted in every case, with an empty error only on success or cancel.
            emit ExportFinished(error, cancelled);
          });
  exportJob_->Start();
  return true;
}

}  // namespace chaosplane
