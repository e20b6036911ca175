// SPDX-License-Identifier: MIT
// Undo of the view and of Live's changes, the right-drag pan, the probe in a
// view, the maps' window under zoom and pan, and the start-up open: every
// picture is held to the renderer's replay of the window's own recipe.
#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QtTest>
#include <memory>
#include <vector>

#include "core/iteration_sweep.h"
#include "counting_tone.h"
#include "files/png_reader.h"
#include "session/ifs_presets.h"
#include "session/map_placement.h"
#include "session/recipe.h"
#include "session/replay.h"
#include "ui/application.h"
#include "ui/live_walk.h"
#include "ui/main_window.h"
#include "ui/paint_box.h"
#include "ui/plot_view_control.h"
#include "ui/readout_format.h"
#include "ui/track_bar.h"
#include "window_test_support.h"

namespace chaosplane {
namespace {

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
  QWidget& plot = *Controls(form).plot;
  QMouseEvent event(type, point, plot.mapToGlobal(point), button, buttons, modifiers);
  QCoreApplication::sendEvent(&plot, &event);
}

void Wheel(PlotForm& form, QPointF point, int angle) {
  QWidget& plot = *Controls(form).plot;
  QWheelEvent event(point, plot.mapToGlobal(point), {}, {0, angle}, Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(&plot, &event);
}

}  // namespace

class WindowViewUndoTest final : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void UndoTakesBackTheView_data();
  void UndoTakesBackTheView();
  void UndoTakesBackLiveChanges_data();
  void UndoTakesBackLiveChanges();
  void RightDragPansAndRightClickPlaces_data();
  void RightDragPansAndRightClickPlaces();
  void ProbeReadsTheViewsCounts();
  void MapsWindowFollowsZoomAndPan_data();
  void MapsWindowFollowsZoomAndPan();
  void MapsWindowGeometry();
  void StartUpFileOpensOnceTheWindowShows();
  void ShortWalkRunsToItsEndLongOneIsCancelled_data();
  void ShortWalkRunsToItsEndLongOneIsCancelled();

 private:
  void PlaceTriangle();
  void Settle();
  // Saves the picture and has the renderer replay its recipe into another.
  void CheckReplayEqualsPicture();
  QPoint InWindow(QPointF point) const;
  void OpenFern(std::int32_t runs);

  std::unique_ptr<QTemporaryDir> folder_;
  std::unique_ptr<CountingTone> tone_;
  ScriptedDialogs dialogs_;
  std::unique_ptr<PlotForm> form_;
  int checks_ = 0;
};

void WindowViewUndoTest::initTestCase() {
  QStandardPaths::setTestModeEnabled(true);
  QCoreApplication::setOrganizationName(QStringLiteral("chaosplane-tests"));
  QCoreApplication::setApplicationName(QStringLiteral("window-view-undo-test"));
}

void WindowViewUndoTest::init() {
  QSettings().clear();
  folder_ = std::make_unique<QTemporaryDir>();
  QVERIFY(folder_->isValid());
  tone_ = std::make_unique<CountingTone>();
  dialogs_ = ScriptedDialogs();
  form_ = std::make_unique<PlotForm>(*tone_);
  form_->SetDialogs(dialogs_);
  form_->show();
  QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
}

void WindowViewUndoTest::cleanup() {
  form_.reset();
  tone_.reset();
  folder_.reset();
  QSettings().clear();
}

void WindowViewUndoTest::PlaceTriangle() {
  form_->PlotMouseDown(Qt::LeftButton, {}, 250, 20);
  form_->PlotMouseDown(Qt::LeftButton, {}, 20, 480);
  form_->PlotMouseDown(Qt::LeftButton, {}, 480, 480);
}

void WindowViewUndoTest::Settle() { QTRY_VERIFY_WITH_TIMEOUT(!form_->LiveWalker().Busy(), 30000); }

QPoint WindowViewUndoTest::InWindow(QPointF point) const {
  return Controls(*form_).plot->mapTo(form_.get(), point.toPoint());
}

