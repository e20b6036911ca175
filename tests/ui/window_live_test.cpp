// SPDX-License-Identifier: MIT
// Live and the vertex overlay: every change walks afresh on a worker, the
// newest change wins, and the picture shown is the renderer's replay of the
// window's own recipe pixel for pixel; the overlay never enters the picture.
#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QtTest>
#include <algorithm>
#include <functional>
#include <memory>

#include "core/iteration_sweep.h"
#include "counting_tone.h"
#include "files/png_reader.h"
#include "session/recipe.h"
#include "ui/live_walk.h"
#include "ui/main_window.h"
#include "ui/paint_box.h"
#include "ui/plot_view_control.h"
#include "ui/track_bar.h"
#include "ui/watch_walk.h"
#include "window_test_support.h"

namespace chaosplane {
namespace {

// Reads the whole file and hands the bytes to files::ReadPng, passing its result through
// unchanged. Only an open failure is reported here, with an error naming the path and no picture.
files::PngReadResult ReadPicture(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return {std::nullopt, "cannot open " + path.toStdString()};
  }
  const QByteArray bytes = file.readAll();
  return files::ReadPng(std::string_view(bytes.data(), static_cast<std::size_t>(bytes.size())));
}

// A mouse event on the plot at an exact point, as the pointer gives one.
void SendMouse(PlotForm& form, QEvent::Type type, QPointF point, Qt::MouseButton button,
               Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  // Sending straight to the plot with sendEvent handles the event at once and keeps fractional
  // coordinates. QTest's mouse helpers take integer points.
  QWidget& plot = *Controls(form).plot;
  // The global position is derived from the same point, so local and global positions agree.
  QMouseEvent event(type, point, plot.mapToGlobal(point), button, buttons, modifiers);
  QCoreApplication::sendEvent(&plot, &event);
}

// The signed count from count_if is never negative, so the cast to size_t loses nothing.
std::size_t Count(const session::Recipe& recipe,
                  const std::function<bool(const session::Action&)>& is) {
  return static_cast<std::size_t>(std::count_if(recipe.actions.begin(), recipe.actions.end(), is));
}

// Actions are std::variant alternatives, so holds_alternative tells their kind.
bool IsReset(const session::Action& action) {
  return std::holds_alternative<session::Reset>(action);
}
bool IsRun(const session::Action& action) { return std::holds_alternative<session::Run>(action); }

}  // namespace

// Each test starts from cleared settings, a fresh temporary folder, a fresh tone and scripted
// dialogs, and a form shown on screen.
class WindowLiveTest final : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void LiveChangeEqualsTheRenderersReplay_data();
  void LiveChangeEqualsTheRenderersReplay();
  void NewestChangeWins();
  void BudgetFollowsTheSweep();
  void DragMovesTheVertexToTheExactPoint();
  void DeleteRemovesTheVertexUnderThePointer();
  void OverlayIsNeverPartOfThePicture();
  void LiveAndOverlayAreRemembered();
  void ViewChangesKeepThePlotInside();
  void ViewChangeEqualsTheRenderersView_data();
  void ViewChangeEqualsTheRenderersView();
  void ZoomStopsAtTheSmallestView();
  void WatchedStepsAreTheNextRunsSteps();
  void WatchingChangesNothing();

 private:
  void PlaceTriangle();
  void Settle();
  // Saves the picture and has the renderer replay its recipe into another.
  void CheckReplayEqualsPicture(const QStringList& options = {});

  std::unique_ptr<QTemporaryDir> folder_;
  std::unique_ptr<CountingTone> tone_;
  ScriptedDialogs dialogs_;
  std::unique_ptr<PlotForm> form_;
  int checks_ = 0;
};

void WindowLiveTest::initTestCase() {
  // Runs once before all tests. Test mode keeps standard locations apart from the user's, and the
  // names give QSettings() its scope.
  QStandardPaths::setTestModeEnabled(true);
  QCoreApplication::setOrganizationName(QStringLiteral("chaosplane-tests"));
  QCoreApplication::setApplicationName(QStringLiteral("window-live-test"));
}

