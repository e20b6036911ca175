// SPDX-License-Identifier: MIT
#include "ui/sweep_values_dialog.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>

#include "session/controls.h"
#include "ui/dialog_fields.h"
#include "ui/window_text.h"

namespace chaosplane {
namespace {

// Each field is limited to its control's lowest and highest values, with Decimals decimals.
QDoubleSpinBox* MakeField(const session::Control& control, double value, QWidget* parent) {
  return MakeReal(control.lowest, control.highest, value, SweepValuesDialog::Decimals, parent);
}

// Whether the control takes the value; else the error names it and its range.
bool Takes(const session::Control& control, double value, QString& error) {
  // The check is repeated on the values read, not taken from the spin boxes' limits.
  if (control.Contains(value)) {
    return true;
  }
  error = Text("The " + std::string(control.name) + " value must be from " + control.RangeText());
  return false;
}

}  // namespace

// The fields are made in the initializer list, in the order from_, to_, step_, each starting at
// the state's matching travel value. Each is parented to the dialog.
SweepValuesDialog::SweepValuesDialog(const PlaneState& state, QWidget* parent)
    : QDialog(parent),
      from_(MakeField(session::TravelFromControl, state.TravelFrom, this)),
      to_(MakeField(session::TravelToControl, state.TravelTo, this)),
      step_(MakeField(session::TravelStepControl, state.TravelStep, this)) {
  setWindowTitle(QStringLiteral("Sweep Values"));
  // The form is installed on the dialog, and the dialog owns every widget added to it.
  auto* form = new QFormLayout(this);
  form->addRow(QStringLiteral("&From"), from_);
  form->addRow(QStringLiteral("&To"), to_);
  form->addRow(QStringLiteral("&Step"), step_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  form->addRow(buttons);
  // OK and Cancel only close the dialog. Checking the values is left to Settings after exec
  // returns.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

std::optional<SweepValues> SweepValuesDialog::Settings(QString& error) const {
  // The values are read exactly as the fields hold them, without snapping to any slider grid.
  const SweepValues values{from_->value(), to_->value(), step_->value()};
  // The checks short-circuit in the order From, To, Step, so error names only the first value out
  // of range.
  if (!Takes(session::TravelFromControl, values.from, error) ||
      !Takes(session::TravelToControl, values.to, error) ||
      !Takes(session::TravelStepControl, values.step, error)) {
    return std::nullopt;
  }
  return values;
}

}  // namespace chaosplane
