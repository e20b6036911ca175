// SPDX-License-Identifier: MIT
#pragma once

#include <QDoubleSpinBox>
#include <QSpinBox>

#include "session/controls.h"

namespace chaosplane {

// A whole-number field from lowest to the control's highest, at value.
inline QSpinBox* MakeSpin(const session::Control& control, int lowest, int value, QWidget* parent) {
  auto* spin = new QSpinBox(parent);
  spin->setRange(lowest, static_cast<int>(control.highest));
  spin->setValue(value);
  return spin;
}

// A real-number field with that many decimals.
inline QDoubleSpinBox* MakeReal(double lowest, double highest, double value, int decimals,
                                QWidget* parent) {
  auto* spin = new QDoubleSpinBox(parent);
  spin->setRange(lowest, highest);
  spin->setDecimals(decimals);
  spin->setValue(value);
  return spin;
}

}  // namespace chaosplane