void WindowLiveTest::init() {
  // Cleared before and after each test so that the Live and overlay choices remembered by
  // LiveAndOverlayAreRemembered leak into no other test.
  QSettings().clear();
  folder_ = std::make_unique<QTemporaryDir>();
  QVERIFY(folder_->isValid());
  tone_ = std::make_unique<CountingTone>();
  // The form is handed dialogs_ after this. WatchingChangesNothing edits dialogs_.choice later and
  // expects the form to see the change.
  dialogs_ = ScriptedDialogs();
  form_ = std::make_unique<PlotForm>(*tone_);
  form_->SetDialogs(dialogs_);
  form_->show();
  QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
}

void WindowLiveTest::cleanup() {
  // The form goes first, since it refers to the tone. The folder, holding the saved PNGs, goes
  // last.
  form_.reset();
  tone_.reset();
  folder_.reset();
  QSettings().clear();
}

// Three left clicks place vertices 0, 1 and 2 at (250,20), (20,480) and (480,480). Later tests
// rely on those indices and positions.
void WindowLiveTest::PlaceTriangle() {
  form_->PlotMouseDown(Qt::LeftButton, {}, 250, 20);
  form_->PlotMouseDown(Qt::LeftButton, {}, 20, 480);
  form_->PlotMouseDown(Qt::LeftButton, {}, 480, 480);
}

// QTRY polls while processing events, so queued walk results arrive. It fails if the live walker
// is still busy after 30 s.
void WindowLiveTest::Settle() { QTRY_VERIFY_WITH_TIMEOUT(!form_->LiveWalker().Busy(), 30000); }

void WindowLiveTest::CheckReplayEqualsPicture(const QStringList& options) {
  // The counter gives each call in a test its own pair of file names, so a second check does not
  // read the first one's files.
  ++checks_;
  const QString saved = folder_->filePath(QStringLiteral("live%1.png").arg(checks_));
  const QString rendered = folder_->filePath(QStringLiteral("rendered%1.png").arg(checks_));
  QVERIFY(form_->SaveFile(saved));
  QProcess renderer;
  // The renderer replays the recipe stored in the saved PNG into another file. Extra options such
  // as --view are appended.
  renderer.start(QStringLiteral(CHAOSPLANE_RENDER_PROGRAM),
                 QStringList{"--replay", saved, "--output", rendered} + options);
  QVERIFY(renderer.waitForFinished(60000));
  QCOMPARE(renderer.exitCode(), 0);
  const files::PngReadResult window = ReadPicture(saved);
  const files::PngReadResult replay = ReadPicture(rendered);
  QVERIFY2(window.picture.has_value(), window.error.c_str());
  QVERIFY2(replay.picture.has_value(), replay.error.c_str());
  // The pixels must be identical, not merely close.
  QVERIFY(window.picture->rgb == replay.picture->rgb);
  // Also checks that the plot on screen shows the form's current image.
  QVERIFY(ShowsSurface(PlotPicture(*form_), form_->PlotImage()));
}

// Each kind of change, made in Live after a triangle walked in Live.
void WindowLiveTest::LiveChangeEqualsTheRenderersReplay_data() {
  QTest::addColumn<int>("change");
  // The number selects a branch of the switch below. The last row falls to the default branch, a
  // click and then an undo.
  QTest::newRow("a vertex clicked") << 0;
  QTest::newRow("the sweep's end moved") << 1;
  QTest::newRow("another scheme") << 2;
  QTest::newRow("the colour multiplier") << 3;
  QTest::newRow("a vertex undone") << 4;
}

