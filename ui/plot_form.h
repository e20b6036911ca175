// SPDX-License-Identifier: MIT
#pragma once

#include <QDateTime>
#include <QImage>
#include <QKeySequence>
#include <QPointF>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/plane_state.h"
#include "render/image_surface.h"
#include "session/controls.h"
#include "session/session_model.h"
#include "session/undo_history.h"
#include "ui/live_walk.h"
#include "ui/plot_form_controls.h"
#include "ui/readout_format.h"
#include "ui/tone.h"
#include "ui/watch_walk.h"
#include "ui/window_dialogs.h"

class QAction;
class QIcon;
class QPainter;

namespace chaosplane {

class ColourDialog;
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
  // The picture shown: the plane's, or the counts of the view.
  const ImageSurface& PlotImage() const { return ShownPicture(); }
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
  // That picture's side: Save renders the work at it, as an export does.
  std::int32_t DocumentSide() const { return documentSide_; }
  // Why Save would ask before replacing the document's file: the file has
  // changed since, or the picture shown no longer continues its picture (a
  // Reset, or an Undo past it). Empty when it may be replaced unasked.
  QString ReplaceQuestion() const;
  // The folder the file dialogs start in: that of the last file used.
  const QString& LastFolder() const { return lastFolder_; }
  void SetLastFolder(const QString& folder) { lastFolder_ = folder; }

  // What Undo and Redo can take back and make again.
  const session::UndoHistory& Changes() const { return undo_; }
  // Live: every change starts from a Reset and walks a budget of quality
  // steps a plot pixel (or one Run of a sweep of several passes) on a worker.
  bool Live() const;
  void SetLive(bool on);
  void SetLiveQuality(double quality) { liveQuality_ = quality; }
  // The walk under way, for tests and the bench to wait for.
  LiveWalk& LiveWalker() { return *liveWalk_; }
  // The vertex overlay: rings with their indices, never part of the picture.
  bool ShowsVertices() const;
  void SetShowVertices(bool on);
  // The vertex whose ring holds the point, or nothing.
  std::optional<std::int32_t> VertexAt(QPointF point) const;

  // The view shown: --view's square of plot units, nothing for the whole
  // plot. A change walks again (in Live) or replays the work with the view.
  const std::optional<PlotView>& View() const { return view_; }
  void ShowView(std::optional<PlotView> view);

  // The palette look chosen in the Colour dialog (ui/plot_form_look.cpp):
  // paints again at once, or walks the work again in the look when the colour
  // walk changes (see LookChangesWalk). False, with a message, when it is
  // refused or a job runs.
  bool ChangeLook(const session::LookValues& look);
  // The Colour dialog, made when first used.
  ColourDialog& ColourSettings();

  // Animates the next Run's steps from copies of the state and generator,
  // changing nothing; false (with a status note) when there are none to watch.
  bool WatchTheWalk(std::int32_t steps, std::int32_t rate);
  const WatchWalk& Watch() const { return *watchWalk_; }

  // The maps' window in force: typed, or fitted at a Run, since the maps
  // were placed (during a job, as the job found it); nothing otherwise.
  std::optional<MapWindow> ShownMapWindow() const;
  // The maps' coordinates of the centre of plot pixel (x, y), y upward, as
  // "maps x 1.234, y 5.678"; empty without a maps' window or off the plot.
  QString MapPointText(std::int32_t x, std::int32_t y) const;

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
  void ActionRedoExecute();
  void ActionExportPictureExecute();
  void ActionExportVideoExecute();
  void ActionChoiceRuleExecute();
  void ActionPlaceVerticesExecute();
  void ActionDeleteVertexExecute();
  void ActionWholePlaneExecute();
  void ActionWatchWalkExecute();
  void ActionStopExecute();
  void ActionSweepValuesExecute();
  void ActionColourExecute();
  void ActionPlaceMapsExecute();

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
  // The probe's count no longer holds (another file was opened, a change was
  // undone): the pointer's read-out is emptied until it moves again.
  void ProbeCleared();
  // The vertex overlay was shown, hidden or its vertices changed.
  void VerticesShown(bool shown, std::int32_t count);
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
  // The history's length and last action, to tell later whether it changed.
  struct WorkPoint {
    std::size_t actions = 0;
    std::optional<session::Action> last;
  };
  WorkPoint CurrentPoint() const;
  // Marks the work as saved (or freshly opened) as it stood at point.
  void MarkSaved(const QString& path, bool isPicture, std::int32_t side, const WorkPoint& point);
  void MarkSaved(const QString& path, bool isPicture);
  void MarkClean(const QString& path, const WorkPoint& point);
  // Whether the work continues what was saved or opened: nothing of it undone
  // and no Reset since.
  bool ContinuesSavedWork() const;
  // Saves the picture over the document at its side on the worker.
  bool SaveAtDocumentSide();
  // The name Save As or an export writes, when the user lets it be replaced.
  bool MayWrite(const QString& target);
  void NoteWork();
  // Before the handler of a change changes the session: keeps what Undo needs.
  void BeginChange(const session::ChangeKind& kind);
  // After Undo or Redo: the controls and the plot as the session is now.
  void ShowChangedSession();
  QString SuggestedPath(const QString& suffix) const;
  // The work as the export dialogs check and show it.
  ExportWork WorkToExport() const;
  // Starts an export of the target on the worker unless one is under way.
  bool StartExport(const QString& title, const QString& text, const QString& target,
                   std::function<files::WriteError(session::ExportProgress&)> work,
                   std::function<void()> written = {});
  bool RunGoesToWorker() const;
  void StartRunJob();
  void EndRunJob(std::exception_ptr failure);
  void StartOpenJob(const QString& path, const session::Recipe& recipe, bool isPicture,
                    std::int32_t side);
  // Hands the session to a job and shows it running, or back and shows it ended.
  void ShowJobRunning(bool running, const QString& label = {});
  void ShowJobProgress(std::int64_t done, std::int64_t total);
  const PlaneState& ShownState() const;