void WindowViewUndoTest::CheckReplayEqualsPicture() {
  ++checks_;
  const QString saved = folder_->filePath(QStringLiteral("window%1.png").arg(checks_));
  const QString rendered = folder_->filePath(QStringLiteral("rendered%1.png").arg(checks_));
  QVERIFY(form_->SaveFile(saved));
  QProcess renderer;
  renderer.start(QStringLiteral(CHAOSPLANE_RENDER_PROGRAM),
                 QStringList{"--replay", saved, "--output", rendered});
  QVERIFY(renderer.waitForFinished(60000));
  QCOMPARE(renderer.exitCode(), 0);
  const files::PngReadResult window = ReadPicture(saved);
  const files::PngReadResult replay = ReadPicture(rendered);
  QVERIFY2(window.picture.has_value(), window.error.c_str());
  QVERIFY2(replay.picture.has_value(), replay.error.c_str());
  QVERIFY(window.picture->rgb == replay.picture->rgb);
  QVERIFY(ShowsSurface(PlotPicture(*form_), form_->PlotImage()));
}

// The fern's maps and that many Runs, opened from a recipe.
void WindowViewUndoTest::OpenFern(std::int32_t runs) {
  session::Recipe recipe;
  recipe.actions.emplace_back(session::MapsOf(session::FindIfsPreset("fern").value().maps));
  recipe.actions.insert(recipe.actions.end(), static_cast<std::size_t>(runs), session::Run{});
  const QString path = folder_->filePath(QStringLiteral("fern.json"));
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(QByteArray::fromStdString(session::SerializeRecipe(recipe)));
  file.close();
  QVERIFY(form_->OpenFile(path));
  if (form_->JobRunning()) {
    form_->FinishJob();
  }
}

// Each view change is one step: Undo brings back the view before it with its
// picture, Redo the one after, and each is the renderer's replay.
void WindowViewUndoTest::UndoTakesBackTheView_data() {
  QTest::addColumn<int>("gesture");
  QTest::addColumn<bool>("live");
  for (const bool live : {false, true}) {
    const char* in = live ? ", in Live" : "";
    QTest::addRow("wheel%s", in) << 0 << live;
    QTest::addRow("pan of many moves%s", in) << 1 << live;
    QTest::addRow("square%s", in) << 2 << live;
    QTest::addRow("whole plane%s", in) << 3 << live;
  }
}

void WindowViewUndoTest::UndoTakesBackTheView() {
  QFETCH(int, gesture);
  QFETCH(bool, live);
  PlaceTriangle();
  Controls(*form_).TrackBarTo->setValue(52);
  Controls(*form_).ButtonRun->click();
  form_->SetLive(live);
  Wheel(*form_, {100.0, 400.0}, kNotchAngle);
  Settle();
  const std::optional<PlotView> before = form_->View();
  QVERIFY(before.has_value());
  const QImage beforePicture = PlotPicture(*form_);
  const std::size_t changes = form_->Changes().Size();
  if (gesture == 0) {
    Wheel(*form_, {300.0, 100.0}, kNotchAngle);
  } else if (gesture == 1) {
    SendMouse(*form_, QEvent::MouseButtonPress, {200.0, 200.0}, Qt::LeftButton, Qt::LeftButton,
              Qt::ShiftModifier);
    for (int move = 1; move <= 8; ++move) {
      SendMouse(*form_, QEvent::MouseMove, {200.0 + 5.0 * move, 200.0 + 3.0 * move}, Qt::NoButton,
                Qt::LeftButton);
    }
    SendMouse(*form_, QEvent::MouseButtonRelease, {240.0, 224.0}, Qt::LeftButton, Qt::NoButton);
  } else if (gesture == 2) {
    SendMouse(*form_, QEvent::MouseButtonPress, {100.0, 100.0}, Qt::LeftButton, Qt::LeftButton,
              Qt::ControlModifier);
    SendMouse(*form_, QEvent::MouseButtonRelease, {190.0, 180.0}, Qt::LeftButton, Qt::NoButton);
  } else {
    form_->Actions().ActionWholePlane->trigger();
  }
  Settle();
  const std::optional<PlotView> after = form_->View();
  QVERIFY(after != before);
  QCOMPARE(form_->Changes().Size(), changes + 1);
  QCOMPARE(QString::fromUtf8(form_->Changes().UndoName().data(),
                             static_cast<qsizetype>(form_->Changes().UndoName().size())),
           QStringLiteral("View"));
  CheckReplayEqualsPicture();

  form_->Actions().ActionUndo->trigger();
  Settle();
  QCOMPARE(form_->View(), before);
  QCOMPARE(form_->Session().History().view, before);
  if (!live) {
    QCOMPARE(PlotPicture(*form_), beforePicture);  // the very picture, not a new walk
  }
  CheckReplayEqualsPicture();
  // The probe reads the view brought back.
  QTest::mouseMove(Controls(*form_).plot, QPoint(100, 400));
  QVERIFY(!Controls(*form_).EditProbe->text().isEmpty());

  form_->Actions().ActionRedo->trigger();
  Settle();
  QCOMPARE(form_->View(), after);
  CheckReplayEqualsPicture();
  QCOMPARE(form_->State().VertexCount, 3);
}