void WindowLiveTest::LiveChangeEqualsTheRenderersReplay() {
  QFETCH(int, change);
  // Live is turned on before the triangle, so the vertex clicks themselves walk.
  form_->SetLive(true);
  PlaceTriangle();
  Settle();
  const std::size_t before = form_->Session().History().actions.size();
  const PlotFormControls& controls = Controls(*form_);
  switch (change) {
    case 0:
      form_->PlotMouseDown(Qt::LeftButton, {}, 300, 300);
      break;
    case 1:
      controls.TrackBarTo->setValue(60);
      break;
    case 2:
      controls.RadioGroupColorItems->button(4)->click();
      break;
    case 3:
      controls.TrackBarColorMultiplier->setValue(7);
      break;
    default:
      form_->PlotMouseDown(Qt::LeftButton, {}, 300, 300);
      form_->Actions().ActionUndo->trigger();
      break;
  }
  Settle();
  const session::Recipe& recipe = form_->Session().History();
  QVERIFY(recipe.actions.size() > before);
  // Settling between the triangle and the change leaves exactly two Resets in the history.
  // NewestChangeWins, with no settle in between, expects one.
  QCOMPARE(Count(recipe, IsReset), std::size_t{2});
  const PlaneState& state = form_->State();
  // LiveActions gives the actions a live walk records for these vertices and Run count. Reverse
  // iterators compare it against the end of the history only.
  const std::vector<session::Action> tail =
      LiveActions(VerticesOf(state), LiveRuns(state, DefaultLiveQuality));
  QVERIFY(std::equal(tail.rbegin(), tail.rend(), recipe.actions.rbegin()));
  QVERIFY(form_->Session().CountsShown());
  CheckReplayEqualsPicture();
}

// Changes that arrive while a walk runs cancel it: only the newest is walked.
void WindowLiveTest::NewestChangeWins() {
  form_->SetLive(true);
  PlaceTriangle();
  for (int to = 51; to <= 55; ++to) {
    // Five changes arrive without a settle, each while an earlier walk may still run.
    Controls(*form_).TrackBarTo->setValue(to);
  }
  Settle();
  const session::Recipe& recipe = form_->Session().History();
  QCOMPARE(Count(recipe, IsReset), std::size_t{1});
  QCOMPARE(Count(recipe, IsRun), std::size_t{1});  // a sweep of several passes walks one Run
  // The last slider value, 55, shows as a TravelTo of 0.55.
  QCOMPARE(form_->State().TravelTo, 0.55);
  QCOMPARE(form_->State().VertexCount, 3);
  CheckReplayEqualsPicture();
}

// A sweep of one pass walks the Runs of Q steps a pixel: 20 * 500 * 500 /
// 100,000 = 50 at the default quality, 3 at quality 1.
void WindowLiveTest::BudgetFollowsTheSweep() {
  PlaneState state;
  QCOMPARE(LiveRuns(state, DefaultLiveQuality), 50);
  // Lowering quality to 1 drops the budget from 50 Runs to 3.
  QCOMPARE(LiveRuns(state, 1.0), 3);
  state.TravelTo = 0.6;
  // Moving the sweep's end shrinks the budget: 0.6 gives one Run and 0.4 none.
  QCOMPARE(LiveRuns(state, DefaultLiveQuality), 1);
  state.TravelTo = 0.4;
  QCOMPARE(LiveRuns(state, DefaultLiveQuality), 0);

  form_->SetLive(true);
  form_->SetLiveQuality(1.0);
  PlaceTriangle();
  Settle();
  const session::Recipe& recipe = form_->Session().History();
  // For tail == expected to hold, LiveActions for three vertices and three Runs must give exactly
  // these seven final actions.
  const std::vector<session::Action> tail(recipe.actions.end() - 7, recipe.actions.end());
  const std::vector<session::Action> expected = LiveActions({{250, 20}, {20, 480}, {480, 480}}, 3);
  QVERIFY(tail == expected);
  // Three Runs of one pass each.
  QCOMPARE(form_->State().Iterations, 3 * StepsPerPass);
}

