// SPDX-License-Identifier: MIT
// The Experiment menu driven offscreen: the vertex choice and the layouts
// reach the session as recipe actions, and a Run the rule leaves no choice
// is refused with nothing changed.
#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QtTest>
#include <memory>

#include "counting_tone.h"
#include "session/layouts.h"
#include "session/recipe.h"
#include "session/replay.h"
#include "ui/main_window.h"
#include "ui/paint_box.h"
#include "ui/track_bar.h"
#include "window_test_support.h"

namespace chaosplane {

// Each slot starts from a freshly shown MainWindow whose form reads its dialog answers from
// dialogs_. A test fills dialogs_.layout or dialogs_.choice first, then triggers the Experiment
// action that takes that answer.
class WindowExperimentsTest final : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void TheChoiceDialogSetsTheRuleAndWeights();
  void ARunWithEveryVertexForbiddenIsRefused();
  void ANamedLayoutPlacesExactVerticesAndItsMultiplier();
  void PlacedVerticesAreUndoneOneByOne();
  void ALayoutStopsAtAHundredVertices();
  void CancellingTheDialogsChangesNothing();

 private:
  PlotForm& Form() { return window_->Form(); }
  void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

  std::unique_ptr<CountingTone> tone_;
  ScriptedDialogs dialogs_;
  std::unique_ptr<MainWindow> window_;
};

