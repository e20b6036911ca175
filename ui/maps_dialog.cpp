// SPDX-License-Identifier: MIT
#include "ui/maps_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cmath>

#include "files/file_reader.h"
#include "files/printable_text.h"
#include "session/ifs_presets.h"

namespace chaosplane {
namespace {

// Columns 0 to 5 hold the coefficients a to f, in the order ShowMaps fills them and Settings reads
// them; the last column is p.
constexpr int kColumns = 7;  // a b c d e f p
// Also the number of coefficient columns, so loops up to it cover a to f only.
constexpr int kProbabilityColumn = 6;

// A number as typed: with a point (as the .ifs files and the table write
// them), or in the locale's notation; only finite ones count.
std::optional<double> NumberOf(const QString& typed) {
  // The C locale is tried first, so "0.5" reads as a half under any locale. Only text the C locale
  // rejects is read again in the user's locale.
  const QString text = typed.trimmed();
  bool ok = false;
  double value = QLocale::c().toDouble(text, &ok);
  if (!ok) {
    value = QLocale().toDouble(text, &ok);
  }
  // Unreadable text, infinity and NaN are all refused, so every number a caller gets is finite.
  // Empty text fails both reads.
  if (!ok || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

// The shortest text that reads back as the same double.
QString NumberText(double value) {
  // 0.1 is written as "0.1", not 0.10000000000000001, and NumberOf reads it back to the same
  // double.
  return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString CellText(const QTableWidget& table, int row, int column) {
  // A cell never typed in has no item and reads as empty text.
  const QTableWidgetItem* item = table.item(row, column);
  return item == nullptr ? QString() : item->text();
}

void SetCell(QTableWidget& table, int row, int column, double value) {
  // setItem replaces any earlier item, and the table owns the new one.
  table.setItem(row, column, new QTableWidgetItem(NumberText(value)));
}

// Spaces alone count as blank. Settings skips blank rows rather than refusing them, so an added
// row left empty is harmless.
bool RowIsBlank(const QTableWidget& table, int row) {
  for (int column = 0; column < kColumns; ++column) {
    if (!CellText(table, row, column).trimmed().isEmpty()) {
      return false;
    }
  }
  return true;
}

QString Local(const std::string& text) { return QString::fromStdString(text); }

// encodeName gives the path in the local file-name encoding that the file reader is handed.
std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// How the entry list names an entry: with its maps, or why it is not drawn.
QString EntryCaption(const files::IfsEntry& entry) {
  const QString name = Local(files::PrintableText(entry.name));
  // The 3-D mark is checked before any fault, so a faulty 3-D entry still shows "(3-D)". Only
  // readable 2-D entries show their count, for example "name (4 maps)".
  if (entry.threeD) {
    return name + QStringLiteral(" (3-D)");
  }
  if (!entry.fault.empty()) {
    return name + QStringLiteral(" (refused)");
  }
  return entry.maps.size() == 1 ? name + QStringLiteral(" (1 map)")
                                : name + QStringLiteral(" (%1 maps)").arg(entry.maps.size());
}

}  // namespace

// The widgets are made in the initializer list, so the Make helpers can lay out existing members.
// ShowStart runs last, once the table and window box exist.
MapsDialog::MapsDialog(const PlaneState& state, const std::optional<MapWindow>& window,
                       QWidget* parent)
    : QDialog(parent),
      table_(new QTableWidget(this)),
      presets_(new QComboBox(this)),
      entries_(new QComboBox(this)),
      problem_(new QLabel(this)),
      windowBox_(new QGroupBox(QStringLiteral("Typed window (else fitted at the next Run)"), this)),
      x0_(new QLineEdit(this)),
      y0_(new QLineEdit(this)),
      side_(new QLineEdit(this)),
      sweepAtOne_(new QCheckBox(QStringLiteral("From and To at 1.00, the maps themselves"), this)) {
  setWindowTitle(QStringLiteral("Place maps"));
  problem_->setWordWrap(true);
  problem_->setStyleSheet(QStringLiteral("color: #b00000"));
  problem_->hide();
  // Sweeping at 1 is ticked each time the dialog opens; Settings reports the box as sweepAtOne.
  sweepAtOne_->setChecked(true);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(MakeSourceRow());
  layout->addWidget(problem_);
  layout->addWidget(MakeTablePage());
  layout->addWidget(MakeWindowBox());
  layout->addWidget(sweepAtOne_);
  layout->addWidget(buttons);
  ShowStart(state, window);
}

// The presets, Open IFS File… and the entries of the file opened.
QWidget* MapsDialog::MakeSourceRow() {
  auto* row = new QWidget(this);
  // Item 0 is a prompt, not a preset, so preset k sits at index k + 1; ShowPreset subtracts one
  // and ignores index 0.
  presets_->addItem(QStringLiteral("Preset…"));
  for (const session::IfsPreset& preset : session::IfsPresets()) {
    presets_->addItem(
        QString::fromUtf8(preset.name.data(), static_cast<qsizetype>(preset.name.size())));
  }
  // activated fires only on the user's choice, not on setCurrentIndex, so the index changes
  // ShowPreset and ShowEntry make themselves do not call back into them.
  connect(presets_, &QComboBox::activated, this, &MapsDialog::ShowPreset);
  auto* open = new QPushButton(QStringLiteral("Open IFS File…"), row);
  connect(open, &QPushButton::clicked, this, &MapsDialog::AskIfsFile);
  // The entry list stays disabled until an IFS file has been read.
  entries_->setEnabled(false);
  entries_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  connect(entries_, &QComboBox::activated, this, &MapsDialog::ShowEntry);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(presets_);
  layout->addWidget(open);
  layout->addWidget(entries_, 1);
  return row;
}

QWidget* MapsDialog::MakeTablePage() {
  auto* page = new QWidget(this);
  table_->setColumnCount(kColumns);
  // One empty row to start with; ShowStart replaces it when maps are already placed.
  table_->setRowCount(1);
  table_->setHorizontalHeaderLabels({"a", "b", "c", "d", "e", "f", "p"});
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  table_->setMinimumWidth(560);
  auto* add = new QPushButton(QStringLiteral("Add Map"), page);
  auto* remove = new QPushButton(QStringLiteral("Remove Map"), page);
  connect(add, &QPushButton::clicked, this, &MapsDialog::AddRow);
  connect(remove, &QPushButton::clicked, this, &MapsDialog::RemoveRow);
  auto* rowButtons = new QHBoxLayout;
  rowButtons->addWidget(add);
  rowButtons->addWidget(remove);
  rowButtons->addStretch();
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(table_);
  layout->addLayout(rowButtons);
  return page;
}

QWidget* MapsDialog::MakeWindowBox() {
  windowBox_->setCheckable(true);
  windowBox_->setChecked(false);
  auto* form = new QFormLayout(windowBox_);
  form->addRow(QStringLiteral("Left edge X0:"), x0_);
  form->addRow(QStringLiteral("Bottom edge Y0:"), y0_);
  form->addRow(QStringLiteral("Side:"), side_);
  return windowBox_;
}

void MapsDialog::ShowStart(const PlaneState& state, const std::optional<MapWindow>& window) {
  if (HasMaps(state)) {
    std::vector<files::IfsMap> maps;
    for (std::int32_t k = 0; k < state.Affine.Count; ++k) {
      const AffineMap& map = state.Affine.Maps[static_cast<std::size_t>(k)];
      // Weights are kept in millionths, so dividing gives p back: a weight of 250000 shows as
      // 0.25.
      const double p = state.Weights[static_cast<std::size_t>(k)] / 1000000.0;
      maps.push_back({{map.A, map.B, map.C, map.D, map.E, map.F}, p});
    }
    ShowMaps(maps);
  }
  // The maps placed keep their window unless other maps are loaded.
  if (window) {
    x0_->setText(NumberText(window->X0));
    y0_->setText(NumberText(window->Y0));
    side_->setText(NumberText(window->Side));
    // Must follow ShowMaps, which unchecks the box. It is checked only when the state has maps;
    // otherwise the old window's numbers are shown but left off.
    windowBox_->setChecked(HasMaps(state));
  }
}

void MapsDialog::ShowMaps(const std::vector<files::IfsMap>& maps) {
  // clearContents deletes every item first, so no old number survives in a row kept from before.
  table_->clearContents();
  table_->setRowCount(static_cast<int>(maps.size()));
  for (std::size_t k = 0; k < maps.size(); ++k) {
    const int row = static_cast<int>(k);
    for (int column = 0; column < kProbabilityColumn; ++column) {
      SetCell(*table_, row, column, maps[k].coefficients[static_cast<std::size_t>(column)]);
    }
    SetCell(*table_, row, kProbabilityColumn, maps[k].probability);
  }
  // Loading any maps turns the typed window off, so by default new maps get a fitted window.
  windowBox_->setChecked(false);
}

void MapsDialog::ShowPreset(int index) {
  const auto presets = session::IfsPresets();
  // Index 0 is the prompt; it and any out-of-range index are ignored.
  if (index < 1 || index > static_cast<int>(presets.size())) {
    return;
  }
  const session::IfsPreset& preset = presets[static_cast<std::size_t>(index - 1)];
  ShowMaps({preset.maps.begin(), preset.maps.end()});
  // A preset is not an entry of the file opened, so shownEntry_ and the list's selection are
  // cleared and any problem shown is hidden.
  shownEntry_ = -1;
  entries_->setCurrentIndex(-1);
  SetProblem({});
}

void MapsDialog::AddRow() {
  // Capped at MaxMaps rows; beyond that the button does nothing.
  if (table_->rowCount() < MaxMaps) {
    table_->setRowCount(table_->rowCount() + 1);
  }
}

void MapsDialog::RemoveRow() {
  // The last row is never removed, so the table always has a row to type in.
  if (table_->rowCount() <= 1) {
    return;
  }
  const int current = table_->currentRow();
  // With no current row, the bottom row is removed.
  table_->removeRow(current >= 0 ? current : table_->rowCount() - 1);
}

void MapsDialog::AskIfsFile() {
  const QString path = QFileDialog::getOpenFileName(
      this, QStringLiteral("Open IFS file"),
      ifsPath_.isEmpty() ? QString() : QFileInfo(ifsPath_).absolutePath(),
      QStringLiteral("IFS files (*.ifs);;All files (*)"));
  // Cancelling gives an empty path and changes nothing.
  if (!path.isEmpty()) {
    OpenIfsFile(path);
  }
}

// A message from the file code as a sentence.
void MapsDialog::SetProblem(const QString& problem) {
  // Only the first letter is raised, so "cannot read x" becomes "Cannot read x"; an empty problem
  // hides the label.
  problem_->setText(problem.left(1).toUpper() + problem.mid(1));
  problem_->setVisible(!problem.isEmpty());
}

bool MapsDialog::OpenIfsFile(const QString& path) {
  const std::string local = LocalPath(path);
  const files::FileContent file = files::ReadWholeFile(local, files::MaxIfsBytes);
  // A failed read leaves ifsPath_, the entry list and the table as they were and shows the
  // reader's error.
  if (!file.bytes) {
    SetProblem(Local(file.error));
    return false;
  }
  files::IfsContent content = files::ParseIfs(*file.bytes);
  // A parse error or a file with no entries also leaves the earlier file's entries and the table
  // in place.
  if (!content.error.empty() || content.entries.empty()) {
    // The reader's own refusal, as the renderer gives it.
    SetProblem(Local(files::FindIfsEntry(*file.bytes, local, std::nullopt).error));
    return false;
  }
  // The new file's state replaces the old only after a successful parse.
  ifsPath_ = path;
  ifsEntries_ = std::move(content.entries);
  entries_->clear();
  for (const files::IfsEntry& entry : ifsEntries_) {
    entries_->addItem(EntryCaption(entry));
  }
  entries_->setEnabled(true);
  // Reset first so that, if entry 0 is refused, the selection falls back to -1 and not to an index
  // from the old file.
  shownEntry_ = -1;
  entries_->setCurrentIndex(0);
  // Returns whether the first entry could be shown; the file stays loaded either way.
  return ShowEntry(0);
}

bool MapsDialog::ShowEntry(int index) {
  if (index < 0 || index >= static_cast<int>(ifsEntries_.size())) {
    return false;
  }
  const files::IfsEntry& entry = ifsEntries_[static_cast<std::size_t>(index)];
  // A faulty entry leaves the table unchanged. The selection goes back to the entry it shows, or
  // to none after a preset or a fresh file, and the problem names the file, entry, line and fault.
  if (!entry.fault.empty()) {
    entries_->setCurrentIndex(shownEntry_);  // the list names what the table shows
    SetProblem(Local("cannot read " + files::QuotedText(LocalPath(ifsPath_)) + ": entry " +
                     files::QuotedText(entry.name) + " at line " + std::to_string(entry.line) +
                     ": " + entry.fault));
    return false;
  }
  ShowMaps(entry.maps);
  shownEntry_ = index;
  entries_->setCurrentIndex(index);
  SetProblem({});
  return true;
}

std::optional<MapsSettings> MapsDialog::Settings(QString& error) const {
  MapsSettings settings;
  // Rows are read top to bottom and numbered by table row in messages, blank rows included: with a
  // blank second row, the next map is called "Map 3".
  for (int row = 0; row < table_->rowCount(); ++row) {
    if (RowIsBlank(*table_, row)) {
      continue;
    }
    std::array<double, kColumns> numbers{};
    for (int column = 0; column < kColumns; ++column) {
      // Every one of the seven cells must read as a finite number; the first bad one refuses the
      // whole table.
      const auto number = NumberOf(CellText(*table_, row, column));
      if (!number) {
        error = QStringLiteral("Map %1 needs seven finite numbers: a, b, c, d, e, f and p.")
                    .arg(row + 1);
        return std::nullopt;
      }
      numbers[static_cast<std::size_t>(column)] = *number;
    }
    const double p = numbers[kProbabilityColumn];
    // p becomes an integer weight. The check refuses both a typed p outside 0 to 1 and a negative
    // weight from MapWeightOf.
    const std::int32_t weight = MapWeightOf(p);
    if (p < 0.0 || p > 1.0 || weight < 0) {
      error = QStringLiteral("Map %1's p must be from 0 to 1.").arg(row + 1);
      return std::nullopt;
    }
    settings.maps.push_back(
        {numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], numbers[5]});
    settings.weights.push_back(weight);
  }
  // An all-blank table arrives here with no maps.
  if (settings.maps.empty()) {
    error = QStringLiteral("Type at least one map, or choose a preset or an IFS file.");
    return std::nullopt;
  }
  // Maps weighing 0 are allowed as long as one map weighs more. By the message's rule, p =
  // 0.0000004 gives 0.4, which rounds to weight 0.
  if (std::all_of(settings.weights.begin(), settings.weights.end(),
                  [](std::int32_t weight) { return weight == 0; })) {
    error = QStringLiteral(
        "Every map weighs 0 (p × 1,000,000, rounded): at least one needs a larger p.");
    return std::nullopt;
  }
  // The window is read only while its box is checked; otherwise settings.window stays empty.
  if (windowBox_->isChecked()) {
    settings.window = TypedWindow(error);
    if (!settings.window) {
      return std::nullopt;
    }
  }
  settings.sweepAtOne = sweepAtOne_->isChecked();
  return settings;
}

std::optional<MapWindow> MapsDialog::TypedWindow(QString& error) const {
  const auto x0 = NumberOf(x0_->text());
  const auto y0 = NumberOf(y0_->text());
  const auto side = NumberOf(side_->text());
  // !(*side > 0.0) refuses zero and negative sides; NumberOf has already refused NaN and infinity.
  if (!x0 || !y0 || !side || !(*side > 0.0)) {
    error = QStringLiteral("The window needs finite numbers for X0 and Y0 and a side above 0.");
    return std::nullopt;
  }
  return MapWindow{*x0, *y0, *side};
}

}  // namespace chaosplane