void WindowLiveTest::DragMovesTheVertexToTheExactPoint() {
  form_->SetLive(true);
  PlaceTriangle();
  Settle();
  // The press lands 1.5 pixels from vertex 1 at (20,480), close enough to grab it.
  SendMouse(*form_, QEvent::MouseButtonPress, {21.5, 478.5}, Qt::LeftButton, Qt::LeftButton);
  QCOMPARE(form_->State().VertexCount, 3);  // the press took the ring, placing nothing
  for (int move = 1; move <= 10; ++move) {
    // Move 10 reaches (20 + 102.5, 480 - 207.5) = (122.5, 272.5), the release point.
    SendMouse(*form_, QEvent::MouseMove, {20.0 + 10.25 * move, 480.0 - 20.75 * move}, Qt::NoButton,
              Qt::LeftButton);
  }
  SendMouse(*form_, QEvent::MouseButtonRelease, {122.5, 272.5}, Qt::LeftButton, Qt::NoButton);
  Settle();
  QCOMPARE(form_->State().VertexCount, 3);
  // The vertex takes the fractional release point exactly, not a rounded pixel. Vertex 0 stays at
  // x 250.
  QCOMPARE(form_->State().ExactX[1], 122.5);
  QCOMPARE(form_->State().ExactY[1], 272.5);
  QCOMPARE(form_->State().ExactX[0], 250.0);
  // Moves after the release move nothing.
  SendMouse(*form_, QEvent::MouseMove, {300.0, 300.0}, Qt::NoButton, Qt::NoButton);
  QVERIFY(!form_->LiveWalker().Busy());
  // A point half a pixel off the moved vertex still finds vertex 1.
  QCOMPARE(form_->VertexAt({122.0, 273.0}), std::optional<std::int32_t>(1));
  CheckReplayEqualsPicture();
}

void WindowLiveTest::DeleteRemovesTheVertexUnderThePointer() {
  PlaceTriangle();
  Controls(*form_).ButtonRun->click();
  // The pointer rests near vertex 1 at (20,480), so the delete acts on it.
  SendMouse(*form_, QEvent::MouseMove, {24.0, 477.0}, Qt::NoButton, Qt::NoButton);
  form_->Actions().ActionDeleteVertex->trigger();
  QCOMPARE(form_->State().VertexCount, 2);
  // After deletion the former vertex 2, at x 480, becomes index 1.
  QCOMPARE(form_->State().ExactX[1], 480.0);
  QVERIFY(!form_->Session().CountsShown());  // outside Live the plane starts again
  CheckReplayEqualsPicture();
  // Away from every ring nothing goes.
  SendMouse(*form_, QEvent::MouseMove, {100.0, 100.0}, Qt::NoButton, Qt::NoButton);
  form_->Actions().ActionDeleteVertex->trigger();
  QCOMPARE(form_->State().VertexCount, 2);

  form_->SetLive(true);
  // In Live, the pointer near vertex 0 at (250,20) deletes it, leaving only the vertex at x 480.
  SendMouse(*form_, QEvent::MouseMove, {250.0, 22.0}, Qt::NoButton, Qt::NoButton);
  form_->Actions().ActionDeleteVertex->trigger();
  Settle();
  QCOMPARE(form_->State().VertexCount, 1);
  QCOMPARE(form_->State().ExactX[0], 480.0);
  CheckReplayEqualsPicture();
}

// The rings show on screen, never in the picture that is saved or copied, and
// the status bar counts the vertices.
void WindowLiveTest::OverlayIsNeverPartOfThePicture() {
  // The test's own form is dropped. The main window builds its own form on the same tone.
  form_.reset();
  MainWindow window(*tone_);
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  PlotForm& form = window.Form();
  form.PlotMouseDown(Qt::LeftButton, {}, 250, 20);
  form.PlotMouseDown(Qt::LeftButton, {}, 20, 480);
  Controls(form).ButtonRun->click();
  QVERIFY(window.VerticesReadout().isHidden());
  // The free PlotPicture grabs what the plot draws on screen; the form's own PlotPicture is the
  // picture Save and Copy take.
  const QImage plain = PlotPicture(form);
  form.SetShowVertices(true);
  QVERIFY(!window.VerticesReadout().isHidden());
  QCOMPARE(window.VerticesReadout().text(), QStringLiteral("2 vertices"));
  const QImage ringed = PlotPicture(form);
  QVERIFY(plain != ringed);
  QVERIFY(ShowsSurface(plain, form.PlotImage()));
  QVERIFY(form.PlotPicture() == plain);  // what Save and Copy take
  // The ring passes 5 pixels from the vertex; the vertex itself is not covered.
  QVERIFY(ringed.pixel(250 + 5, 20) != plain.pixel(250 + 5, 20));
  QCOMPARE(ringed.pixel(250, 20), plain.pixel(250, 20));
  form.PlotMouseDown(Qt::LeftButton, {}, 480, 480);
  QCOMPARE(window.VerticesReadout().text(), QStringLiteral("3 vertices"));
  form.SetShowVertices(false);
  QVERIFY(window.VerticesReadout().isHidden());
  QCOMPARE(PlotPicture(form), form.PlotPicture());
}