// In Live a drag, a delete, a click and a slider each are one step, and Undo
// brings back the vertices and the settings before them, walked again.
void WindowViewUndoTest::UndoTakesBackLiveChanges_data() {
  QTest::addColumn<int>("change");
  QTest::newRow("a drag of ten moves") << 0;
  QTest::newRow("a vertex deleted") << 1;
  QTest::newRow("a vertex clicked, walked") << 2;
  QTest::newRow("the sweep's end dragged") << 3;
  QTest::newRow("a drag in a view") << 4;
}

void WindowViewUndoTest::UndoTakesBackLiveChanges() {
  QFETCH(int, change);
  form_->SetLive(true);
  PlaceTriangle();
  Settle();
  if (change == 4) {
    form_->ShowView(PlotView{0.0, 250.0, 250.0});
    Settle();
  }
  const std::vector<LivePoint> vertices = VerticesOf(form_->State());
  const double to = form_->State().TravelTo;
  const std::optional<PlotView> view = form_->View();
  const std::size_t changes = form_->Changes().Size();
  const QPointF ring = PixelOf(form_->View().value_or(PlotView{}), {20.0, 480.0});
  switch (change) {
    case 0:
    case 4:
      SendMouse(*form_, QEvent::MouseButtonPress, ring, Qt::LeftButton, Qt::LeftButton);
      for (int move = 1; move <= 10; ++move) {
        SendMouse(*form_, QEvent::MouseMove, ring + QPointF(4.25 * move, -6.5 * move), Qt::NoButton,
                  Qt::LeftButton);
        QTest::qWait(1);
      }
      SendMouse(*form_, QEvent::MouseButtonRelease, ring + QPointF(42.5, -65.0), Qt::LeftButton,
                Qt::NoButton);
      break;
    case 1:
      SendMouse(*form_, QEvent::MouseMove, ring, Qt::NoButton, Qt::NoButton);
      form_->Actions().ActionDeleteVertex->trigger();
      break;
    case 2:
      form_->PlotMouseDown(Qt::LeftButton, {}, 300, 300);
      break;
    default:
      for (int value = 51; value <= 56; ++value) {
        Controls(*form_).TrackBarTo->setValue(value);
        QTest::qWait(1);
      }
      break;
  }
  Settle();
  QVERIFY(VerticesOf(form_->State()) != vertices || form_->State().TravelTo != to);
  QCOMPARE(form_->Changes().Size(), changes + 1);
  CheckReplayEqualsPicture();
  form_->Actions().ActionUndo->trigger();
  Settle();
  QVERIFY(VerticesOf(form_->State()) == vertices);
  QCOMPARE(form_->State().TravelTo, to);
  QCOMPARE(form_->View(), view);
  QVERIFY(form_->Session().CountsShown());
  CheckReplayEqualsPicture();
  form_->Actions().ActionRedo->trigger();
  Settle();
  QVERIFY(VerticesOf(form_->State()) != vertices || form_->State().TravelTo != to);
  CheckReplayEqualsPicture();
}

