// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>
#include <QString>
#include <optional>
#include <vector>

#include "session/layouts.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QSpinBox;
class QTabWidget;
class QTableWidget;

namespace chaosplane {

// What the layout dialog places: vertices with exact coordinates, and for a
// named layout the travel multiplier both sweep ends take.
struct LayoutSettings {
  std::vector<session::ExactVertex> vertices;
  std::optional<double> multiplier;
};

// Places vertices exactly: a regular polygon (corners, radius, rotation,
// midpoints, centre) or a named layout on one page, typed coordinates on the
// other.
class LayoutDialog final : public QDialog {
 public:
  explicit LayoutDialog(QWidget* parent);

  // The vertices to place, or nothing with error saying what is wrong.
  std::optional<LayoutSettings> Settings(QString& error) const;

  QTabWidget& Pages() const { return *pages_; }
  QComboBox& Named() const { return *named_; }
  QSpinBox& Corners() const { return *corners_; }
  QDoubleSpinBox& Radius() const { return *radius_; }
  QDoubleSpinBox& Rotation() const { return *rotation_; }
  QCheckBox& Midpoints() const { return *midpoints_; }
  QCheckBox& Centre() const { return *centre_; }
  QTableWidget& Points() const { return *points_; }

 private:
  QWidget* PolygonPage();
  QWidget* PointsPage();
  void ShowNamed(int index);
  std::optional<LayoutSettings> TypedPoints(QString& error) const;

  QTabWidget* pages_;
  QComboBox* named_;
  QSpinBox* corners_;
  QDoubleSpinBox* radius_;
  QDoubleSpinBox* rotation_;
  QCheckBox* midpoints_;
  QCheckBox* centre_;
  QTableWidget* points_;
};

}  // namespace chaosplane