void WindowLiveTest::LiveAndOverlayAreRemembered() {
  form_.reset();
  {
    MainWindow window(*tone_);
    QVERIFY(!window.Form().Live());
    QVERIFY(!window.Form().ShowsVertices());
    window.Form().Actions().ActionLive->trigger();
    window.Form().Actions().ActionShowVertices->trigger();
  }
  MainWindow again(*tone_);
  QVERIFY(again.Form().Live());
  QVERIFY(again.Form().ShowsVertices());
}

// The point under the pointer stays as far as the plot's edges allow, and
// every view stays inside the plot.
void WindowLiveTest::ViewChangesKeepThePlotInside() {
  const PlotView whole;
  // With a whole side of 500, zooming by 1.25 gives side 400. The view starts at (20,80), which
  // keeps the pointed pixel at units (100,400).
  const PlotView zoomed = ZoomedView(whole, {100.0, 400.0}, 1.25);
  QCOMPARE(zoomed.Side, 400.0);
  QCOMPARE(UnitsAt(zoomed, {100.0, 400.0}), QPointF(100.0, 400.0));
  // Zooming out of the whole plane stays whole, and so does zooming past it.
  QCOMPARE(ZoomedView(whole, {100.0, 400.0}, 0.8), whole);
  QCOMPARE(ZoomedView(zoomed, {0.0, 0.0}, 0.5), whole);
  const PlotView deep = ZoomedView(PlotView{10.0, 20.0, 0.000001}, {250.0, 250.0}, 1.25);
  // Zooming below the smallest side stops at MinViewSide.
  QCOMPARE(deep.Side, session::MinViewSide);
  // A drag of (10,50) pixels is (8,40) units at 0.8 units per pixel. The view moves against it,
  // from (20,80) to (12,40).
  QCOMPARE(PannedView(zoomed, {10.0, 50.0}), (PlotView{12.0, 40.0, 400.0}));
  // A huge drag clamps to the edges: X at 500 - 400 = 100, Y at 0.
  QCOMPARE(PannedView(zoomed, {-1000.0, 1000.0}), (PlotView{100.0, 0.0, 400.0}));
  // Pixels (200,150) to (100,200) are units x 100 to 180 and y 200 to 240. The larger extent, 80,
  // becomes the side, from the lower corner.
  QCOMPARE(SquareView(zoomed, {200.0, 150.0}, {100.0, 200.0}),
           std::optional<PlotView>(PlotView{100.0, 200.0, 80.0}));
  // Corners at the same point give no view.
  QCOMPARE(SquareView(zoomed, {200.0, 150.0}, {200.0, 150.0}), std::optional<PlotView>());
  QCOMPARE(PixelOf(zoomed, UnitsAt(zoomed, {123.5, 77.25})), QPointF(123.5, 77.25));
}

// The wheel, a pan with Shift, a square with Ctrl and Whole Plane, outside
// Live and in it: the picture is the renderer's replay of the recipe with
// the view, given as --view as well.
void WindowLiveTest::ViewChangeEqualsTheRenderersView_data() {
  QTest::addColumn<int>("gesture");
  QTest::addColumn<bool>("live");
  // Each gesture is run both outside Live and in it, giving eight rows.
  for (const bool live : {false, true}) {
    const char* in = live ? ", in Live" : "";
    QTest::addRow("wheel%s", in) << 0 << live;
    QTest::addRow("pan%s", in) << 1 << live;
    QTest::addRow("square%s", in) << 2 << live;
    QTest::addRow("whole plane%s", in) << 3 << live;
  }
}

