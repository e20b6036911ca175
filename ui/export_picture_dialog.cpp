// SPDX-License-Identifier: MIT
#include "ui/export_picture_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>

#include "render/scheme_names.h"
#include "session/controls.h"

namespace chaosplane {
namespace {

QSpinBox* MakeSpin(const session::Control& control, int lowest, int value, QWidget* parent) {
  auto* spin = new QSpinBox(parent);
  spin->setRange(lowest, static_cast<int>(control.highest));
  spin->setValue(value);
  return spin;
}

}  // namespace

ExportPictureDialog::ExportPictureDialog(QWidget& parent, const session::ExportSettings& start)
    : QDialog(&parent) {
  setWindowTitle(QStringLiteral("Export Large Picture"));
  auto* form = new QFormLayout(this);
  side_ = MakeSpin(session::SideControl, static_cast<int>(session::SideControl.lowest), start.side,
                   this);
  scheme_ = new QComboBox(this);
  for (const std::string_view caption : SchemeCaptions) {
    scheme_->addItem(QString::fromLatin1(caption.data(), static_cast<qsizetype>(caption.size())));
  }
  scheme_->setCurrentIndex(start.scheme);
  multiplier_ = MakeSpin(session::ColorMultiplierControl,
                         static_cast<int>(session::ColorMultiplierControl.lowest),
                         start.colorMultiplier, this);
  runs_ = MakeSpin(session::RunsControl, 0, start.runs, this);
  form->addRow(QStringLiteral("Side (pixels)"), side_);
  form->addRow(QStringLiteral("Scheme"), scheme_);
  form->addRow(QStringLiteral("Color multiplier"), multiplier_);
  form->addRow(QStringLiteral("Further Runs"), runs_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  form->addRow(buttons);
}

session::ExportSettings ExportPictureDialog::Settings() const {
  return {side_->value(), static_cast<std::uint8_t>(scheme_->currentIndex()), multiplier_->value(),
          runs_->value()};
}

}  // namespace chaosplane
