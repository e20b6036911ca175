// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>
#include <QImage>
#include <QString>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "session/look.h"

class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;

namespace chaosplane {

// A strip of the palette's 256 colours, left to right, width x height.
QImage PalettePreview(const Palette& palette, int width, int height);

// Reads "0, 0.5, 1" as vertex positions in VertexPositionControl's range (at
// most MaxVertexPositions; empty text: none); nothing for anything else.
std::optional<std::vector<double>> ParseVertexPositions(const QString& text);

// The Colour dialog: the palette look's settings, each change told at once
// through LookChosen, so that the plot follows while the dialog stays open.
// The palettes are the built-in ones, each with its preview strip, and one
// loaded from a .gpl or .map file; the background is chosen with the
// toolkit's colour dialog.
class ColourDialog final : public QDialog {
  Q_OBJECT

 public:
  explicit ColourDialog(QWidget* parent = nullptr);

  // Shows the look given (nothing: the default look) without telling it.
  void ShowLook(const std::optional<session::LookValues>& look);
  // The look the controls show.
  const session::LookValues& Look() const { return look_; }

  // Reads the palette file and, when it is good, chooses it; a refused file
  // is told through Refused and changes nothing.
  bool LoadPalette(const QString& path);
  // Chooses the background, as the colour dialog's answer does.
  void ChooseBackground(const PaletteColor& color);

  QComboBox& Palettes() const { return *palettes_; }
  QComboBox& ColorBy() const { return *colorBy_; }
  QDoubleSpinBox& Speed() const { return *speed_; }
  QLineEdit& VertexPositions() const { return *positions_; }
  QComboBox& Tone() const { return *tone_; }
  QDoubleSpinBox& Brightness() const { return *brightness_; }
  QDoubleSpinBox& Gamma() const { return *gamma_; }
  QDoubleSpinBox& Threshold() const { return *threshold_; }
  QDoubleSpinBox& Vibrancy() const { return *vibrancy_; }

 signals:
  // The user changed a setting: the look as it now stands.
  void LookChosen(const session::LookValues& look);
  // A palette file or the vertex positions typed were refused: the one-line
  // reason. The look stays as it was.
  void Refused(const QString& message);

 private:
  QDoubleSpinBox* AddNumber(const session::Control& control, double session::LookValues::*value);
  void AddFilePalette(const session::LookValues& look);
  void ShowControls();
  // Whether the palette list's item is the look's palette.
  bool ShowsPalette(int item) const;
  void ShowBackground();
  void PaletteChosen(int index);
  void PositionsEdited();
  void AskBackground();
  void Tell();

  session::LookValues look_;
  QComboBox* palettes_ = nullptr;
  QComboBox* colorBy_ = nullptr;
  QDoubleSpinBox* speed_ = nullptr;
  QLineEdit* positions_ = nullptr;
  QComboBox* tone_ = nullptr;
  QDoubleSpinBox* brightness_ = nullptr;
  QDoubleSpinBox* gamma_ = nullptr;
  QDoubleSpinBox* threshold_ = nullptr;
  QDoubleSpinBox* vibrancy_ = nullptr;
  QPushButton* background_ = nullptr;
  // The spin boxes and the values they set.
  std::vector<std::pair<QDoubleSpinBox*, double session::LookValues::*>> numbers_;
  // The palettes loaded from files: their names and entries.
  std::vector<std::pair<std::string, Palette>> files_;
};

}  // namespace chaosplane