void WindowLiveTest::ViewChangeEqualsTheRenderersView() {
  QFETCH(int, gesture);
  QFETCH(bool, live);
  PlaceTriangle();
  Controls(*form_).TrackBarTo->setValue(52);
  // A Run is made before Live is switched, so a Run's picture exists outside Live too.
  Controls(*form_).ButtonRun->click();
  form_->SetLive(live);
  QWidget& plot = *Controls(*form_).plot;
  const auto wheel = [&](QPointF point, int angle) {
    QWheelEvent event(point, plot.mapToGlobal(point), {}, {0, angle}, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&plot, &event);
  };
  // Two notches zoom twice by 1.25, the factor the expected view uses.
  wheel({100.0, 400.0}, 2 * kNotchAngle);
  std::optional<PlotView> expected = ZoomedView(PlotView{}, {100.0, 400.0}, 1.25 * 1.25);
  if (gesture == 1) {
    SendMouse(*form_, QEvent::MouseButtonPress, {200.0, 200.0}, Qt::LeftButton, Qt::LeftButton,
              Qt::ShiftModifier);
    SendMouse(*form_, QEvent::MouseMove, {250.0, 260.0}, Qt::NoButton, Qt::LeftButton);
    SendMouse(*form_, QEvent::MouseButtonRelease, {250.0, 260.0}, Qt::LeftButton, Qt::NoButton);
    // The drag from (200,200) to (250,260) pans by (50,60) pixels.
    expected = PannedView(*expected, {50.0, 60.0});
  } else if (gesture == 2) {
    SendMouse(*form_, QEvent::MouseButtonPress, {100.0, 100.0}, Qt::LeftButton, Qt::LeftButton,
              Qt::ControlModifier);
    SendMouse(*form_, QEvent::MouseMove, {150.0, 180.0}, Qt::NoButton, Qt::LeftButton);
    SendMouse(*form_, QEvent::MouseButtonRelease, {190.0, 180.0}, Qt::LeftButton, Qt::NoButton);
    // The release point, not the last move, sets the square's far corner.
    expected = SquareView(*expected, {100.0, 100.0}, {190.0, 180.0});
  } else if (gesture == 3) {
    // Settling first lets the wheel's walk end. Ctrl+0, Whole Plane, then leaves no view at all.
    Settle();
    QTest::keyClick(form_.get(), Qt::Key_0, Qt::ControlModifier);
    expected.reset();
  }
  Settle();
  QCOMPARE(form_->View(), expected);
  QCOMPARE(form_->State().VertexCount, 3);  // no gesture placed a vertex
  QCOMPARE(form_->Session().History().view, expected);
  QCOMPARE(form_->Session().CountsShown(), true);
  if (expected) {
    const PlotView& view = *expected;
    // Seventeen significant digits let each double round-trip exactly, so the renderer draws the
    // very same view.
    CheckReplayEqualsPicture({"--view", QStringLiteral("%1,%2,%3")
                                            .arg(view.X, 0, 'g', 17)
                                            .arg(view.Y, 0, 'g', 17)
                                            .arg(view.Side, 0, 'g', 17)});
  } else {
    CheckReplayEqualsPicture();
  }
}