// Through the window, as the pointer gives them: a right press that moves a
// drag's distance pans the view and places nothing; one that stays places
// its vertex, as every button does; a Ctrl left-drag zooms to its square.
void WindowViewUndoTest::RightDragPansAndRightClickPlaces_data() {
  QTest::addColumn<bool>("live");
  QTest::newRow("outside Live") << false;
  QTest::newRow("in Live, its vertex walked before the drag") << true;
}

void WindowViewUndoTest::RightDragPansAndRightClickPlaces() {
  QFETCH(bool, live);
  PlaceTriangle();
  Controls(*form_).ButtonRun->click();
  form_->ShowView(PlotView{100.0, 100.0, 200.0});
  Settle();
  form_->SetLive(live);
  const session::Recipe before = form_->Session().History();
  const std::size_t changes = form_->Changes().Size();
  QWindow* window = form_->windowHandle();
  QTest::mousePress(window, Qt::RightButton, {}, InWindow({200.0, 200.0}));
  QCOMPARE(form_->State().VertexCount, 4);  // placed at the press, as by any button
  Settle();
  for (int move = 1; move <= 5; ++move) {
    QTest::mouseMove(window, InWindow({200.0 + 10.0 * move, 200.0 + 6.0 * move}));
  }
  QTest::mouseRelease(window, Qt::RightButton, {}, InWindow({250.0, 230.0}));
  Settle();
  QCOMPARE(form_->View(), PannedView(PlotView{100.0, 100.0, 200.0}, {50.0, 30.0}));
  QCOMPARE(form_->State().VertexCount, 3);  // the press's vertex is taken back
  if (!live) {
    QVERIFY(form_->Session().History().actions == before.actions);
  }
  QCOMPARE(form_->Changes().Size(), changes + 1);  // the pan, one step
  CheckReplayEqualsPicture();
  // A move after the release pans no more.
  QTest::mouseMove(window, InWindow({300.0, 300.0}));
  QVERIFY(!form_->LiveWalker().Busy());

  // A right click that does not move keeps its vertex.
  QTest::mousePress(window, Qt::RightButton, {}, InWindow({400.0, 50.0}));
  QTest::mouseMove(window, InWindow({401.0, 50.0}));
  QTest::mouseRelease(window, Qt::RightButton, {}, InWindow({401.0, 50.0}));
  Settle();
  QCOMPARE(form_->State().VertexCount, 4);
  form_->Actions().ActionUndo->trigger();
  Settle();
  QCOMPARE(form_->State().VertexCount, 3);

  const PlotView panned = *form_->View();
  QTest::mousePress(window, Qt::LeftButton, Qt::ControlModifier, InWindow({100.0, 100.0}));
  QTest::mouseMove(window, InWindow({200.0, 150.0}));
  QTest::mouseRelease(window, Qt::LeftButton, Qt::ControlModifier, InWindow({200.0, 150.0}));
  Settle();
  QCOMPARE(form_->View(), SquareView(panned, {100.0, 100.0}, {200.0, 150.0}));
  QCOMPARE(form_->State().VertexCount, 3);
  CheckReplayEqualsPicture();
}

