// SPDX-License-Identifier: MIT
// The form's work on its worker: long Runs, which Stop ends between passes,
// and the replays of opened files. The window's thread keeps answering: it
// paints the picture from before the job, the probe reads the counts from
// before it, and the controls that would change the session wait.
#include <QAction>
#include <QFileInfo>
#include <QGroupBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <exception>
#include <new>
#include <stdexcept>

#include "core/iteration_sweep.h"
#include "session/replay.h"
#include "ui/paint_box.h"
#include "ui/plot_form.h"
#include "ui/session_job.h"
#include "ui/track_bar.h"
#include "ui/window_text.h"

namespace chaosplane {
namespace {

constexpr std::int32_t kToneFrequencyHz = 1000;
constexpr std::int32_t kToneDurationMs = 50;

// The failure of a job as one line.
std::string FailureText(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return "the work failed";
  }
}

}  // namespace

bool PlotForm::JobRunning() const { return job_ != nullptr && job_->Running(); }

void PlotForm::StopJob() {
  if (JobRunning()) {
    job_->Stop();
    emit StatusMessage(QStringLiteral("Stopping after the passes under way"));
  }
}

void PlotForm::FinishJob() {
  if (job_ != nullptr) {
    job_->Finish();
  }
}

void PlotForm::ActionStopExecute() { StopJob(); }

bool PlotForm::MayStopJob() {
  if (!JobRunning()) {
    return true;
  }
  if (!dialogs_->AskStopJob(*this, jobLabel_)) {
    return false;
  }
  job_->Stop();
  job_->Finish();
  return true;
}

const PlaneState& PlotForm::ShownState() const {
  return JobRunning() && shownState_ ? *shownState_ : model_.State();
}

// A Run longer than a few milliseconds goes to the worker.
bool PlotForm::RunGoesToWorker() const {
  const PlaneState& state = model_.State();
  return SweepPassCount(state.TravelFrom, state.TravelTo, state.TravelStep) > QuickRunPasses;
}

void PlotForm::ShowJobRunning(bool running, const QString& label) {
  if (running) {
    // The plot and the probe show the session as the job finds it.
    CopyToImage(ShownPicture(), plotImage_);
    shownState_ = std::make_unique<PlaneState>(model_.State());
    shownGrid_ = viewGrid_ ? session::CopyOfGrid(*viewGrid_) : nullptr;
    redrawDue_ = redrawTimer->isActive();
    redrawTimer->stop();
    jobLabel_ = label;
  } else {
    shownState_.reset();
    shownGrid_.reset();
    progressBar->setValue(0);
  }
  ButtonRun->setText(running ? QStringLiteral("Stop") : QStringLiteral("Run"));
  for (QWidget* control :
       std::initializer_list<QWidget*>{ButtonReset, TrackBarColorMultiplier, TrackBarFrom,
                                       TrackBarTo, TrackBarStep, RadioGroupColor}) {
    control->setEnabled(!running);
  }
  for (QAction* action : {ActionSave, ActionSaveAs, ActionSaveRecipe, ActionOpen, ActionUndo,
                          ActionRedo, ActionExportPicture, ActionExportVideo, ActionChoiceRule,
                          ActionPlaceVertices, ActionRun, ActionReset, ActionSweepValues}) {
    action->setEnabled(!running);
  }
  ActionStop->setEnabled(running);
  emit JobRunningChanged(running);
  if (!running && redrawDue_) {
    redrawDue_ = false;
    redrawTimer->start();
  }
}

// Passes (or replay steps) done out of the total, on the bar and in the note.
void PlotForm::ShowJobProgress(std::int64_t done, std::int64_t total) {
  if (!JobRunning() || total <= 0) {
    return;
  }
  SetProgress(static_cast<std::int32_t>(done * 100 / total));
  const QString unit = jobLabel_ == QStringLiteral("Run") ? QStringLiteral(" passes") : QString();
  emit StatusMessage(
      QStringLiteral("%1: %2 of %3%4").arg(jobLabel_, Count(done), Count(total), unit));
}

void PlotForm::StartRunJob() {
  ShowJobRunning(true, QStringLiteral("Run"));
  const session::PieceSizes pieces = runPieces_;
  job_->Start(
      [this, pieces](JobProgress& progress) {
        model_.RunStoppable([&progress] { return progress.stop.load(); },
                            [&progress](std::int32_t walked, std::int32_t total) {
                              progress.total = total;
                              progress.done = walked;
                            },
                            pieces);
      },
      [this](std::exception_ptr failure, bool /*stopped*/) { EndRunJob(failure); });
}

// As at the end of a Run on the window's thread, with a note of a stop.
void PlotForm::EndRunJob(std::exception_ptr failure) {
  ShowJobRunning(false);
  undo_.Clear();
  if (failure) {
    ShowError(QStringLiteral("Run"), FailureText(failure));
  }
  ShowCounts();
  tone_.Play(kToneFrequencyHz, kToneDurationMs);
  RenderToPlot();
  const auto& actions = model_.History().actions;
  if (!actions.empty()) {
    if (const auto* stopped = std::get_if<session::StoppedRun>(&actions.back())) {
      emit StatusMessage(QStringLiteral("Stopped after %1 of %2 passes")
                             .arg(Count(stopped->passes), Count(job_->Total())));
    }
  }
  NoteWork();
}

// The replay runs on a session of its own; the work stays as it is until the
// replay is whole, and stays for good when it is stopped.
void PlotForm::StartOpenJob(const QString& path, const session::Recipe& recipe, bool isPicture,
                            std::int32_t side) {
  ShowJobRunning(true, QStringLiteral("Opening"));
  opened_.reset();
  job_->Start(
      [this, recipe](JobProgress& progress) {
        progress.total = session::ReplayWork(recipe);
        opened_ = session::Replay(recipe, [&progress](std::int64_t done, std::int64_t total) {
          progress.total = total;
          progress.done = done;
          return !progress.stop.load();
        });
      },
      [this, path, isPicture, side](std::exception_ptr failure, bool /*stopped*/) {
        ShowJobRunning(false);
        if (failure) {
          opened_.reset();
          ShowError(QStringLiteral("Open"), "cannot open " + QFile::encodeName(path).toStdString() +
                                                ": " + FailureText(failure));
          return;
        }
        if (!opened_) {
          emit StatusMessage(QStringLiteral("Stopped opening %1; the work is as it was")
                                 .arg(QFileInfo(path).fileName()));
          return;
        }
        model_ = std::move(*opened_);
        opened_.reset();
        redrawTimer->stop();
        undo_.Clear();
        ShowOpenedView();
        ShowSessionState();
        MarkSaved(path, isPicture, side, CurrentPoint());
      });
}

}  // namespace chaosplane
