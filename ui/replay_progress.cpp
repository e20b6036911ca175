// SPDX-License-Identifier: MIT
#include "ui/replay_progress.h"

#include <QCoreApplication>
#include <QProgressDialog>

namespace chaosplane {
namespace {

constexpr qint64 kShowAfterMs = 500;
constexpr qint64 kUpdateEveryMs = 30;
constexpr int kSteps = 1000;

}  // namespace

ReplayProgress::ReplayProgress(QWidget& parent, QString label)
    : parent_(parent), label_(std::move(label)) {
  sinceStart_.start();
  sinceUpdate_.start();
}

ReplayProgress::~ReplayProgress() = default;

bool ReplayProgress::Report(std::int64_t done, std::int64_t total) {
  // Before half a second has passed, or within 30 ms of the last update, nothing is drawn or
  // processed. The answer comes from the dialog's cancel state, or true while there is no dialog.
  if (sinceUpdate_.elapsed() < kUpdateEveryMs || sinceStart_.elapsed() < kShowAfterMs) {
    return dialog_ == nullptr || !dialog_->wasCanceled();
  }
  sinceUpdate_.restart();
  if (dialog_ == nullptr) {
    // The dialog is made on the first report that passes the gate and reused after that.
    dialog_ =
        std::make_unique<QProgressDialog>(label_, QStringLiteral("Cancel"), 0, kSteps, &parent_);
    dialog_->setWindowTitle(QStringLiteral("Opening"));
    dialog_->setWindowModality(Qt::WindowModal);
    // A zero minimum duration shows the dialog at once, because the delay is already handled here.
    // Without auto-reset, reaching kSteps does not reset it.
    dialog_->setMinimumDuration(0);
    dialog_->setAutoReset(false);
    dialog_->show();
  }
  // For example, 250 of 1000 gives 250 of the 1000 steps. A total of zero or less shows as
  // complete.
  const double part = total > 0 ? static_cast<double>(done) / static_cast<double>(total) : 1.0;
  dialog_->setValue(static_cast<int>(part * kSteps));
  // Runs pending events so the window repaints and a Cancel click is seen before wasCanceled is
  // read.
  QCoreApplication::processEvents();
  return !dialog_->wasCanceled();
}

}  // namespace chaosplane