void WindowLiveTest::ZoomStopsAtTheSmallestView() {
  PlaceTriangle();
  const PlotView smallest{100.0, 100.0, session::MinViewSide};
  // Starts at the smallest side, so a further zoom in has nowhere to go.
  form_->ShowView(smallest);
  Settle();
  QSignalSpy notes(form_.get(), &PlotForm::StatusMessage);
  QWidget& plot = *Controls(*form_).plot;
  QWheelEvent event(QPointF(250.0, 250.0), plot.mapToGlobal(QPointF(250.0, 250.0)), {},
                    {0, kNotchAngle}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(&plot, &event);
  // The refused zoom starts no walk and keeps the view, reporting one status message instead.
  QVERIFY(!form_->LiveWalker().Busy());
  QCOMPARE(form_->View(), std::optional<PlotView>(smallest));
  QCOMPARE(notes.size(), 1);
}

// The steps shown are the walk's own: after a whole pass of them the walker
// stands where a Run's pass leaves it, from a fresh plane (whose first steps
// idle) and after a Run.
void WindowLiveTest::WatchedStepsAreTheNextRunsSteps() {
  PlaceTriangle();
  // A fourth vertex at (130,333) joins the triangle.
  form_->PlotMouseDown(Qt::LeftButton, {}, 130, 333);
  for (const bool afterRun : {false, true}) {
    if (afterRun) {
      Controls(*form_).ButtonRun->click();
    }
    // Copies of state and generator let the steps be read without touching the form.
    PlaneState state = form_->State();
    RandomGenerator generator = form_->Session().Generator();
    NextSteps steps(state, generator);
    QCOMPARE(steps.Refusal(), "");
    std::int32_t taken = 0;
    std::optional<WalkStep> last;
    while (const std::optional<WalkStep> step = steps.Next()) {
      last = step;
      ++taken;
    }
    // A fresh plane's first steps idle, so fewer steps than a pass are shown.
    QCOMPARE(taken, StepsPerPass - IdleSteps(state.Iterations));
    // A pass is run from the same copies. Its walker position and chosen vertex must equal the
    // last step shown.
    RunSweep(state, generator);
    QCOMPARE(last->landing.x(), state.WalkerX);
    QCOMPARE(last->landing.y(), state.WalkerY);
    QCOMPARE(last->vertex, state.ChosenVertex);
  }
}

// Watching walks copies: the work, its recipe and the next Run's picture are
// those of a window that did not watch.
void WindowLiveTest::WatchingChangesNothing() {
  ScriptedDialogs otherDialogs;
  PlotForm other(*tone_);
  other.SetDialogs(otherDialogs);
  // Both forms get the same vertices and one Run, so they start out equal.
  for (PlotForm* form : {form_.get(), &other}) {
    form->PlotMouseDown(Qt::LeftButton, {}, 250, 20);
    form->PlotMouseDown(Qt::LeftButton, {}, 20, 480);
    form->PlotMouseDown(Qt::LeftButton, {}, 480, 480);
    Controls(*form).ButtonRun->click();
  }
  const QImage before = form_->PlotPicture();
  QVERIFY(form_->WatchTheWalk(300, kMaxWatchedRate));
  QVERIFY(form_->Watch().Running());
  QTRY_VERIFY_WITH_TIMEOUT(!form_->Watch().Running(), 10000);
  QCOMPARE(form_->Watch().Shown().size(), std::size_t{300});
  // The steps shown must be those the form's unchanged state and generator still give: watching
  // advanced neither.
  NextSteps expected(form_->State(), form_->Session().Generator());
  for (const WalkStep& shown : form_->Watch().Shown()) {
    const std::optional<WalkStep> step = expected.Next();
    QCOMPARE(shown.landing, step->landing);
    QCOMPARE(shown.vertex, step->vertex);
  }
  QVERIFY(PlotPicture(*form_) != before);   // the steps show over the plot
  QVERIFY(form_->PlotPicture() == before);  // and never in the picture
  // The histories must match before and after a further Run on both forms, as must the pictures
  // and walker positions.
  QVERIFY(form_->Session().History() == other.Session().History());
  Controls(*form_).ButtonRun->click();
  Controls(other).ButtonRun->click();
  QVERIFY(form_->Session().History() == other.Session().History());
  QVERIFY(form_->PlotPicture() == other.PlotPicture());
  QVERIFY(form_->State().WalkerX == other.State().WalkerX);

  // A rule's steps are not followed: nothing is watched.
  dialogs_.choice = ChoiceSettings{{0}, false, {}};
  form_->Actions().ActionChoiceRule->trigger();
  QSignalSpy notes(form_.get(), &PlotForm::StatusMessage);
  // The refusal returns false and reports one status message.
  QVERIFY(!form_->WatchTheWalk(10, 10));
  QCOMPARE(notes.size(), 1);
}

}  // namespace chaosplane

QTEST_MAIN(chaosplane::WindowLiveTest)
#include "window_live_test.moc"
