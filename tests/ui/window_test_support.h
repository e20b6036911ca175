// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QSlider>
#include <chrono>
#include <vector>

#include "render/image_surface.h"
#include "ui/main_window.h"

namespace chaosplane {

// The colour slider's redraw delay for tests that wait for it or past it.
inline constexpr std::chrono::milliseconds kShortRedrawDelay{100};

// What the plot shows on screen, painted afresh.
QImage PlotPicture(MainWindow& form);

// Whether the picture equals the surface pixel by pixel.
bool ShowsSurface(const QImage& picture, const ImageSurface& surface);

// Whether every pixel of the one-pixel ring is black.
bool HasBlackFrame(const QImage& picture);

// Whether every pixel inside the ring has the colour.
bool InsideIsAll(const QImage& picture, QRgb color);

// The centre of a slider's thumb, in the slider's coordinates.
QPoint ThumbCenter(const QSlider& slider);

// Records the progress bar's value at each of its paints.
class PaintRecorder final : public QObject {
 public:
  explicit PaintRecorder(QWidget& watched);
  const std::vector<int>& Values() const { return values_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::vector<int> values_;
};

}  // namespace chaosplane