// In a view the probe reads the view's own cell, which the renderer's replay
// of the recipe in that view counts; the plane's cell there is another.
void WindowViewUndoTest::ProbeReadsTheViewsCounts() {
  PlaceTriangle();
  Controls(*form_).ButtonRun->click();
  const PlotView view{0.0, 250.0, 250.0};
  form_->ShowView(view);
  Settle();
  session::SessionModel replayed;
  CountGrid grid(PlaneSize);
  grid.View = view;
  replayed.CountInto(&grid);
  QVERIFY(session::ReplayActions(replayed, form_->Session().History(), {}));
  QPoint fullest(0, 0);
  for (std::int32_t x = 0; x < PlaneSize; ++x) {
    for (std::int32_t y = 0; y < PlaneSize; ++y) {
      if (grid.At(x, y) > grid.At(fullest.x(), fullest.y())) {
        fullest = QPoint(x, y);
      }
    }
  }
  std::int32_t probed = 0;
  for (const QPoint pixel : {fullest, QPoint(40, 460), QPoint(250, 250), QPoint(499, 0)}) {
    QTest::mouseMove(Controls(*form_).plot, pixel);
    const std::int32_t count = grid.At(pixel.x(), pixel.y());
    QCOMPARE(Controls(*form_).EditProbe->text(), QString::fromStdString(FormatCount(count, {})));
    probed += count;
  }
  QVERIFY(probed > 0);
  // The whole plane's counts come back with the whole plane.
  form_->ShowView(std::nullopt);
  Settle();
  QTest::mouseMove(Controls(*form_).plot, QPoint(20, 459));
  QCOMPARE(Controls(*form_).EditProbe->text(),
           QString::fromStdString(FormatCount(form_->State().Hits[20][459], {})));
}

// With maps the gestures move the maps' window, recorded in the recipe: the
// Runs since the Reset walk again in it, and the picture is the replay.
void WindowViewUndoTest::MapsWindowFollowsZoomAndPan_data() {
  QTest::addColumn<int>("gesture");
  QTest::addColumn<bool>("live");
  for (const bool live : {false, true}) {
    const char* in = live ? ", in Live" : "";
    QTest::addRow("wheel%s", in) << 0 << live;
    QTest::addRow("pan%s", in) << 1 << live;
    QTest::addRow("square%s", in) << 2 << live;
    QTest::addRow("whole plane%s", in) << 3 << live;
  }
}

void WindowViewUndoTest::MapsWindowFollowsZoomAndPan() {
  QFETCH(int, gesture);
  QFETCH(bool, live);
  OpenFern(3);
  form_->SetLive(live);
  const MapWindow whole = form_->State().Affine.Window;
  Wheel(*form_, {250.0, 100.0}, 2 * kNotchAngle);
  Settle();
  MapWindow expected = ZoomedWindow(whole, {250.0, 100.0}, 1.25 * 1.25);
  QCOMPARE(form_->State().Affine.Window, expected);
  if (gesture == 1) {
    SendMouse(*form_, QEvent::MouseButtonPress, {200.0, 200.0}, Qt::LeftButton, Qt::LeftButton,
              Qt::ShiftModifier);
    SendMouse(*form_, QEvent::MouseMove, {230.0, 180.0}, Qt::NoButton, Qt::LeftButton);
    SendMouse(*form_, QEvent::MouseMove, {260.0, 160.0}, Qt::NoButton, Qt::LeftButton);
    SendMouse(*form_, QEvent::MouseButtonRelease, {260.0, 160.0}, Qt::LeftButton, Qt::NoButton);
    expected = PannedWindow(expected, {60.0, -40.0});
  } else if (gesture == 2) {
    SendMouse(*form_, QEvent::MouseButtonPress, {100.0, 100.0}, Qt::LeftButton, Qt::LeftButton,
              Qt::ControlModifier);
    SendMouse(*form_, QEvent::MouseButtonRelease, {300.0, 200.0}, Qt::LeftButton, Qt::NoButton);
    expected = WindowOfView(expected, PlotView{100.0, 100.0, 200.0});
  } else if (gesture == 3) {
    form_->Actions().ActionWholePlane->trigger();
    expected = whole;
  }
  Settle();
  QVERIFY(!form_->View().has_value());
  QCOMPARE(form_->State().Affine.Window, expected);
  const auto& actions = form_->Session().History().actions;
  QVERIFY(std::find(actions.begin(), actions.end(),
                    session::Action(session::SetMapWindow{expected})) != actions.end());
  QVERIFY(form_->Session().CountsShown());
  QVERIFY(form_->State().MaxHits > 1.0);
  CheckReplayEqualsPicture();
  form_->Actions().ActionUndo->trigger();
  Settle();
  QVERIFY(form_->State().Affine.Window != expected);
  CheckReplayEqualsPicture();
}

