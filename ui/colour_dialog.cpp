// SPDX-License-Identifier: MIT
#include "ui/colour_dialog.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QStringList>
#include <cmath>

#include "files/palette_file.h"

namespace chaosplane {
namespace {

// The same size is used for the icons and for the combo's icon size, so the previews are shown
// unscaled.
constexpr int kPreviewWidth = 128;
constexpr int kPreviewHeight = 12;

QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QIcon PreviewIcon(const Palette& palette) {
  return QIcon(QPixmap::fromImage(PalettePreview(palette, kPreviewWidth, kPreviewHeight)));
}

// Seventeen significant digits let a double come back exactly when the text is parsed again, so
// PositionsEdited sees no change when the text is only re-read.
QString PositionsText(const std::vector<double>& positions) {
  QStringList parts;
  for (const double position : positions) {
    parts << QString::number(position, 'g', 17);
  }
  return parts.join(QStringLiteral(", "));
}

}  // namespace

QImage PalettePreview(const Palette& palette, int width, int height) {
  QImage strip(width, height, QImage::Format_RGB32);
  for (int x = 0; x < width; ++x) {
    // Column x shows entry x·size/width, rounded down, and stays below the size because x < width;
    // with 256 entries and width 128, column 1 shows entry 2.
    const auto entry = static_cast<std::size_t>(x * static_cast<int>(palette.size()) / width);
    const PaletteColor& color = palette[entry];
    const QRgb rgb = qRgb(color[0], color[1], color[2]);
    for (int y = 0; y < height; ++y) {
      strip.setPixel(x, y, rgb);
    }
  }
  return strip;
}

std::optional<std::vector<double>> ParseVertexPositions(const QString& text) {
  std::vector<double> positions;
  // Splits on runs of commas and whitespace and drops empty parts, so "0, 0.5 1" gives three
  // numbers and empty text gives none, which means evenly spread.
  const QStringList parts =
      text.split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts);
  // The count is checked before any part is parsed.
  if (static_cast<std::size_t>(parts.size()) > session::MaxVertexPositions) {
    return std::nullopt;
  }
  for (const QString& part : parts) {
    bool ok = false;
    const double value = part.toDouble(&ok);
    // NaN and infinities are refused before the range check, and one bad part refuses the whole
    // list.
    if (!ok || !std::isfinite(value) || !session::VertexPositionControl.Contains(value)) {
      return std::nullopt;
    }
    positions.push_back(value);
  }
  return positions;
}

