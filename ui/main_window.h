#pragma once

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <memory>

#include "core/plane_state.h"
#include "core/random_generator.h"
#include "render/image_surface.h"
#include "ui/readout_format.h"
#include "ui/tone.h"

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
inline constexpr TColor WindowColor = 0x808080;

// The main window. It owns the plane state and the generator; the plot's picture
// lives in an image that survives repaints.
class MainWindow final : public QWidget {
  Q_OBJECT

 public:
  explicit MainWindow(Tone& tone, QWidget* parent = nullptr);
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  const PlaneState& State() const { return *planeState_; }
  const ImageSurface& PlotImage() const { return surface_; }
  // The plot's picture as the window shows it, frame included.
  QImage PlotPicture() const;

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
  void CreateActions();
  void ConnectHandlers();
  void RenderToPlot();
  void SetProgress(std::int32_t percent);
  QString Count(std::int64_t value) const;

  std::unique_ptr<PlaneState> planeState_;
  RandomGenerator generator_;
  Tone& tone_;
  ImageSurface surface_{WindowColor};
  PlotPointerHold* pointerHold_ = nullptr;
  QImage plotImage_;
  ReadoutSeparators separators_;
};

}  // namespace chaosplane
