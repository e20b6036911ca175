// SPDX-License-Identifier: MIT
#include "ui/export_job.h"

#include <QProgressDialog>
#include <QtConcurrent/QtConcurrentRun>

namespace chaosplane {
namespace {

// The bar runs from 0 to kSteps, so the worker's done/total fraction is shown in thousandths.
constexpr int kSteps = 1000;
// The GUI thread reads the shared progress on this timer instead of the worker signalling each
// step.
constexpr int kPollMs = 50;

}  // namespace

ExportJob::ExportJob(QWidget& parent, const QString& title, const QString& text, Work work)
    : QObject(&parent),
      work_(std::move(work)),
      dialog_(
          std::make_unique<QProgressDialog>(text, QStringLiteral("Cancel"), 0, kSteps, &parent)) {
  dialog_->setWindowTitle(title);
  dialog_->setWindowModality(Qt::WindowModal);
  // With auto reset and auto close off, reaching the maximum neither resets nor hides the dialog;
  // only Done hides it.
  dialog_->setAutoReset(false);
  dialog_->setAutoClose(false);
  // A minimum duration of 0 shows the dialog at once instead of after Qt's default delay.
  dialog_->setMinimumDuration(0);
  connect(dialog_.get(), &QProgressDialog::canceled, this, &ExportJob::Cancel);
  connect(&poll_, &QTimer::timeout, this, &ExportJob::ShowProgress);
  connect(&watcher_, &QFutureWatcher<files::WriteError>::finished, this, &ExportJob::Done);
  poll_.setInterval(kPollMs);
}

// The worker holds references to the members: it is waited for.
ExportJob::~ExportJob() {
  // The flag is raised before waiting, so a worker that watches it can stop early instead of
  // finishing the whole file.
  progress_.cancelled = true;
  watcher_.waitForFinished();
}

void ExportJob::Start() {
  // The lambda runs on the thread pool; the watcher delivers finished back on this object's
  // thread, where Done reads the result.
  watcher_.setFuture(QtConcurrent::run([this] { return work_(progress_); }));
  dialog_->show();
  poll_.start();
}

void ExportJob::ShowProgress() {
  // Besides the canceled signal, each poll also copies the dialog's cancelled state into the
  // shared flag.
  if (dialog_->wasCanceled()) {
    Cancel();
  }
  const std::int64_t total = progress_.total;
  // A total of zero or less shows an empty bar instead of dividing by zero; e.g. 250 of 1000 gives
  // 0.25, so the value is 250.
  const double part =
      total > 0 ? static_cast<double>(progress_.done) / static_cast<double>(total) : 0.0;
  dialog_->setValue(static_cast<int>(part * kSteps));
}

void ExportJob::Done() {
  poll_.stop();
  dialog_->hide();
  const files::WriteError error = watcher_.result();
  // An empty string stands for a written file; the cancelled flag lets the receiver tell a stopped
  // export from a finished one.
  emit Finished(error ? QString::fromStdString(*error) : QString(), progress_.cancelled.load());
}

}  // namespace chaosplane