ColourDialog::ColourDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Colour"));
  auto* form = new QFormLayout(this);

  palettes_ = new QComboBox(this);
  palettes_->setIconSize(QSize(kPreviewWidth, kPreviewHeight));
  for (const std::string_view name : BuiltInPaletteNames()) {
    // Item data -1 marks a built-in palette; a palette read from a file stores its index in files_
    // instead.
    palettes_->addItem(PreviewIcon(*BuiltInPalette(name)), Text(name), -1);
  }
  auto* load = new QPushButton(QStringLiteral("Load Palette…"), this);
  auto* paletteRow = new QHBoxLayout;
  paletteRow->addWidget(palettes_, 1);
  paletteRow->addWidget(load);
  form->addRow(QStringLiteral("Palette:"), paletteRow);

  colorBy_ = new QComboBox(this);
  colorBy_->addItem(QStringLiteral("Density"));
  colorBy_->addItem(QStringLiteral("Vertex"));
  form->addRow(QStringLiteral("Colour by:"), colorBy_);
  speed_ = AddNumber(session::ColorSpeedControl, &session::LookValues::speed);
  form->addRow(QStringLiteral("Colour speed:"), speed_);
  positions_ = new QLineEdit(this);
  positions_->setPlaceholderText(QStringLiteral("evenly spread"));
  positions_->setToolTip(
      QStringLiteral("The palette positions of vertices 0, 1, …, from 0 to 1, "
                     "separated by commas; the rest are spread evenly"));
  form->addRow(QStringLiteral("Vertex positions:"), positions_);

  tone_ = new QComboBox(this);
  for (const session::LookTone tone :
       {session::LookTone::Linear, session::LookTone::Log, session::LookTone::EqHist}) {
    tone_->addItem(Text(session::ToneName(tone)));
  }
  form->addRow(QStringLiteral("Tone:"), tone_);
  brightness_ = AddNumber(session::BrightnessControl, &session::LookValues::brightness);
  form->addRow(QStringLiteral("Brightness:"), brightness_);
  gamma_ = AddNumber(session::GammaControl, &session::LookValues::gamma);
  form->addRow(QStringLiteral("Gamma:"), gamma_);
  threshold_ = AddNumber(session::GammaThresholdControl, &session::LookValues::threshold);
  form->addRow(QStringLiteral("Gamma threshold:"), threshold_);
  vibrancy_ = AddNumber(session::VibrancyControl, &session::LookValues::vibrancy);
  form->addRow(QStringLiteral("Vibrancy:"), vibrancy_);
  background_ = new QPushButton(this);
  form->addRow(QStringLiteral("Background:"), background_);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  form->addRow(buttons);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  // Uses activated, not currentIndexChanged, so only a choice made by the user reaches
  // PaletteChosen, and ShowControls can set the index without it.
  connect(palettes_, &QComboBox::activated, this, &ColourDialog::PaletteChosen);
  connect(load, &QPushButton::clicked, this, [this] {
    const QString path =
        QFileDialog::getOpenFileName(this, QStringLiteral("Load Palette"), QString(),
                                     QStringLiteral("Palettes (*.gpl *.map);;All files (*)"));
    if (!path.isEmpty()) {
      LoadPalette(path);
    }
  });
  connect(colorBy_, &QComboBox::activated, this, [this](int index) {
    // Index 1 is "Vertex", the second item added above.
    look_.colorBy = index == 1 ? session::LookColorBy::Vertex : session::LookColorBy::Density;
    Tell();
  });
  connect(positions_, &QLineEdit::editingFinished, this, &ColourDialog::PositionsEdited);
  connect(tone_, &QComboBox::activated, this, [this](int index) {
    // The tone items must stay in the same order as the LookTone values, because this cast and the
    // one in ShowControls map index and value directly.
    look_.tone = static_cast<session::LookTone>(index);
    Tell();
  });
  connect(background_, &QPushButton::clicked, this, &ColourDialog::AskBackground);
  // Starts from default LookValues without emitting LookChosen.
  ShowLook(std::nullopt);
}

// A spin box over the control's range at its read-out's decimals.
QDoubleSpinBox* ColourDialog::AddNumber(const session::Control& control,
                                        double session::LookValues::*value) {
  auto* box = new QDoubleSpinBox(this);
  // One step is the smallest change the read-out shows: 2 decimals give 0.01. With aboveLowest the
  // minimum is raised by one step, so lowest 0 becomes 0.01 and the lowest value itself cannot be
  // entered.
  const double step = std::pow(10.0, -control.decimals);
  box->setDecimals(control.decimals);
  box->setRange(control.aboveLowest ? control.lowest + step : control.lowest, control.highest);
  box->setSingleStep(step);
  // The value is taken only on Enter, on leaving the box or from the arrows, so a half-typed
  // number emits nothing.
  box->setKeyboardTracking(false);
  // Keeps each box with its member so that ShowControls can write every value back.
  numbers_.emplace_back(box, value);
  connect(box, &QDoubleSpinBox::valueChanged, this, [this, value](double number) {
    look_.*value = number;
    Tell();
  });
  return box;
}

void ColourDialog::ShowLook(const std::optional<session::LookValues>& look) {
  // No look gives the defaults; a look with file entries gets its palette item added before the
  // controls are set, so the palette can be selected.
  look_ = look.value_or(session::LookValues{});
  if (look_.fileEntries) {
    AddFilePalette(look_);
  }
  ShowControls();
}

void ColourDialog::AddFilePalette(const session::LookValues& look) {
  // A file palette is added only once for the same name and entries; the same path with other
  // entries becomes a new item.
  for (const auto& [name, entries] : files_) {
    if (name == look.palette && entries == *look.fileEntries) {
      return;
    }
  }
  files_.emplace_back(look.palette, *look.fileEntries);
  palettes_->addItem(PreviewIcon(*look.fileEntries), Text(look.palette),
                     static_cast<int>(files_.size() - 1));
}

