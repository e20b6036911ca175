// SPDX-License-Identifier: MIT
#include "ui/picture_export_job.h"

#include <QFile>
#include <QProgressDialog>
#include <QtConcurrent/QtConcurrentRun>

#include "chaosplane_version.h"

namespace chaosplane {
namespace {

// The dialog's range runs 0 to kSteps, so a fraction of the work maps to thousandths: 0.25 done
// sets the bar to 250.
constexpr int kSteps = 1000;
// How often the GUI thread reads the worker's shared progress counters while the export runs.
constexpr int kPollMs = 50;

}  // namespace

PictureExportJob::PictureExportJob(QWidget& parent, session::Recipe recipe, std::int32_t side,
                                   QString path)
    : QObject(&parent),
      recipe_(std::move(recipe)),
      side_(side),
      path_(std::move(path)),
      dialog_(std::make_unique<QProgressDialog>(
          QStringLiteral("Exporting %1 x %1 to %2").arg(side).arg(path_), QStringLiteral("Cancel"),
          0, kSteps, &parent)) {
  dialog_->setWindowTitle(QStringLiteral("Export Large Picture"));
  dialog_->setWindowModality(Qt::WindowModal);
  // With auto-reset and auto-close off, reaching the maximum neither resets nor closes the dialog;
  // only Done hides it.
  dialog_->setAutoReset(false);
  dialog_->setAutoClose(false);
  // A minimum duration of 0 shows the dialog as soon as it is shown, not after a delay.
  dialog_->setMinimumDuration(0);
  connect(dialog_.get(), &QProgressDialog::canceled, this, &PictureExportJob::Cancel);
  connect(&poll_, &QTimer::timeout, this, &PictureExportJob::ShowProgress);
  connect(&watcher_, &QFutureWatcher<files::WriteError>::finished, this, &PictureExportJob::Done);
  poll_.setInterval(kPollMs);
}

// The worker holds references to the members: it is waited for.
PictureExportJob::~PictureExportJob() {
  // The worker reads recipe_, side_ and progress_ through this object; raising the flag first lets
  // it stop before the wait, so the members outlive it.
  progress_.cancelled = true;
  watcher_.waitForFinished();
}

void PictureExportJob::Start() {
  // The worker gets the path in the local 8-bit file-name encoding.
  const std::string target = QFile::encodeName(path_).toStdString();
  const std::string software = std::string("chaosplane ") + CHAOSPLANE_VERSION;
  // The lambda captures this for the members and copies target and software.
  watcher_.setFuture(QtConcurrent::run([this, target, software] {
    return session::ExportPicture(recipe_, side_, target, software, progress_);
  }));
  dialog_->show();
  poll_.start();
}

void PictureExportJob::ShowProgress() {
  // A cancel that reached the dialog but not the flag is passed on at the next poll.
  if (dialog_->wasCanceled()) {
    Cancel();
  }
  const std::int64_t total = progress_.total;
  // Before the worker sets a total, the bar stays at 0; done 3 of total 12 gives 0.25, so the bar
  // shows 250.
  const double part =
      total > 0 ? static_cast<double>(progress_.done) / static_cast<double>(total) : 0.0;
  dialog_->setValue(static_cast<int>(part * kSteps));
}

void PictureExportJob::Done() {
  poll_.stop();
  dialog_->hide();
  const files::WriteError error = watcher_.result();
  // An empty error with cancelled true reports a stopped export rather than a written file.
  emit Finished(error ? QString::fromStdString(*error) : QString(), progress_.cancelled.load());
}

}  // namespace chaosplane
