// SPDX-License-Identifier: MIT
#include "ui/export_video_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <algorithm>

#include "render/scheme_names.h"
#include "session/controls.h"
#include "ui/dialog_fields.h"

namespace chaosplane {

ExportVideoDialog::ExportVideoDialog(QWidget& parent, const session::VideoSettings& start,
                                     const ExportWork* work, const QString& suffix)
    : QDialog(&parent), work_(work) {
  setWindowTitle(QStringLiteral("Export Sweep Video"));
  auto* form = new QFormLayout(this);
  format_ = new QComboBox(this);
  format_->addItem(QStringLiteral("MP4 (H.264)"), QStringLiteral(".mp4"));
  format_->addItem(QStringLiteral("WebM (VP9)"), QStringLiteral(".webm"));
  format_->addItem(QStringLiteral("GIF"), QStringLiteral(".gif"));
  // The lower-cased ending is matched against each item's data, e.g. ".GIF" becomes ".gif" and
  // selects index 2; an unknown ending gives -1, which is clamped to 0 (MP4).
  format_->setCurrentIndex(std::max(0, format_->findData(suffix.toLower())));
  fps_ = MakeReal(session::FpsControl.lowest, session::FpsControl.highest, start.fps, 3, this);
  side_ = MakeSpin(session::SideControl, static_cast<int>(session::SideControl.lowest), start.side,
                   this);
  mode_ = new QComboBox(this);
  mode_->addItem(QStringLiteral("Each pass alone"));
  mode_->addItem(QStringLiteral("All counts so far"));
  // Only Total selects the second item; any other mode shows "Each pass alone".
  mode_->setCurrentIndex(start.mode == session::FrameMode::Total ? 1 : 0);
  every_ = MakeSpin(session::FrameEveryControl, static_cast<int>(session::FrameEveryControl.lowest),
                    start.every, this);
  loop_ = new QCheckBox(QStringLiteral("There and back, for a seamless loop"), this);
  loop_->setChecked(start.loop);
  scheme_ = new QComboBox(this);
  for (const std::string_view caption : SchemeCaptions) {
    scheme_->addItem(QString::fromLatin1(caption.data(), static_cast<qsizetype>(caption.size())));
  }
  // With no scheme in start, the first caption is shown.
  scheme_->setCurrentIndex(start.scheme.value_or(0));
  form->addRow(QStringLiteral("Format"), format_);
  form->addRow(QStringLiteral("Frames per second"), fps_);
  form->addRow(QStringLiteral("Side (pixels)"), side_);
  form->addRow(QStringLiteral("A frame shows"), mode_);
  form->addRow(QStringLiteral("Keep every Kth pass"), every_);
  form->addRow(QString(), loop_);
  form->addRow(QStringLiteral("Scheme of every frame"), scheme_);
  summary_ = new QLabel(this);
  form->addRow(summary_);
  // Only the rate, the kept passes and the loop refresh the summary; the other fields are not
  // connected.
  connect(fps_, &QDoubleSpinBox::valueChanged, this, &ExportVideoDialog::ShowSummary);
  connect(every_, &QSpinBox::valueChanged, this, &ExportVideoDialog::ShowSummary);
  connect(loop_, &QCheckBox::toggled, this, &ExportVideoDialog::ShowSummary);
  ShowSummary();
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  // OK accepts at once; this dialog runs no check before closing.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  form->addRow(buttons);
}

void ExportVideoDialog::ShowSummary() {
  if (work_ != nullptr) {
    summary_->setText(VideoSummary(*work_, Settings()));
  }
}

session::VideoSettings ExportVideoDialog::Settings() const {
  session::VideoSettings settings;
  settings.side = side_->value();
  settings.fps = fps_->value();
  // This is the reverse of the constructor's mapping: index 1 gives Total and any other index
  // gives Pass.
  settings.mode = mode_->currentIndex() == 1 ? session::FrameMode::Total : session::FrameMode::Pass;
  settings.every = every_->value();
  settings.loop = loop_->isChecked();
  settings.scheme = static_cast<std::uint8_t>(scheme_->currentIndex());
  // Always set to true, whatever value start held.
  settings.sinceLastReset = true;
  return settings;
}

// Returns the current item's data, e.g. ".webm" for the second item.
QString ExportVideoDialog::Suffix() const { return format_->currentData().toString(); }

}  // namespace chaosplane