bool ColourDialog::ShowsPalette(int item) const {
  // A built-in item matches by its caption, and only when the look has no file entries; a file
  // item must match both name and entries.
  const int file = palettes_->itemData(item).toInt();
  if (file < 0) {
    return !look_.fileEntries && palettes_->itemText(item) == Text(look_.palette);
  }
  const auto& [name, entries] = files_[static_cast<std::size_t>(file)];
  return look_.fileEntries && name == look_.palette && entries == *look_.fileEntries;
}

void ColourDialog::ShowControls() {
  const QSignalBlocker blockPalettes(palettes_);
  // If no item matches, the index stays where it was; if several match, the last one wins.
  for (int item = 0; item < palettes_->count(); ++item) {
    if (ShowsPalette(item)) {
      palettes_->setCurrentIndex(item);
    }
  }
  colorBy_->setCurrentIndex(look_.colorBy == session::LookColorBy::Vertex ? 1 : 0);
  positions_->setText(PositionsText(look_.vertexPositions));
  tone_->setCurrentIndex(static_cast<int>(look_.tone));
  for (const auto& [box, value] : numbers_) {
    // Blocking keeps the valueChanged handler from writing back into look_ and emitting LookChosen
    // while the look is only being shown.
    const QSignalBlocker block(box);
    box->setValue(look_.*value);
  }
  ShowBackground();
}

void ColourDialog::ShowBackground() {
  const PaletteColor& color = look_.background;
  QPixmap swatch(48, 16);
  swatch.fill(QColor(color[0], color[1], color[2]));
  background_->setIcon(QIcon(swatch));
  background_->setText(QStringLiteral("#") + Text(session::HexColor(color)));
}

void ColourDialog::PaletteChosen(int index) {
  const int file = palettes_->itemData(index).toInt();
  if (file < 0) {
    look_.palette = palettes_->itemText(index).toStdString();
    look_.fileEntries.reset();
  } else {
    look_.palette = files_[static_cast<std::size_t>(file)].first;
    look_.fileEntries = files_[static_cast<std::size_t>(file)].second;
  }
  Tell();
}

bool ColourDialog::LoadPalette(const QString& path) {
  // A file that cannot be read emits Refused with the reader's error and leaves the look
  // unchanged.
  const files::PaletteFileContent read = files::ReadPaletteFile(path.toStdString());
  if (!read.colors) {
    emit Refused(QString::fromStdString(read.error));
    return false;
  }
  // The path serves as the palette's name, and the colours read are spread out by SpreadPalette.
  look_.palette = path.toStdString();
  look_.fileEntries = SpreadPalette(*read.colors);
  // The item is added before ShowControls so that it can be selected, and LookChosen is emitted
  // last, once the dialog shows the new palette.
  AddFilePalette(look_);
  ShowControls();
  Tell();
  return true;
}

void ColourDialog::PositionsEdited() {
  const std::optional<std::vector<double>> positions = ParseVertexPositions(positions_->text());
  if (!positions) {
    // Bad text is replaced by the last accepted positions and Refused is emitted; the look keeps
    // its positions.
    positions_->setText(PositionsText(look_.vertexPositions));
    emit Refused(QStringLiteral("The vertex positions are numbers from 0 to 1, at most %1 of them")
                     .arg(session::MaxVertexPositions));
    return;
  }
  // editingFinished also comes when focus merely leaves the box, so LookChosen is emitted only for
  // an actual change.
  if (*positions != look_.vertexPositions) {
    look_.vertexPositions = *positions;
    Tell();
  }
}

void ColourDialog::AskBackground() {
  const PaletteColor& now = look_.background;
  const QColor chosen =
      QColorDialog::getColor(QColor(now[0], now[1], now[2]), this, QStringLiteral("Background"));
  // getColor returns an invalid colour when the user cancels, and then nothing changes.
  if (chosen.isValid()) {
    ChooseBackground({static_cast<std::uint8_t>(chosen.red()),
                      static_cast<std::uint8_t>(chosen.green()),
                      static_cast<std::uint8_t>(chosen.blue())});
  }
}

void ColourDialog::ChooseBackground(const PaletteColor& color) {
  look_.background = color;
  ShowBackground();
  Tell();
}

// Every change ends here and emits the whole current look, not just the part that changed.
void ColourDialog::Tell() { emit LookChosen(look_); }

}  // namespace chaosplane
