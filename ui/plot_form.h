// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QKeySequence>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/plane_state.h"
#include "render/image_surface.h"
#include "session/controls.h"
#include "session/session_model.h"
#include "ui/plot_form_controls.h"
#include "ui/readout_format.h"
#include "ui/tone.h"
#include "ui/window_dialogs.h"

class QAction;
class QIcon;
class QPainter;

namespace chaosplane {

class ExportJob;
class PlotPointerHold;
class SessionJob;

// The window colour, clGray.
inline constexpr TColor WindowColor = session::WindowGray;

// The program's icon for its windows.
QIcon ProgramIcon();

// The form: the plot and its controls, which the window shows below its menu
// bar. It owns the session (plane, generator, plot picture and history); its
// handlers perform the session's actions and show the result.
// The plot's picture lives in the session and survives repaints.
//
// Its controls and commands are private bases, after the toolkit's pattern for
// designed forms: the handlers name them directly, and no other code can.
// The window reaches the commands through Actions(), the tests the controls
// through PlotFormProbe.
class PlotForm final : public QWidget, private PlotFormControls, private PlotFormActions {
  Q_OBJECT

 public:
  explicit PlotForm(Tone& tone, QWidget* parent = nullptr);
  ~PlotForm() override;
  PlotForm(const PlotForm&) = delete;
  PlotForm& operator=(const PlotForm&) = delete;

  // The colour slider repaints this long after it is first moved.
  static constexpr std::chrono::milliseconds DefaultRedrawDelay{1000};
  // Sets that delay for the redraws armed from now on (tests shorten it).
  void SetRedrawDelay(std::chrono::milliseconds delay);

  const PlaneState& State() const { return model_.State(); }
  const session::SessionModel& Session() const { return model_; }
  const ImageSurface& PlotImage() const { return model_.Picture(); }
  // The plot's picture as the window shows it, frame included.
  QImage PlotPicture() const;

  // The dialogs and message boxes the window uses (the toolkit's by default);
  // they must outlive the window.
  void SetDialogs(WindowDialogs& dialogs) { dialogs_ = &dialogs; }
  // Saves the picture with its settings and recipe as a PNG file, written
  // beside the target and renamed into place; ".png" is appended unless the
  // name ends in it, in any case. A failure is shown in a message box and
  // leaves any file at the path as it was.
  bool SaveFile(const QString& path);
  // Writes the history as a JSON recipe, staged the same way.
  bool SaveRecipeFile(const QString& path);
  // Replays the recipe of a PNG file or a JSON recipe and shows its end state.
  // A refused file is shown in a message box; it and a cancelled replay keep
  // the current work.
  bool OpenFile(const QString& path);
  // Starts a large picture of the work on a worker thread with a progress
  // dialog; ExportFinished follows. False when one is under way already.
  bool ExportPicture(const session::ExportSettings& settings, const QString& path);
  // Starts a video of the work's sweep on a worker thread in the same way;
  // ExportFinished follows. False when an export is under way already.
  bool ExportVideo(const session::VideoSettings& settings, const QString& path);
  // The export under way, or nothing.
  ExportJob* RunningExport() const { return exportJob_; }

  // Open, after asking to save unsaved work; false when the user cancels or
  // the file is refused.
  bool OpenAfterAsking(const QString& path);

  // Whether anything was done since the start, the last save or the last open.
  bool HasUnsavedWork() const;
  // Asks Save / Discard / Cancel when there is unsaved work; true when the
  // work may go (saved, discarded or there was none).
  bool MayDiscardWork();
  // The picture last saved or opened, or empty.
  const QString& DocumentPath() const { return documentPath_; }
  // The folder the file dialogs start in: that of the last file used.
  const QString& LastFolder() const { return lastFolder_; }
  void SetLastFolder(const QString& folder) { lastFolder_ = folder; }

  // The commands, for the window's menus.
  const PlotFormActions& Actions() const { return *this; }

  // The window's work on its worker (ui/plot_form_jobs.cpp): a Run of more
  // than QuickRunPasses passes, and the replay of an open. While one runs,
  // the session is the worker's: the plot shows the picture from before it,
  // the probe reads the counts from before it, and the controls that would
  // change the session are disabled.
  static constexpr std::int32_t QuickRunPasses = 100;
  static constexpr std::int64_t QuickReplayWork = 100;
  // A Run on the worker is walked in pieces, and can stop after each: the
  // first of this many steps, the others sized to take about RunPieceTime.
  static constexpr std::int64_t DefaultRunPieceSteps = std::int64_t{1} << 22;
  static constexpr std::chrono::milliseconds RunPieceTime{100};
  // Pieces of that many steps each instead (tests make them a pass long).
  void SetRunPieceSteps(std::int64_t steps) { runPieces_ = {steps, {}}; }
  bool JobRunning() const;
  SessionJob& Job() { return *job_; }
  // Asks the job to stop; it ends after the piece under way.
  void StopJob();
  // Waits for the job under way, if any, and takes its result.
  void FinishJob();
  // Before the window closes during a job: asks whether to stop it, and
  // stops it when the user agrees. True when no job runs any more.
  bool MayStopJob();

