// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

#include "session/picture_export.h"

class QComboBox;
class QSpinBox;

namespace chaosplane {

// The settings of a large picture: its side, scheme, colour multiplier and
// further Runs, starting from the work's own.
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
};

}  // namespace chaosplane
