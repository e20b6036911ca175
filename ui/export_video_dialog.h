// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>
#include <QString>

#include "session/sweep_video.h"
#include "ui/export_estimate.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QSpinBox;

namespace chaosplane {

// The settings of a video of the work's sweep: the format, frames per
// second, side, whether a frame shows its pass alone or every count so far,
// which passes are kept, whether the video goes there and back, and the
// scheme every frame is coloured in (the one on screen at first). It starts
// at the format whose ending is given, and given the work it shows the
// frames the video will hold and its length.
class ExportVideoDialog final : public QDialog {
  Q_OBJECT

 public:
  ExportVideoDialog(QWidget& parent, const session::VideoSettings& start,
                    const ExportWork* work = nullptr, const QString& suffix = {});
  session::VideoSettings Settings() const;
  // The chosen format's file name ending: ".mp4", ".webm" or ".gif".
  QString Suffix() const;
  QLabel& Summary() const { return *summary_; }

 private:
  void ShowSummary();

  const ExportWork* work_;
  QLabel* summary_;
  QComboBox* format_;
  QDoubleSpinBox* fps_;
  QSpinBox* side_;
  QComboBox* mode_;
  QSpinBox* every_;
  QCheckBox* loop_;
  QComboBox* scheme_;
};

}  // namespace chaosplane