 public slots:
  void PlotMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, std::int32_t x,
                     std::int32_t y);
  void FormPaint(QPainter& painter);
  void ButtonRunClick();
  void ButtonResetClick();
  void TrackBarColorMultiplierChange();
  void TrackBarStepChange();
  void TrackBarToChange();
  void TrackBarFromChange();
  void RadioGroupColorClick();
  void RedrawTimerTimer();
  void PlotMouseMove(Qt::KeyboardModifiers modifiers, std::int32_t x, std::int32_t y);
  void ActionCopyExecute();
  void ActionSaveExecute();
  void ActionSaveAsExecute();
  void ActionSaveRecipeExecute();
  void ActionOpenExecute();
  void ActionUndoExecute();
  void ActionExportPictureExecute();
  void ActionExportVideoExecute();
  void ActionChoiceRuleExecute();
  void ActionPlaceVerticesExecute();
  void ActionStopExecute();
  void ActionSweepValuesExecute();

 signals:
  // After every render of the plane into the plot.
  void PlaneRendered();
  // After a recorded action, a save or an open: the unsaved state or the
  // document may have changed.
  void WorkChanged();
  // A short note on what a command did or why it did nothing.
  void StatusMessage(const QString& message);
  // The pointer over the plot at (x, y), with the count shown by the probe.
  void PointerMoved(std::int32_t x, std::int32_t y, const QString& count);
  // An export has ended: written (error empty), failed or cancelled.
  void ExportFinished(const QString& error, bool cancelled);
  // A job on the worker has started or ended.
  void JobRunningChanged(bool running);

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Hands the controls to the tests (tests/ui/plot_form_probe.h).
  friend class PlotFormProbe;

  void CreateControls();
  void CreateTravelControls();
  void CreateColorControls();
  void CreateReadouts();
  void SetTabOrder();
  QAction* MakeAction(const QString& text, const QKeySequence& key);
  void CreateActions();
  void ConnectHandlers();
  void KeepCheckedSchemeTheTabStop();
  void RenderToPlot();
  void SetSweepEnds(double multiplier);
  void SetProgress(std::int32_t percent);
  void ShowCounts();
  void ShowSessionState();
  void ShowError(const QString& title, const std::string& message);
  QString Count(std::int64_t value) const;
  QString StartText(const session::Control& control) const;
  void MakeReadoutsReadOnly();
  // Marks the work as saved (or freshly opened) as it stands now.
  void MarkSaved(const QString& path, bool isPicture);
  void MarkClean(const QString& path);
  void NoteWork();
  QString SuggestedPath(const QString& suffix) const;
  // Starts an export of the target on the worker unless one is under way.
  bool StartExport(const QString& title, const QString& text, const QString& target,
                   std::function<files::WriteError(session::ExportProgress&)> work);
  bool RunGoesToWorker() const;
  void StartRunJob();
  void EndRunJob(std::exception_ptr failure);
  void StartOpenJob(const QString& path, const session::Recipe& recipe, bool isPicture);
  // Hands the session to a job and shows it running, or back and shows it ended.
  void ShowJobRunning(bool running, const QString& label = {});
  void ShowJobProgress(std::int64_t done, std::int64_t total);
  const PlaneState& ShownState() const;

  session::SessionModel model_;
  Tone& tone_;
  StandardDialogs standardDialogs_;
  WindowDialogs* dialogs_ = &standardDialogs_;
  PlotPointerHold* pointerHold_ = nullptr;
  QImage plotImage_;
  ReadoutSeparators separators_;
  ExportJob* exportJob_ = nullptr;
  SessionJob* job_ = nullptr;
  session::PieceSizes runPieces_{DefaultRunPieceSteps, RunPieceTime};
  QString jobLabel_;                             // "Run" or "Opening", in the progress note
  std::unique_ptr<PlaneState> shownState_;       // the plane the probe reads during a job
  std::optional<session::SessionModel> opened_;  // an open's replay, handed over at its end
  bool redrawDue_ = false;                       // the colour redraw waits for the job's end
  session::VideoSettings lastVideo_;             // what the video dialog starts from
  QString documentPath_;
  QString lastFolder_;
  // The history's length and last action when last saved or opened.
  std::size_t savedActions_ = 0;
  std::optional<session::Action> savedLast_;
};

}  // namespace chaosplane
