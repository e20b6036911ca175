// SPDX-License-Identifier: MIT
#include "ui/export_picture_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>

#include "render/scheme_names.h"
#include "session/controls.h"
#include "session/look_picture.h"
#include "ui/dialog_fields.h"

namespace chaosplane {
// Every field starts from start, and any change to a number field or a check box recomputes the
// summary from Settings().
ExportPictureDialog::ExportPictureDialog(QWidget& parent, const session::ExportSettings& start,
                                         const ExportWork* work)
    : QDialog(&parent), work_(work) {
  setWindowTitle(QStringLiteral("Export Large Picture"));
  auto* form = new QFormLayout(this);
  side_ = MakeSpin(session::SideControl, static_cast<int>(session::SideControl.lowest), start.side,
                   this);
  scheme_ = new QComboBox(this);
  // The items follow the order of SchemeCaptions, so the combo index is the scheme number that
  // Settings stores.
  for (const std::string_view caption : SchemeCaptions) {
    scheme_->addItem(QString::fromLatin1(caption.data(), static_cast<qsizetype>(caption.size())));
  }
  scheme_->setCurrentIndex(start.scheme);
  multiplier_ = MakeSpin(session::ColorMultiplierControl,
                         static_cast<int>(session::ColorMultiplierControl.lowest),
                         start.colorMultiplier, this);
  // The lowest is 0 instead of the control's own lowest, so the picture may ask for no further
  // Runs.
  runs_ = MakeSpin(session::RunsControl, 0, start.runs, this);
  form->addRow(QStringLiteral("Side (pixels)"), side_);
  form->addRow(QStringLiteral("Scheme"), scheme_);
  form->addRow(QStringLiteral("Color multiplier"), multiplier_);
  form->addRow(QStringLiteral("Further Runs"), runs_);
  // Without a view in start, the fields show a default PlotView and the box starts unchecked.
  const PlotView view = start.view.value_or(PlotView{});
  viewed_ = new QCheckBox(QStringLiteral("Count only a square of the plot"), this);
  viewed_->setChecked(start.view.has_value());
  viewX_ = MakeReal(0.0, 500.0, view.X, 6, this);
  viewY_ = MakeReal(0.0, 500.0, view.Y, 6, this);
  // The side's lowest is MinViewSide and not 0, so a square of zero size cannot be typed.
  viewSide_ = MakeReal(session::MinViewSide, 500.0, view.Side, 6, this);
  qualityGiven_ = new QCheckBox(QStringLiteral("Choose the Runs by steps per pixel"), this);
  qualityGiven_->setChecked(start.quality.has_value());
  // Without a quality in start, the field starts at the quality control's starting value.
  quality_ = MakeReal(0.001, session::MaxQuality,
                      start.quality.value_or(session::QualityControl.start), 3, this);
  form->addRow(QString(), viewed_);
  form->addRow(QStringLiteral("View X"), viewX_);
  form->addRow(QStringLiteral("View Y"), viewY_);
  form->addRow(QStringLiteral("View side"), viewSide_);
  form->addRow(QString(), qualityGiven_);
  form->addRow(QStringLiteral("Steps per pixel"), quality_);
  // There is a look only when a work is given and its recipe ends in one; without it, supersample
  // and depth stay disabled and Settings leaves both unset.
  const std::optional<session::LookValues> look =
      work != nullptr ? session::FinalLook(work->recipe) : std::nullopt;
  inLook_ = look.has_value();
  supersample_ = MakeSpin(session::SupersampleControl, 1,
                          start.supersample.value_or(look ? look->supersample : 1), this);
  depth_ = new QComboBox(this);
  depth_->addItem(QStringLiteral("8 bits"), 8);
  depth_->addItem(QStringLiteral("16 bits"), 16);
  // Only a depth of 16 selects the second item; any other value shows 8 bits.
  depth_->setCurrentIndex(start.depth.value_or(look ? look->depth : 8) == 16 ? 1 : 0);
  supersample_->setEnabled(inLook_);
  depth_->setEnabled(inLook_);
  form->addRow(QStringLiteral("Supersample"), supersample_);
  form->addRow(QStringLiteral("Depth"), depth_);
  // The view fields follow their box; quality and Runs exclude each other, because a given quality
  // chooses the further Runs.
  const auto enable = [this] {
    for (QWidget* field : std::initializer_list<QWidget*>{viewX_, viewY_, viewSide_}) {
      field->setEnabled(viewed_->isChecked());
    }
    quality_->setEnabled(qualityGiven_->isChecked());
    runs_->setEnabled(!qualityGiven_->isChecked());
  };
  connect(viewed_, &QCheckBox::toggled, this, enable);
  connect(qualityGiven_, &QCheckBox::toggled, this, enable);
  // Run once so the fields match the starting checks before any toggle happens.
  enable();
  summary_ = new QLabel(this);
  problem_ = new QLabel(this);
  problem_->setWordWrap(true);
  problem_->setStyleSheet(QStringLiteral("color: #b00000"));
  form->addRow(summary_);
  form->addRow(problem_);
  // The scheme and depth combos are not connected here, so changing them leaves the summary as it
  // was.
  for (QSpinBox* spin : {side_, multiplier_, runs_, supersample_}) {
    connect(spin, &QSpinBox::valueChanged, this, &ExportPictureDialog::ShowSummary);
  }
  for (QDoubleSpinBox* real : {viewX_, viewY_, viewSide_, quality_}) {
    connect(real, &QDoubleSpinBox::valueChanged, this, &ExportPictureDialog::ShowSummary);
  }
  connect(viewed_, &QCheckBox::toggled, this, &ExportPictureDialog::ShowSummary);
  connect(qualityGiven_, &QCheckBox::toggled, this, &ExportPictureDialog::ShowSummary);
  ShowSummary();
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &ExportPictureDialog::Check);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  form->addRow(buttons);
}

void ExportPictureDialog::ShowSummary() {
  // Any change clears the problem, so a refusal from Check stays visible only until the settings
  // change.
  problem_->clear();
  // Without a work, the summary label stays empty.
  if (work_ != nullptr) {
    summary_->setText(PictureSummary(*work_, Settings()));
  }
}

void ExportPictureDialog::Check() {
  if (work_ != nullptr) {
    // The reason gets a capital letter and a full stop, e.g. "side too large" becomes "Side too
    // large.", and the return keeps the dialog open.
    if (const auto problem = session::ExportProblem(work_->recipe, Settings())) {
      QString text = QString::fromStdString(*problem);
      text[0] = text[0].toUpper();
      problem_->setText(text + QLatin1Char('.'));
      return;
    }
  }
  // Without a work there is nothing to check against, so OK always closes.
  accept();
}

session::ExportSettings ExportPictureDialog::Settings() const {
  // The four fields that are always present are filled by position; view, quality, supersample and
  // depth stay unset unless the checks below fill them.
  session::ExportSettings settings{side_->value(),
                                   static_cast<std::uint8_t>(scheme_->currentIndex()),
                                   multiplier_->value(), runs_->value()};
  if (viewed_->isChecked()) {
    settings.view = PlotView{viewX_->value(), viewY_->value(), viewSide_->value()};
  }
  if (qualityGiven_->isChecked()) {
    settings.quality = quality_->value();
  }
  // Supersample and depth are set only for a work in the palette look, matching the fields enabled
  // in the constructor.
  if (inLook_) {
    settings.supersample = supersample_->value();
    settings.depth = depth_->currentData().toInt();
  }
  return settings;
}

}  // namespace chaosplane
