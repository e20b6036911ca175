// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/affine_maps.h"
#include "core/plane_state.h"
#include "files/ifs_file.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTableWidget;

namespace chaosplane {

// What the maps dialog places: the maps with one weight each, the window
// typed (nothing: fitted at the next Run), and whether both sweep ends go to
// 1.00, where the walk is the maps themselves.
struct MapsSettings {
  std::vector<AffineMap> maps;
  std::vector<std::int32_t> weights;
  std::optional<MapWindow> window;
  bool sweepAtOne = true;
};

// Places affine maps: a table of a, b, c, d, e, f and p to edit, filled from
// a preset or an entry of an .ifs file, with an optional typed window. It
// checks the values as the renderer does: finite numbers, each map weighing
// floor(p * 1,000,000 + 0.5) from 0 to 1,000,000, and not every weight 0.
class MapsDialog final : public QDialog {
 public:
  // Starts from the state's maps when it has some, and from window, the
  // maps' window in force, when there is one.
  MapsDialog(const PlaneState& state, const std::optional<MapWindow>& window, QWidget* parent);

  // The maps to place, or nothing with error saying what is wrong.
  std::optional<MapsSettings> Settings(QString& error) const;

  // Reads the .ifs file and lists its entries, showing the first; a file that
  // cannot be read or split into entries is named in Problem() and changes
  // nothing. False then.
  bool OpenIfsFile(const QString& path);
  // Fills the table with the entry of the open file at that index of
  // Entries(); an entry that cannot be drawn is named (file, entry and line)
  // in Problem() and changes nothing. False then.
  bool ShowEntry(int index);
  // Fills the table with the preset at that index of Presets() (0 is the
  // caption, which changes nothing).
  void ShowPreset(int index);
  // Fills the table with the maps; the window goes back to fitted.
  void ShowMaps(const std::vector<files::IfsMap>& maps);

  QTableWidget& Table() const { return *table_; }
  QComboBox& Presets() const { return *presets_; }
  QComboBox& Entries() const { return *entries_; }
  QLabel& Problem() const { return *problem_; }
  QGroupBox& WindowBox() const { return *windowBox_; }
  QLineEdit& WindowX0() const { return *x0_; }
  QLineEdit& WindowY0() const { return *y0_; }
  QLineEdit& WindowSide() const { return *side_; }
  QCheckBox& SweepAtOne() const { return *sweepAtOne_; }
  // Adds an empty map after the last (at most MaxMaps), and removes the
  // current one (or the last; at least one row stays).
  void AddRow();
  void RemoveRow();

 private:
  QWidget* MakeTablePage();
  QWidget* MakeSourceRow();
  QWidget* MakeWindowBox();
  void AskIfsFile();
  void ShowStart(const PlaneState& state, const std::optional<MapWindow>& window);
  void SetProblem(const QString& problem);
  std::optional<MapWindow> TypedWindow(QString& error) const;

  QTableWidget* table_;
  QComboBox* presets_;
  QComboBox* entries_;
  QLabel* problem_;
  QGroupBox* windowBox_;
  QLineEdit* x0_;
  QLineEdit* y0_;
  QLineEdit* side_;
  QCheckBox* sweepAtOne_;
  // The file whose entries are listed, and its entries.
  QString ifsPath_;
  std::vector<files::IfsEntry> ifsEntries_;
  int shownEntry_ = -1;  // the entry the table shows, or -1
};

}  // namespace chaosplane
