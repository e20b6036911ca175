// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

#include "session/picture_export.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QSpinBox;

namespace chaosplane {

// The settings of a large picture: its side, scheme, colour multiplier and
// further Runs, starting from the work's own, and optionally a view (the
// square of the plot it counts) and a quality (steps per pixel, which then
// chooses the further Runs).
class ExportPictureDialog final : public QDialog {
  Q_OBJECT

 public:
  ExportPictureDialog(QWidget& parent, const session::ExportSettings& start);
  session::ExportSettings Settings() const;

 private:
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
};

}  // namespace chaosplane