// The window of a view keeps the point under the pointer, with y upward.
void WindowViewUndoTest::MapsWindowGeometry() {
  const MapWindow window{-2.0, 0.0, 10.0};
  QCOMPARE(WindowOfView(window, PlotView{}), window);
  QCOMPARE(WindowOfView(window, PlotView{0.0, 0.0, 250.0}), (MapWindow{-2.0, 5.0, 5.0}));
  QCOMPARE(WindowOfView(window, PlotView{250.0, 250.0, 250.0}), (MapWindow{3.0, 0.0, 5.0}));
  // A pan to the right and down shows what lay to the left and above.
  QCOMPARE(PannedWindow(window, {50.0, 100.0}), (MapWindow{-3.0, 2.0, 10.0}));
  const MapWindow zoomed = ZoomedWindow(window, {100.0, 400.0}, 2.0);
  QCOMPARE(zoomed.Side, 5.0);
  // The plot point (100, 400) is the maps' point (0, 2) before and after.
  QCOMPARE(zoomed.X0 + 100.0 / 500.0 * zoomed.Side, 0.0);
  QCOMPARE(zoomed.Y0 + zoomed.Side - 400.0 / 500.0 * zoomed.Side, 2.0);
  QVERIFY(WindowWithinZoom(zoomed, window));
  QVERIFY(!WindowWithinZoom(MapWindow{0.0, 0.0, 1e-9}, window));
  QVERIFY(!WindowWithinZoom(MapWindow{0.0, 0.0, 1e12}, window));
}

// The file named on the command line opens once the window is on the screen,
// so that a box about it shows over the window.
void WindowViewUndoTest::StartUpFileOpensOnceTheWindowShows() {
  form_.reset();
  MainWindow window(*tone_);
  window.Form().SetDialogs(dialogs_);
  OpenOnceShown(window.Form(), folder_->filePath(QStringLiteral("missing.png")));
  QTest::qWait(50);
  QVERIFY(dialogs_.errors.isEmpty());
  window.show();
  QTRY_COMPARE(dialogs_.errors.size(), 1);
  QCOMPARE(dialogs_.errorsOverExposedWindow, std::vector<bool>{true});
}

// A newer walk does not cancel a short one under way, which is shown before
// the newer; a long one under way is cancelled and only the newer is shown.
void WindowViewUndoTest::ShortWalkRunsToItsEndLongOneIsCancelled_data() {
  QTest::addColumn<int>("runs");
  QTest::addColumn<int>("shown");
  QTest::newRow("Q = 20, 50 Runs") << 50 << 2;
  QTest::newRow("200 Runs") << 200 << 1;
}

void WindowViewUndoTest::ShortWalkRunsToItsEndLongOneIsCancelled() {
  QFETCH(int, runs);
  QFETCH(int, shown);
  QVERIFY(std::int64_t{50} * StepsPerPass <= LiveFinishingSteps);
  QVERIFY(std::int64_t{200} * StepsPerPass > LiveFinishingSteps);
  session::SessionModel work;
  work.PlaceVertex(250, 20);
  work.PlaceVertex(20, 480);
  work.PlaceVertex(480, 480);
  LiveWalk walk;
  std::vector<std::int32_t> vertexCounts;
  connect(&walk, &LiveWalk::Finished, this,
          [&] { vertexCounts.push_back(walk.TakeResult()->model.State().VertexCount); });
  walk.Start(work.Fork(), LiveActions(VerticesOf(work.State()), runs), {}, BaseOf(work));
  const std::vector<LivePoint> two{{250.0, 20.0}, {20.0, 480.0}};
  walk.Start(work.Fork(), LiveActions(two, runs), {}, BaseOf(work));
  QTRY_VERIFY_WITH_TIMEOUT(!walk.Busy(), 30000);
  QCoreApplication::processEvents();
  const std::vector<std::int32_t> expected =
      shown == 2 ? std::vector<std::int32_t>{3, 2} : std::vector<std::int32_t>{2};
  QCOMPARE(vertexCounts, expected);
}

}  // namespace chaosplane

QTEST_MAIN(chaosplane::WindowViewUndoTest)
#include "window_view_undo_test.moc"
