// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

#include "session/picture_export.h"
#include "ui/export_estimate.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QSpinBox;

namespace chaosplane {

// The settings of a large picture: its side, scheme, colour multiplier and
// further Runs, starting from the work's own, and optionally a view (the
// square of the plot it counts) and a quality (steps per pixel, which then
// chooses the further Runs). Given the work, it shows the Runs and the time
// the picture would take, and OK checks the settings before the dialog
// closes: a problem is shown in it, and it stays open. A work in the palette
// look also takes the supersample and the depth, starting from its look's.
class ExportPictureDialog final : public QDialog {
  Q_OBJECT

 public:
  ExportPictureDialog(QWidget& parent, const session::ExportSettings& start,
                      const ExportWork* work = nullptr);
  session::ExportSettings Settings() const;
  QLabel& Summary() const { return *summary_; }
  QLabel& Problem() const { return *problem_; }
  QSpinBox& Supersample() const { return *supersample_; }
  QComboBox& Depth() const { return *depth_; }
  // OK: closes the dialog unless the work cannot be exported so.
  void Check();

 private:
  void ShowSummary();

  const ExportWork* work_;
  QLabel* summary_;
  QLabel* problem_;
  QSpinBox* side_;
  QComboBox* scheme_;
  QSpinBox* multiplier_;
  QSpinBox* runs_;
  QCheckBox* viewed_;
  QDoubleSpinBox* viewX_;
  QDoubleSpinBox* viewY_;
  QDoubleSpinBox* viewSide_;
  QCheckBox* qualityGiven_;
  QDoubleSpinBox* quality_;
  // The palette look's supersample and depth, for a work in that look.
  QSpinBox* supersample_;
  QComboBox* depth_;
  bool inLook_;
};

}  // namespace chaosplane
