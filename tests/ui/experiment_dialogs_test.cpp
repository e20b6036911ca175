// SPDX-License-Identifier: MIT
// The vertex-choice and layout dialogs, driven offscreen: what each choice
// in them sets.
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>
#include <memory>

#include "session/layouts.h"
#include "ui/choice_rule_dialog.h"
#include "ui/layout_dialog.h"

namespace chaosplane {

// Each private slot is one Qt Test case, run in declaration order by QTEST_MAIN.
class ExperimentDialogsTest final : public QObject {
  Q_OBJECT

 private slots:
  void EveryNamedRuleSetsItsOffsets();
  void CustomOffsetsAreReadOrRefused();
  void WeightsHaveARowPerVertexAndAllOnesMeanNone();
  void TheDialogShowsTheRuleInForce();
  void APolygonPlacesItsCornersMidpointsAndCentre();
  void ANamedLayoutSetsItsPolygonAndMultiplier();
  void TypedCoordinatesArePlacedInOrder();
  void TypedCoordinatesThatAreNotNumbersAreRefused();
};

namespace {

// The vertices go at (0, 0), (10, 20), (20, 40) and so on; the coordinates only need to exist,
// because the dialogs size themselves by the vertex count, e.g. StateWith(3) gives three weight
// rows.
std::unique_ptr<PlaneState> StateWith(int vertices) {
  auto state = std::make_unique<PlaneState>();
  for (int i = 0; i < vertices; ++i) {
    AddVertex(*state, 10 * i, 20 * i);
  }
  return state;
}

// The table takes ownership of the new item.
void SetCell(QTableWidget& table, int row, int column, const QString& text) {
  table.setItem(row, column, new QTableWidgetItem(text));
}

}  // namespace

void ExperimentDialogsTest::EveryNamedRuleSetsItsOffsets() {
  const auto state = StateWith(4);
  ChoiceRuleDialog dialog(*state, nullptr);
  const struct {
    const char* caption;
    std::vector<std::int32_t> forbid;
    bool afterRepeat;
  } expected[] = {{"Any vertex", {}, false},
                  {"Not the same vertex twice", {0}, false},
                  {"Not a neighbour", {1, -1}, false},
                  {"Not the next one", {1}, false},
                  {"Not the previous one", {-1}, false},
                  {"Not a neighbour after a repeat", {1, -1}, true}};
  // Each named rule is found by caption, must lock the offsets box, and must give exactly its
  // listed offsets; the table pairs 0 with the same vertex, 1 with the next and -1 with the
  // previous.
  for (const auto& [caption, forbid, afterRepeat] : expected) {
    const int index = dialog.Rules().findText(QString::fromUtf8(caption));
    QVERIFY2(index >= 0, caption);
    dialog.Rules().setCurrentIndex(index);
    QVERIFY(!dialog.Offsets().isEnabled());
    QString error;
    const auto settings = dialog.Settings(error);
    QVERIFY(settings);
    QCOMPARE(settings->forbid, forbid);
    QCOMPARE(settings->afterRepeat, afterRepeat);
  }
}

void ExperimentDialogsTest::CustomOffsetsAreReadOrRefused() {
  const auto state = StateWith(5);
  ChoiceRuleDialog dialog(*state, nullptr);
  // The custom rule is taken to be the last entry of the rule box; only it unlocks the offsets
  // box.
  dialog.Rules().setCurrentIndex(dialog.Rules().count() - 1);
  QVERIFY(dialog.Offsets().isEnabled());
  const struct {
    const char* text;
    std::optional<std::vector<std::int32_t>> offsets;
  } cases[] = {{"2", std::vector<std::int32_t>{2}},
               {" 1, -1 ,3", std::vector<std::int32_t>{1, -1, 3}},
               {"-100,100", std::vector<std::int32_t>{-100, 100}},
               {"", std::nullopt},
               {"1,,2", std::nullopt},
               {"101", std::nullopt},
               {"1.5", std::nullopt},
               {"one", std::nullopt}};
  // Accepted text is comma-separated whole numbers from -100 to 100, with spaces allowed around
  // them. Refused text is the empty string, an empty item between commas, 101, a decimal and a
  // word, and every refusal's message names the range. After-repeat is ticked each time, so each
  // accepted result must carry it.
  for (const auto& [text, offsets] : cases) {
    dialog.Offsets().setText(QString::fromUtf8(text));
    dialog.AfterRepeat().setChecked(true);
    QString error;
    const auto settings = dialog.Settings(error);
    QCOMPARE(settings.has_value(), offsets.has_value());
    if (settings) {
      QCOMPARE(settings->forbid, *offsets);
      QVERIFY(settings->afterRepeat);
    } else {
      QVERIFY(error.contains(QStringLiteral("-100 to 100")));
    }
  }
}

void ExperimentDialogsTest::WeightsHaveARowPerVertexAndAllOnesMeanNone() {
  const auto state = StateWith(3);
  ChoiceRuleDialog dialog(*state, nullptr);
  // All weights at their default of 1 give an empty list, meaning no weighting; once the middle
  // spin box holds 7 the whole list {1, 7, 1} comes back, one entry per row.
  QCOMPARE(dialog.Weights().rowCount(), 3);
  QString error;
  QVERIFY(dialog.Settings(error)->weights.empty());
  auto* middle = qobject_cast<QSpinBox*>(dialog.Weights().cellWidget(1, 0));
  QVERIFY(middle != nullptr);
  QCOMPARE(middle->maximum(), 1000);
  QCOMPARE(middle->minimum(), 1);
  middle->setValue(7);
  QCOMPARE(dialog.Settings(error)->weights, (std::vector<std::int32_t>{1, 7, 1}));
}

void ExperimentDialogsTest::TheDialogShowsTheRuleInForce() {
  const auto state = StateWith(4);
  // The offsets {2, -3} with after-repeat match no named rule, so the dialog must open on the
  // custom entry, with the offsets joined by a comma and a space and with the stored weight 9 in
  // the fourth row.
  state->Rule.Offsets[0] = 2;
  state->Rule.Offsets[1] = -3;
  state->Rule.OffsetCount = 2;
  state->Rule.AfterRepeat = true;
  state->Weights[3] = 9;
  ChoiceRuleDialog custom(*state, nullptr);
  QCOMPARE(custom.Rules().currentIndex(), custom.Rules().count() - 1);
  QCOMPARE(custom.Offsets().text(), QStringLiteral("2, -3"));
  QVERIFY(custom.AfterRepeat().isChecked());
  QString error;
  QCOMPARE(custom.Settings(error)->weights, (std::vector<std::int32_t>{1, 1, 1, 9}));

  // The offsets {0} without after-repeat match a named rule, so the dialog picks that rule's
  // caption instead of the custom entry.
  state->Rule.Offsets[0] = 0;
  state->Rule.OffsetCount = 1;
  state->Rule.AfterRepeat = false;
  ChoiceRuleDialog named(*state, nullptr);
  QCOMPARE(named.Rules().currentText(), QStringLiteral("Not the same vertex twice"));
}

void ExperimentDialogsTest::APolygonPlacesItsCornersMidpointsAndCentre() {
  LayoutDialog dialog(nullptr);
  dialog.Corners().setValue(5);
  dialog.Radius().setValue(200.5);
  dialog.Rotation().setValue(-45.0);
  dialog.Midpoints().setChecked(true);
  dialog.Centre().setChecked(true);
  QString error;
  // Five corners, five midpoints and the centre make 11 vertices, which must match what
  // PolygonVertices gives for the same figures; a plain polygon sets no multiplier.
  const auto settings = dialog.Settings(error);
  QVERIFY(settings);
  QVERIFY(!settings->multiplier);
  const auto expected = session::PolygonVertices({5, 200.5, -45.0, true, true});
  QCOMPARE(settings->vertices.size(), std::size_t{11});
  QVERIFY(settings->vertices == expected);

  dialog.Corners().setValue(51);  // 102 vertices with the midpoints
  // Past the 100-vertex limit Settings returns nothing, and the error names the limit.
  QVERIFY(!dialog.Settings(error));
  QVERIFY(error.contains(QStringLiteral("100")));
}

void ExperimentDialogsTest::ANamedLayoutSetsItsPolygonAndMultiplier() {
  LayoutDialog dialog(nullptr);
  for (std::size_t i = 0; i < session::NamedLayouts.size(); ++i) {
    const session::NamedLayout& named = session::NamedLayouts[i];
    // Entry 0 of the named box is not a layout, so layout i sits at index i + 1. Picking one locks
    // the corners box to its polygon and gives its multiplier.
    dialog.Named().setCurrentIndex(static_cast<int>(i) + 1);
    QVERIFY(!dialog.Corners().isEnabled());
    QCOMPARE(dialog.Corners().value(), named.polygon.corners);
    QString error;
    const auto settings = dialog.Settings(error);
    QVERIFY(settings);
    QCOMPARE(settings->multiplier, std::optional<double>(named.multiplier));
    QVERIFY(settings->vertices == session::PolygonVertices(named.polygon));
  }
}

void ExperimentDialogsTest::TypedCoordinatesArePlacedInOrder() {
  LayoutDialog dialog(nullptr);
  // Page 1 is the typed-coordinates page; rows are read from top to bottom, so the vertices come
  // in table order.
  dialog.Pages().setCurrentIndex(1);
  SetCell(dialog.Points(), 0, 0, QStringLiteral("10.25"));
  SetCell(dialog.Points(), 0, 1, QStringLiteral("-3"));
  SetCell(dialog.Points(), 2, 0, QStringLiteral("499.5"));
  SetCell(dialog.Points(), 2, 1, QStringLiteral("250"));  // the blank row between is skipped
  QString error;
  const auto settings = dialog.Settings(error);
  QVERIFY2(settings, qPrintable(error));
  QVERIFY(!settings->multiplier);
  QVERIFY((settings->vertices == std::vector<session::ExactVertex>{{10.25, -3.0}, {499.5, 250.0}}));
}

void ExperimentDialogsTest::TypedCoordinatesThatAreNotNumbersAreRefused() {
  const struct {
    const char* x;
    const char* y;
  } rows[] = {{"1", ""}, {"x", "2"}, {"1", "inf"}, {"3e9", "1"}, {"", ""}};
  // A fresh dialog for each row keeps the cells of the row before from lingering. The rows hold a
  // blank y, a letter, infinity, the large 3e9 and a row left wholly blank, and each one must give
  // no settings and a message.
  for (const auto& [x, y] : rows) {
    LayoutDialog dialog(nullptr);
    dialog.Pages().setCurrentIndex(1);
    SetCell(dialog.Points(), 0, 0, QString::fromUtf8(x));
    SetCell(dialog.Points(), 0, 1, QString::fromUtf8(y));
    QString error;
    QVERIFY2(!dialog.Settings(error), x);
    QVERIFY(!error.isEmpty());
  }
}

}  // namespace chaosplane

// QTEST_MAIN supplies main with a QApplication; the moc include is needed because the Q_OBJECT
// class is defined in this .cpp.
QTEST_MAIN(chaosplane::ExperimentDialogsTest)
#include "experiment_dialogs_test.moc"
