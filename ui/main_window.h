// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QKeySequence>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <string>

#include "core/plane_state.h"
#include "render/image_surface.h"
#include "session/session_model.h"
#include "ui/readout_format.h"
#include "ui/tone.h"
#include "ui/window_dialogs.h"

class QAction;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPainter;
class QProgressBar;
class QPushButton;
class QTimer;

namespace chaosplane {

class PaintBox;
class PlotPointerHold;
class TrackBar;

// The window colour, clGray.
inline constexpr TColor WindowColor = session::WindowGray;

// The main window. It owns the session (plane, generator, plot picture and
// history); its handlers perform the session's actions and show the result.
// The plot's picture lives in the session and survives repaints.
class MainWindow final : public QWidget {
  Q_OBJECT

 public:
  explicit MainWindow(Tone& tone, QWidget* parent = nullptr);
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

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
  // beside the target and renamed into place. A failure is shown in a message
  // box and leaves any file at the path as it was.
  bool SaveFile(const QString& path);
  // Replays the recipe of a PNG file or a JSON recipe and shows its end state.
  // A refused file is shown in a message box; it and a cancelled replay keep
  // the current work.
  bool OpenFile(const QString& path);

  PaintBox* plot;
  QPushButton* ButtonRun;
  QPushButton* ButtonReset;
  TrackBar* TrackBarColorMultiplier;
  QLineEdit* EditMaxHits;
  QLineEdit* EditColorScale;
  QLabel* travelMultiplierLabel;
  QLabel* fromLabel;
  QLabel* toLabel;
  TrackBar* TrackBarFrom;
  TrackBar* TrackBarTo;
  TrackBar* TrackBarStep;
  QLabel* stepLabel;
  QLineEdit* EditFrom;
  QLineEdit* EditTo;
  QLineEdit* EditStep;
  QLabel* colorMultiplierLabel;
  QGroupBox* RadioGroupColor;
  QButtonGroup* RadioGroupColorItems;
  QLabel* maxHitsLabel;
  QLabel* iterationsLabel;
  QLineEdit* EditIterations;
  QProgressBar* progressBar;
  QTimer* redrawTimer;
  QLineEdit* EditProbe;
  QLabel* probeLabel;
  // Keyboard commands of the window (no menu: every mouse button on the plot
  // places a vertex).
  QAction* ActionCopy;
  QAction* ActionSave;
  QAction* ActionOpen;
  QAction* ActionUndo;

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
  void ActionOpenExecute();
  void ActionUndoExecute();

 signals:
  // After every render of the plane into the plot.
  void PlaneRendered();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateControls();
  void CreateTravelControls();
  void CreateColorControls();
  void CreateReadouts();
  void SetTabOrder();
  QAction* MakeAction(const QString& text, QKeySequence::StandardKey key);
  void CreateActions();
  void ConnectHandlers();
  void KeepCheckedSchemeTheTabStop();
  void RenderToPlot();
  void SetProgress(std::int32_t percent);
  void ShowCounts();
  void ShowSessionState();
  void ShowError(const QString& title, const std::string& message);
  QString Count(std::int64_t value) const;

  session::SessionModel model_;
  Tone& tone_;
  StandardDialogs standardDialogs_;
  WindowDialogs* dialogs_ = &standardDialogs_;
  PlotPointerHold* pointerHold_ = nullptr;
  QImage plotImage_;
  ReadoutSeparators separators_;
};

}  // namespace chaosplane