// The dialogs are reset before SetDialogs, so no scripted answer or recorded error carries over
// from the previous slot. The wait for exposure comes before any click lands on the plot.
void WindowExperimentsTest::init() {
  tone_ = std::make_unique<CountingTone>();
  dialogs_ = ScriptedDialogs();
  window_ = std::make_unique<MainWindow>(*tone_);
  Form().SetDialogs(dialogs_);
  window_->show();
  QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

// Resets in the reverse order of init, so the window is destroyed before the tone it was
// constructed with.
void WindowExperimentsTest::cleanup() {
  window_.reset();
  tone_.reset();
}

// A square from PolygonVertices({4}) is placed first, so the weight list {1, 2, 1, 3} has one
// entry per vertex and Weights[3] reads back as 3.
void WindowExperimentsTest::TheChoiceDialogSetsTheRuleAndWeights() {
  dialogs_.layout = LayoutSettings{session::PolygonVertices({4}), std::nullopt};
  Form().Actions().ActionPlaceVertices->trigger();
  dialogs_.choice = ChoiceSettings{{0}, false, {1, 2, 1, 3}};
  Form().Actions().ActionChoiceRule->trigger();
  const PlaneState& state = Form().State();
  QCOMPARE(state.Rule.OffsetCount, 1);
  QCOMPARE(state.Rule.Offsets[0], 0);
  QCOMPARE(state.Weights[3], 3);
  // One Run is expected to add exactly 100000 iterations to a fresh plane.
  Click(Controls(Form()).ButtonRun);
  QCOMPARE(state.Iterations, 100000);
  // The history replays to the same plane: the rule is in the recipe.
  const auto replayed = session::Replay(Form().Session().History());
  QVERIFY(replayed);
  // Hits are compared cell by cell. They can only agree if the choice rule and the weights were
  // recorded as actions before the Run.
  QVERIFY(replayed->State().Hits == state.Hits);
  QVERIFY(window_->statusBar()->currentMessage().contains(QStringLiteral("vertex choice")));
}

void WindowExperimentsTest::ARunWithEveryVertexForbiddenIsRefused() {
  QTest::mouseClick(Controls(Form()).plot, Qt::LeftButton, {}, QPoint(100, 100));
  QTest::mouseClick(Controls(Form()).plot, Qt::LeftButton, {}, QPoint(200, 200));
  dialogs_.choice = ChoiceSettings{{1, -1}, false, {}};  // two vertices: both offsets are 1
  Form().Actions().ActionChoiceRule->trigger();
  // Offsets 0 and 1 with two vertices cover every vertex, so the following Run has no vertex left
  // to choose.
  dialogs_.choice = ChoiceSettings{{0, 1}, false, {}};
  Form().Actions().ActionChoiceRule->trigger();
  // The history length is taken after both choice actions, so the comparison below shows that the
  // refused Run added no action.
  const std::size_t actions = Form().Session().History().actions.size();
  Click(Controls(Form()).ButtonRun);
  QCOMPARE(dialogs_.errors.size(), 1);
  QVERIFY(dialogs_.errors.front().contains(QStringLiteral("forbids every one of the 2 vertices")));
  QCOMPARE(Form().State().Iterations, 0);
  QCOMPARE(Form().Session().History().actions.size(), actions);
  // The counting tone recorded no calls, and the iterations stayed 0: the refused Run did nothing
  // beyond showing its one error.
  QVERIFY(tone_->Calls().empty());
}

// The pentaflake layout gives double coordinates and a multiplier. Both are fed through the layout
// dialog answer.
void WindowExperimentsTest::ANamedLayoutPlacesExactVerticesAndItsMultiplier() {
  const session::NamedLayout pentaflake = *session::FindLayout("pentaflake");
  dialogs_.layout =
      LayoutSettings{session::PolygonVertices(pentaflake.polygon), pentaflake.multiplier};
  Form().Actions().ActionPlaceVertices->trigger();
  const PlaneState& state = Form().State();
  QCOMPARE(state.VertexCount, 5);
  QCOMPARE(state.ExactX[1], dialogs_.layout->vertices[1].x);
  // ExactX must equal the dialog's coordinate, while VertexX cast to double differs from it. This
  // shows the exact value was stored beside the rounded one.
  QVERIFY(state.ExactX[1] != static_cast<double>(state.VertexX[1]));  // not rounded
  QCOMPARE(state.TravelFrom, pentaflake.multiplier);
  QCOMPARE(state.TravelTo, pentaflake.multiplier);
  // The multiplier sets both travel ends. The sliders show travel in hundredths, so the value
  // appears as 62 on the slider and as the text 0.62.
  QCOMPARE(Controls(Form()).TrackBarFrom->value(), 62);
  QCOMPARE(Controls(Form()).TrackBarTo->value(), 62);
  QCOMPARE(Controls(Form()).EditFrom->text(), QStringLiteral("0.62"));
  const auto& actions = Form().Session().History().actions;
  // The first recorded action is a PlaceExactVertex, so a replay reproduces the unrounded
  // positions.
  QVERIFY(std::holds_alternative<session::PlaceExactVertex>(actions.front()));
  QVERIFY(window_->statusBar()->currentMessage().contains(QStringLiteral("Placed 5 vertices")));
}

void WindowExperimentsTest::PlacedVerticesAreUndoneOneByOne() {
  // Two exact vertices from one dialog answer must be taken back by two separate Undo actions. The
  // first Undo leaves the vertex at 10.5.
  dialogs_.layout = LayoutSettings{{{10.5, 20.5}, {30.25, 40.75}}, std::nullopt};
  Form().Actions().ActionPlaceVertices->trigger();
  QCOMPARE(Form().State().VertexCount, 2);
  Form().Actions().ActionUndo->trigger();
  QCOMPARE(Form().State().VertexCount, 1);
  QCOMPARE(Form().State().ExactX[0], 10.5);
  Form().Actions().ActionUndo->trigger();
  QCOMPARE(Form().State().VertexCount, 0);
}

void WindowExperimentsTest::ALayoutStopsAtAHundredVertices() {
  // 98 clicked vertices plus a triangle of 3 would make 101. The layout must stop at 100 and say
  // so in the status bar.
  for (int i = 0; i < 98; ++i) {
    QTest::mouseClick(Controls(Form()).plot, Qt::LeftButton, {}, QPoint(5 + i, 5));
  }
  dialogs_.layout = LayoutSettings{session::PolygonVertices({3}), std::nullopt};
  Form().Actions().ActionPlaceVertices->trigger();
  QCOMPARE(Form().State().VertexCount, 100);
  QVERIFY(window_->statusBar()->currentMessage().contains(
      QStringLiteral("100 vertices: no more can be placed")));
}

void WindowExperimentsTest::CancellingTheDialogsChangesNothing() {
  // dialogs_ is still as init made it, so both actions get no answer. Neither may record an action
  // or mark the work unsaved.
  Form().Actions().ActionChoiceRule->trigger();
  Form().Actions().ActionPlaceVertices->trigger();
  QVERIFY(Form().Session().History().actions.empty());
  QVERIFY(!Form().HasUnsavedWork());
}

}  // namespace chaosplane

QTEST_MAIN(chaosplane::WindowExperimentsTest)
#include "window_experiments_test.moc"