  // Live and the vertex overlay (ui/plot_form_live.cpp).
  void CreateLive();
  void WalkLive();
  void WalkLive(const std::vector<LivePoint>& vertices);
  void TakeLiveWalk();
  WalkBase WalkRoot(const WalkBase& work) const;
  void PaintVertices(QPainter& painter) const;
  bool PressVertex(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, std::int32_t x,
                   std::int32_t y);
  void DragVertex(QPointF point, Qt::MouseButtons buttons);
  void TellVertices();
  // The Colour dialog (ui/plot_form_look.cpp).
  void CreateLook();
  // Zoom and pan (ui/plot_form_view.cpp).
  void CreateView();
  // The view an opened work's recipe counts in, and its vertices.
  void ShowOpenedView();
  void StartWalk(session::SessionModel from, std::vector<session::Action> actions);
  void BeginViewChange();
  // ShowView without an undo step of its own.
  void ChangeView(std::optional<PlotView> view);
  // With maps placed (and no view), the gestures move the maps' window.
  bool MapsShown() const;
  std::optional<MapWindow> WholeMapWindow() const;
  bool ShowMapWindow(const MapWindow& window);
  PlotView ShownView() const { return view_.value_or(PlotView{}); }
  const ImageSurface& ShownPicture() const;
  // The count the probe shows under plot pixel (x, y): the plane's cell, or in
  // a view the view's cell there, as the picture shows them.
  std::int32_t ProbeCount(std::int32_t x, std::int32_t y) const;
  bool PlaceVertexInView(std::int32_t x, std::int32_t y);
  bool StartGesture(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, std::int32_t x,
                    std::int32_t y);
  void FollowGesture(QPointF point, Qt::MouseButtons buttons);
  void PressedRight(Qt::MouseButton button, std::int32_t x, std::int32_t y);
  bool RightPressPans(QPointF point);
  bool GestureHeld(Qt::MouseButtons buttons) const;
  void EndGesture(QPointF point);
  void WheelZoom(QPointF point, std::int32_t angle);
  void PaintGesture(QPainter& painter) const;
  // Affine maps (ui/plot_form_maps.cpp).
  void CreateMaps();
  void PlaceMapsOf(const MapsSettings& settings, const QString& note);
  void PlaceIfsPreset(std::string_view name);
  // Before a click replaces the maps placed: asks, and keeps them for Undo.
  bool MayReplaceMaps();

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
  std::unique_ptr<CountGrid> shownGrid_;         // and the view's counts, in a view
  std::optional<session::SessionModel> opened_;  // an open's replay, handed over at its end
  bool redrawDue_ = false;                       // the colour redraw waits for the job's end
  session::VideoSettings lastVideo_;             // what the video dialog starts from
  QString lastVideoSuffix_;                      // and the format it starts at
  // What the picture dialog starts from once used, and the look on screen then.
  std::optional<session::ExportSettings> lastExport_;
  std::pair<std::string, std::int32_t> lastExportLook_;
  // The time the Runs took and their passes, for the exports' estimate.
  double runSeconds_ = 0.0;
  std::int64_t runPasses_ = 0;
  QString documentPath_;
  QString lastFolder_;
  // The history's length and last action when last saved or opened.
  std::size_t savedActions_ = 0;
  std::optional<session::Action> savedLast_;
  std::int32_t documentSide_ = ImageSurface::Size;
  // The document's file as it was saved or opened: its size and time.
  qint64 documentBytes_ = -1;
  QDateTime documentTime_;
  session::UndoHistory undo_;
  LiveWalk* liveWalk_ = nullptr;
  WatchWalk* watchWalk_ = nullptr;
  ColourDialog* colourDialog_ = nullptr;
  WatchSettings lastWatch_;
  double liveQuality_ = DefaultLiveQuality;
  std::optional<std::int32_t> dragged_;  // the vertex a drag in Live moves
  std::vector<LivePoint> dragVertices_;  // the vertices as the drag has them
  QPointF pointer_{-1.0, -1.0};          // the pointer's last point over the plot
  std::optional<PlotView> view_;         // the view asked for last
  std::unique_ptr<CountGrid> viewGrid_;  // the counts of the view shown, if not the whole plot
  mutable ImageSurface viewPicture_{WindowColor};
  // The works the last walks shown made, each with the work it goes back to
  // through walks alone.
  std::vector<std::pair<WalkBase, WalkBase>> walkMade_;
  enum class Gesture { None, Pan, Square };
  Gesture gesture_ = Gesture::None;
  Qt::MouseButton gestureButton_ = Qt::LeftButton;
  // A right press that placed a vertex and may yet turn out to be a pan: its
  // point, and the work and the undo list's size after it.
  struct RightPress {
    QPointF point;
    WalkBase work;
    std::size_t changes = 0;
  };
  std::optional<RightPress> rightPress_;
  QPointF gestureFrom_;
  QPointF gestureTo_;
  PlotView gestureView_;
  MapWindow gestureWindow_;
  bool panBegun_ = false;                  // the pan under way has begun its undo step
  std::optional<MapWindow> jobMapWindow_;  // the maps' window as the job under way found it
};

}  // namespace chaosplane
