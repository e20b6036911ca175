// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>
#include <QString>

#include "session/sweep_video.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QSpinBox;

namespace chaosplane {

// The settings of a video of the work's sweep: the format, frames per
// second, side, whether a frame shows its pass alone or every count so far,
// which passes are kept, and whether the video goes there and back.
class ExportVideoDialog final : public QDialog {
  Q_OBJECT

 public:
  ExportVideoDialog(QWidget& parent, const session::VideoSettings& start);
  session::VideoSettings Settings() const;
  // The chosen format's file name ending: ".mp4", ".webm" or ".gif".
  QString Suffix() const;

 private:
  QComboBox* format_;
  QDoubleSpinBox* fps_;
  QSpinBox* side_;
  QComboBox* mode_;
  QSpinBox* every_;
  QCheckBox* loop_;
};

}  // namespace chaosplane
