// SPDX-License-Identifier: MIT
#include "ui/layout_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

#include "core/plane_state.h"
#include "session/controls.h"

namespace chaosplane {
namespace {

// The polygon tab is added first, so Settings reads the polygon on index 0 and the typed table on
// any other index.
constexpr int kPolygonPage = 0;

// A typed coordinate in the locale's notation or with a point.
std::optional<double> CoordinateOf(const QTableWidgetItem* item) {
  if (item == nullptr) {
    return std::nullopt;
  }
  const QString text = item->text().trimmed();
  bool ok = false;
  // Text the user's locale cannot read is tried again in the C locale, whose decimal separator is
  // a point.
  double value = QLocale().toDouble(text, &ok);
  if (!ok) {
    value = QLocale::c().toDouble(text, &ok);
  }
  // Refuses unreadable text, infinities and NaN, and values outside CoordinateControl's range.
  if (!ok || !std::isfinite(value) || !session::CoordinateControl.Contains(value)) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

// The widgets are made here with the dialog as parent, so the page builders only set them up and
// arrange them.
LayoutDialog::LayoutDialog(QWidget* parent)
    : QDialog(parent),
      pages_(new QTabWidget(this)),
      named_(new QComboBox(this)),
      corners_(new QSpinBox(this)),
      radius_(new QDoubleSpinBox(this)),
      rotation_(new QDoubleSpinBox(this)),
      midpoints_(new QCheckBox(QStringLiteral("Midpoints of the edges"), this)),
      centre_(new QCheckBox(QStringLiteral("Centre"), this)),
      points_(new QTableWidget(this)) {
  setWindowTitle(QStringLiteral("Place vertices"));
  // The tab order fixes the indices: "Polygon" is 0, matching kPolygonPage.
  pages_->addTab(PolygonPage(), QStringLiteral("Polygon"));
  pages_->addTab(PointsPage(), QStringLiteral("Coordinates"));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pages_);
  layout->addWidget(buttons);
}

QWidget* LayoutDialog::PolygonPage() {
  auto* page = new QWidget(this);
  // Item 0 is the free regular polygon, and named layout i sits at item i + 1, hence the index − 1
  // in ShowNamed and Settings.
  named_->addItem(QStringLiteral("Regular polygon"));
  for (const session::NamedLayout& layout : session::NamedLayouts) {
    named_->addItem(
        QString::fromUtf8(layout.caption.data(), static_cast<int>(layout.caption.size())));
  }
  corners_->setRange(session::MinPolygonCorners, session::MaxPolygonCorners);
  // The starting polygon is a triangle of radius 240 with its first corner at −90°.
  corners_->setValue(3);
  radius_->setRange(0.001, session::MaxPolygonRadius);
  radius_->setDecimals(3);
  radius_->setValue(240.0);
  rotation_->setRange(-session::MaxPolygonDegrees, session::MaxPolygonDegrees);
  rotation_->setDecimals(3);
  rotation_->setValue(-90.0);
  rotation_->setSuffix(QStringLiteral("°"));
  auto* form = new QFormLayout(page);
  form->addRow(QStringLiteral("Layout:"), named_);
  form->addRow(QStringLiteral("Corners:"), corners_);
  form->addRow(QStringLiteral("Radius:"), radius_);
  form->addRow(QStringLiteral("First corner at:"), rotation_);
  form->addRow(QString(), midpoints_);
  form->addRow(QString(), centre_);
  // Connected after the items are added, so the index change from filling the empty list does not
  // reach ShowNamed.
  connect(named_, &QComboBox::currentIndexChanged, this, &LayoutDialog::ShowNamed);
  return page;
}

QWidget* LayoutDialog::PointsPage() {
  auto* page = new QWidget(this);
  points_->setColumnCount(2);
  // The table starts with three empty rows, and the button adds rows one at a time up to
  // MaxVertices.
  points_->setRowCount(3);
  points_->setHorizontalHeaderLabels({QStringLiteral("X"), QStringLiteral("Y")});
  points_->horizontalHeader()->setStretchLastSection(true);
  auto* add = new QPushButton(QStringLiteral("Add a row"), page);
  connect(add, &QPushButton::clicked, this, [this] {
    if (points_->rowCount() < MaxVertices) {
      points_->setRowCount(points_->rowCount() + 1);
    }
  });
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(points_);
  layout->addWidget(add);
  return page;
}

// A named layout fills in its polygon; the fields then show what it places.
void LayoutDialog::ShowNamed(int index) {
  // Item 0 enables the fields again but keeps the values the named layout wrote, so that shape can
  // then be edited.
  const bool named = index > 0;
  for (QWidget* field :
       std::initializer_list<QWidget*>{corners_, radius_, rotation_, midpoints_, centre_}) {
    field->setEnabled(!named);
  }
  if (named) {
    const session::PolygonLayout& polygon =
        session::NamedLayouts[static_cast<std::size_t>(index - 1)].polygon;
    corners_->setValue(polygon.corners);
    radius_->setValue(polygon.radius);
    rotation_->setValue(polygon.degrees);
    midpoints_->setChecked(polygon.midpoints);
    centre_->setChecked(polygon.centre);
  }
}

namespace {

// Names only what the polygon has besides its corners.
QString TooManyVerticesText(const session::PolygonLayout& polygon) {
  // Only the extras present are named, e.g. midpoints alone gives "With its midpoints the polygon
  // has more than N vertices."
  const QString extra = polygon.midpoints && polygon.centre
                            ? QStringLiteral("With its midpoints and centre ")
                        : polygon.midpoints ? QStringLiteral("With its midpoints ")
                        : polygon.centre    ? QStringLiteral("With its centre ")
                                            : QString();
  const QString text =
      extra + QStringLiteral("the polygon has more than %1 vertices.").arg(MaxVertices);
  // Capitalises the first letter, which matters when there are no extras and the text begins "the
  // polygon".
  return text.left(1).toUpper() + text.mid(1);
}

}  // namespace

std::optional<LayoutSettings> LayoutDialog::Settings(QString& error) const {
  if (pages_->currentIndex() != kPolygonPage) {
    return TypedPoints(error);
  }
  LayoutSettings settings;
  session::PolygonLayout polygon{corners_->value(), radius_->value(), rotation_->value(),
                                 midpoints_->isChecked(), centre_->isChecked()};
  // A named layout replaces the fields' polygon as a whole and brings its own multiplier; the free
  // polygon keeps LayoutSettings' default multiplier.
  if (const int index = named_->currentIndex(); index > 0) {
    const session::NamedLayout& named = session::NamedLayouts[static_cast<std::size_t>(index - 1)];
    polygon = named.polygon;
    settings.multiplier = named.multiplier;
  }
  // The vertex count is checked before any vertices are generated, and the error names the extras
  // that pushed it over.
  if (!session::PolygonFits(polygon)) {
    error = TooManyVerticesText(polygon);
    return std::nullopt;
  }
  settings.vertices = session::PolygonVertices(polygon);
  return settings;
}

// Every row with both coordinates typed, in order; a row with one of them,
// or with a value that is not a number, is refused.
std::optional<LayoutSettings> LayoutDialog::TypedPoints(QString& error) const {
  LayoutSettings settings;
  for (int row = 0; row < points_->rowCount(); ++row) {
    const QTableWidgetItem* x = points_->item(row, 0);
    const QTableWidgetItem* y = points_->item(row, 1);
    // A cell counts as blank when it has no item or holds only whitespace; rows with both cells
    // blank are skipped, so gaps in the table are allowed.
    const bool blankX = x == nullptr || x->text().trimmed().isEmpty();
    const bool blankY = y == nullptr || y->text().trimmed().isEmpty();
    if (blankX && blankY) {
      continue;
    }
    const auto valueX = CoordinateOf(x);
    const auto valueY = CoordinateOf(y);
    // A row with one blank cell or an unreadable value is refused, numbered from 1 as the user
    // sees it.
    if (!valueX || !valueY) {
      error = QStringLiteral("Row %1 needs two numbers from %2.")
                  .arg(row + 1)
                  .arg(QString::fromStdString(session::CoordinateControl.RangeText()));
      return std::nullopt;
    }
    settings.vertices.push_back({*valueX, *valueY});
  }
  // A table with every row blank places nothing, so it is refused.
  if (settings.vertices.empty()) {
    error = QStringLiteral("Type the coordinates of at least one vertex.");
    return std::nullopt;
  }
  return settings;
}

}  // namespace chaosplane
