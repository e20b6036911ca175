// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>
#include <QString>
#include <optional>

#include "core/plane_state.h"

class QDoubleSpinBox;

namespace chaosplane {

// The travel sweep as typed: values off the sliders' grids are kept exactly.
struct SweepValues {
  double from = 0.5;
  double to = 0.5;
  double step = 0.001;
  friend bool operator==(const SweepValues&, const SweepValues&) = default;
};

// From, To and Step of the travel sweep, typed within their sliders' ranges
// to as many decimals as the fields take, starting at the state's values.
class SweepValuesDialog final : public QDialog {
 public:
  // Decimals each field takes: more than any slider's grid has.
  static constexpr int Decimals = 6;

  SweepValuesDialog(const PlaneState& state, QWidget* parent);

  // The values, or nothing with error saying which is out of its range.
  std::optional<SweepValues> Settings(QString& error) const;

  QDoubleSpinBox& From() const { return *from_; }
  QDoubleSpinBox& To() const { return *to_; }
  QDoubleSpinBox& Step() const { return *step_; }

 private:
  QDoubleSpinBox* from_;
  QDoubleSpinBox* to_;
  QDoubleSpinBox* step_;
};

}  // namespace chaosplane
