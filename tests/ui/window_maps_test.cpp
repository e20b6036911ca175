// SPDX-License-Identifier: MIT
// Place -> Maps… and the presets, driven offscreen: the maps placed from a
// preset, a typed table or an .ifs entry give the renderer's replay of the
// window's recipe pixel for pixel; a bad file or table is refused with
// nothing changed; a click asks before it replaces the maps; Undo takes the
// maps back; the pointer reads the maps' coordinates.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "counting_tone.h"
#include "session/ifs_presets.h"
#include "session/layouts.h"
#include "session/map_placement.h"
#include "session/recipe.h"
#include "ui/main_window.h"
#include "ui/maps_dialog.h"
#include "ui/paint_box.h"
#include "window_test_support.h"

namespace chaosplane {
namespace {

// Three entries: a 2-D one, a 3-D one and the Levy C curve, then a faulty one.
constexpr const char* kSeveralEntries = R"(; several entries
first {
  0.5 0 0 0.5 0 0 0.5
  0.5 0 0 0.5 0.5 0 0.5
}
cube (3D) {
  0.5 0 0 0 0.5 0 0 0 0.5 0 0 0 1
}
Levy {
  0.5 -0.5 0.5 0.5 0 0 0.5, 0.5 0.5 -0.5 0.5 0.5 0.5 0.5
}
broken {
  1 2 3
}
)";

const std::vector<AffineMap> kLevyMaps{{0.5, -0.5, 0.5, 0.5, 0, 0},
                                       {0.5, 0.5, -0.5, 0.5, 0.5, 0.5}};

void Type(QTableWidget& table, int row, const QStringList& cells) {
  for (int column = 0; column < cells.size(); ++column) {
    table.setItem(row, column, new QTableWidgetItem(cells[column]));
  }
}

QStringList TableText(const QTableWidget& table) {
  QStringList cells;
  for (int row = 0; row < table.rowCount(); ++row) {
    for (int column = 0; column < table.columnCount(); ++column) {
      const QTableWidgetItem* item = table.item(row, column);
      cells << (item == nullptr ? QString() : item->text());
    }
  }
  return cells;
}

// The last maps action of the history.
std::optional<session::PlaceMaps> LastMaps(const session::Recipe& recipe) {
  for (auto action = recipe.actions.rbegin(); action != recipe.actions.rend(); ++action) {
    if (const auto* maps = std::get_if<session::PlaceMaps>(&*action)) {
      return *maps;
    }
  }
  return std::nullopt;
}

}  // namespace

class WindowMapsTest final : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void PlacedMapsGiveTheRenderersReplay_data();
  void PlacedMapsGiveTheRenderersReplay();
  void EveryPresetFillsTheTableAsTheMenuPlacesIt();
  void TheDialogStartsFromTheMapsPlaced();
  void ABadFileChangesNothing_data();
  void ABadFileChangesNothing();
  void ABadTableIsRefused_data();
  void ABadTableIsRefused();
  void CancellingTheDialogChangesNothing();
  void AClickAsksBeforeReplacingTheMaps_data();
  void AClickAsksBeforeReplacingTheMaps();
  void UndoTakesBackPlacedMapsWithTheirWindow();
  void ALayoutReplacesTheMapsUndoably();
  void TheVertexChoiceKeepsTheMapsWeights();
  void ThePointerReadsTheMapsCoordinates();

 private:
  PlotForm& Form() { return window_->Form(); }
  QString WriteFile(const QString& name, const QByteArray& text);
  void Run() { QTest::mouseClick(Controls(Form()).ButtonRun, Qt::LeftButton); }
  void ClickPlot(QPoint point) {
    QTest::mouseClick(Controls(Form()).plot, Qt::LeftButton, {}, point);
  }
  void CheckReplayEqualsPicture();

  std::unique_ptr<QTemporaryDir> folder_;
  std::unique_ptr<CountingTone> tone_;
  ScriptedDialogs dialogs_;
  std::unique_ptr<MainWindow> window_;
  int checks_ = 0;
};

void WindowMapsTest::initTestCase() {
  QStandardPaths::setTestModeEnabled(true);
  QCoreApplication::setOrganizationName(QStringLiteral("chaosplane-tests"));
  QCoreApplication::setApplicationName(QStringLiteral("window-maps-test"));
}

void WindowMapsTest::init() {
  QSettings().clear();
  folder_ = std::make_unique<QTemporaryDir>();
  QVERIFY(folder_->isValid());
  tone_ = std::make_unique<CountingTone>();
  dialogs_ = ScriptedDialogs();
  window_ = std::make_unique<MainWindow>(*tone_);
  Form().SetDialogs(dialogs_);
  window_->show();
  QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

void WindowMapsTest::cleanup() {
  window_.reset();
  tone_.reset();
  folder_.reset();
  QSettings().clear();
}

QString WindowMapsTest::WriteFile(const QString& name, const QByteArray& text) {
  const QString path = folder_->filePath(name);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
    return {};
  }
  return path;
}

void WindowMapsTest::CheckReplayEqualsPicture() {
  ++checks_;
  const QString saved = folder_->filePath(QStringLiteral("maps%1.png").arg(checks_));
  const QString rendered = folder_->filePath(QStringLiteral("rendered%1.png").arg(checks_));
  QVERIFY(Form().SaveFile(saved));
  QProcess renderer;
  renderer.start(QStringLiteral(CHAOSPLANE_RENDER_PROGRAM),
                 QStringList{"--replay", saved, "--output", rendered});
  QVERIFY(renderer.waitForFinished(60000));
  QCOMPARE(renderer.exitCode(), 0);
  const QImage window = QImage(saved).convertToFormat(QImage::Format_RGB32);
  const QImage replay = QImage(rendered).convertToFormat(QImage::Format_RGB32);
  QVERIFY(!window.isNull() && !replay.isNull());
  QVERIFY(window == replay);
  QVERIFY(ShowsSurface(PlotPicture(Form()), Form().PlotImage()));
}

// Where the maps come from: the Place menu's preset, a table typed in the
// dialog with a typed window, or the chosen entry of an .ifs file.
void WindowMapsTest::PlacedMapsGiveTheRenderersReplay_data() {
  QTest::addColumn<int>("source");
  QTest::newRow("the fern from the Place menu") << 0;
  QTest::newRow("a typed table and window") << 1;
  QTest::newRow("an entry of an .ifs file") << 2;
}

void WindowMapsTest::PlacedMapsGiveTheRenderersReplay() {
  QFETCH(int, source);
  std::vector<AffineMap> expected;
  std::vector<std::int32_t> weights;
  if (source == 0) {
    QCOMPARE(Form().Actions().ActionIfsPresets.front()->text(), QStringLiteral("fern"));
    Form().Actions().ActionIfsPresets.front()->trigger();
    const session::PlaceMaps fern = session::MapsOf(session::FindIfsPreset("fern")->maps);
    expected = fern.Maps();
    weights = fern.Weights();
  } else {
    MapsDialog dialog(Form().State(), std::nullopt, nullptr);
    if (source == 1) {
      dialog.AddRow();
      dialog.AddRow();
      Type(dialog.Table(), 0, {"0.5", "0", "0", "0.5", "0", "0", "0.25"});
      Type(dialog.Table(), 2, {" 0.5", "0", "0", "0.5", "1", "0", "0.5 "});  // a blank row between
      dialog.WindowBox().setChecked(true);
      dialog.WindowX0().setText(QStringLiteral("-0.25"));
      dialog.WindowY0().setText(QStringLiteral("-0.5"));
      dialog.WindowSide().setText(QStringLiteral("2"));
      dialog.SweepAtOne().setChecked(false);
      expected = {{0.5, 0, 0, 0.5, 0, 0}, {0.5, 0, 0, 0.5, 1, 0}};
      weights = {250000, 500000};
    } else {
      QVERIFY(dialog.OpenIfsFile(WriteFile("several.ifs", kSeveralEntries)));
      QCOMPARE(dialog.Entries().count(), 4);
      QCOMPARE(dialog.Entries().itemText(2), QStringLiteral("Levy (2 maps)"));
      QVERIFY(dialog.ShowEntry(2));
      QCOMPARE(dialog.Entries().currentIndex(), 2);
      expected = kLevyMaps;
      weights = {500000, 500000};
    }
    QString error;
    dialogs_.maps = dialog.Settings(error);
    QVERIFY2(dialogs_.maps.has_value(), qPrintable(error));
    Form().Actions().ActionPlaceMaps->trigger();
    QCOMPARE(dialogs_.mapsAsked, 1);
  }
  const std::optional<session::PlaceMaps> placed = LastMaps(Form().Session().History());
  QVERIFY(placed.has_value());
  QVERIFY(placed->Maps() == expected);
  QVERIFY(placed->Weights() == weights);
  // The sweep goes to 1.00 unless the dialog said otherwise.
  const double end = source == 1 ? session::TravelFromControl.start : 1.0;
  QCOMPARE(Form().State().TravelFrom, end);
  QCOMPARE(Form().State().TravelTo, end);
  QCOMPARE(Form().Session().MapWindowSet(), source == 1);
  Run();
  QCOMPARE(Form().State().Iterations, 100000);
  QVERIFY(Form().State().MaxHits > 1.0);
  QVERIFY(Form().Session().MapWindowSet());
  if (source == 1) {
    QVERIFY((Form().State().Affine.Window == MapWindow{-0.25, -0.5, 2}));
  }
  CheckReplayEqualsPicture();
}

// The dialog's presets and the menu's give the same maps and weights.
void WindowMapsTest::EveryPresetFillsTheTableAsTheMenuPlacesIt() {
  MapsDialog dialog(Form().State(), std::nullopt, nullptr);
  const auto presets = session::IfsPresets();
  QCOMPARE(dialog.Presets().count(), static_cast<int>(presets.size()) + 1);
  for (std::size_t i = 0; i < presets.size(); ++i) {
    dialog.ShowPreset(static_cast<int>(i) + 1);
    QString error;
    const std::optional<MapsSettings> settings = dialog.Settings(error);
    QVERIFY2(settings.has_value(), qPrintable(error));
    const session::PlaceMaps menu = session::MapsOf(presets[i].maps);
    QVERIFY2(settings->maps == menu.Maps(), presets[i].name.data());
    QVERIFY2(settings->weights == menu.Weights(), presets[i].name.data());
    QVERIFY(!settings->window);
  }
}

// OK on the dialog as it opens places the maps as they are, their window too.
void WindowMapsTest::TheDialogStartsFromTheMapsPlaced() {
  Form().Actions().ActionPlaceMaps->trigger();
  QCOMPARE(dialogs_.mapsAsked, 1);
  QVERIFY(!dialogs_.mapsWindow);
  Form().Actions().ActionIfsPresets[5]->trigger();  // the spiral, with weights of six decimals
  Form().Actions().ActionPlaceMaps->trigger();
  QVERIFY(!dialogs_.mapsWindow);  // not fitted before a Run
  Run();
  Form().Actions().ActionPlaceMaps->trigger();
  QVERIFY(dialogs_.mapsWindow.has_value());
  QVERIFY(*dialogs_.mapsWindow == Form().State().Affine.Window);
  MapsDialog dialog(Form().State(), dialogs_.mapsWindow, nullptr);
  QVERIFY(dialog.WindowBox().isChecked());
  QString error;
  const std::optional<MapsSettings> settings = dialog.Settings(error);
  QVERIFY2(settings.has_value(), qPrintable(error));
  const session::PlaceMaps spiral = session::MapsOf(session::FindIfsPreset("spiral")->maps);
  QVERIFY(settings->maps == spiral.Maps());
  QVERIFY(settings->weights == spiral.Weights());
  QVERIFY(settings->window == Form().State().Affine.Window);
  // Other maps loaded into it are fitted anew.
  dialog.ShowPreset(1);
  QVERIFY(!dialog.WindowBox().isChecked());
}

// A file that cannot be read or split, and entries that cannot be drawn: the
// message names the file (and the entry and line where one is at fault), and
// the table and the entry list stay as they were.
void WindowMapsTest::ABadFileChangesNothing_data() {
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<int>("entry");  // -1: the file itself is refused
  QTest::addColumn<QStringList>("named");
  QTest::newRow("an entry without its }")
      << QByteArray("fern {\n 0 0 0 .16 0 0 .01\n") << -1 << QStringList{"bad.ifs", "line"};
  QTest::newRow("no entry") << QByteArray("; nothing\n") << -1
                            << QStringList{"bad.ifs", "no entry"};
  QTest::newRow("a count that is not a multiple of 7")
      << QByteArray(kSeveralEntries) << 3 << QStringList{"bad.ifs", "'broken'", "line 12"};
  QTest::newRow("a 3-D entry") << QByteArray(kSeveralEntries) << 1
                               << QStringList{"bad.ifs", "'cube'", "line 6"};
  QTest::newRow("a number that is not finite")
      << QByteArray("ok {\n .5 0 0 .5 0 0 1\n}\nhuge {\n .5 0 0 .5 0 1e999 1\n}\n") << 1
      << QStringList{"bad.ifs", "'huge'", "line 4"};
  QTest::newRow("an empty entry") << QByteArray("ok {\n .5 0 0 .5 0 0 1\n}\nempty {\n}\n") << 1
                                  << QStringList{"bad.ifs", "'empty'", "line 4"};
}

void WindowMapsTest::ABadFileChangesNothing() {
  QFETCH(QByteArray, text);
  QFETCH(int, entry);
  QFETCH(QStringList, named);
  MapsDialog dialog(Form().State(), std::nullopt, nullptr);
  const QString path = WriteFile(QStringLiteral("bad.ifs"), text);
  QVERIFY(!path.isEmpty());
  if (entry < 0) {
    dialog.ShowPreset(1);
    const QStringList before = TableText(dialog.Table());
    QVERIFY(!dialog.OpenIfsFile(path));
    QCOMPARE(TableText(dialog.Table()), before);
    QCOMPARE(dialog.Entries().count(), 0);
    QVERIFY(!dialog.Entries().isEnabled());
  } else {
    QVERIFY(dialog.OpenIfsFile(path));  // the first entry can be drawn
    QVERIFY(dialog.Problem().text().isEmpty());
    const QStringList before = TableText(dialog.Table());
    QVERIFY(!dialog.ShowEntry(entry));
    QCOMPARE(TableText(dialog.Table()), before);
    QCOMPARE(dialog.Entries().currentIndex(), 0);  // the entry still shown
  }
  for (const QString& part : named) {
    QVERIFY2(dialog.Problem().text().contains(part), qPrintable(dialog.Problem().text()));
  }
  // A file that is not there, or not a file, is refused the same way.
  const QString problem = dialog.Problem().text();
  QVERIFY(!dialog.OpenIfsFile(folder_->filePath(QStringLiteral("gone.ifs"))));
  QVERIFY(dialog.Problem().text().contains(QStringLiteral("gone.ifs")));
  QVERIFY(!dialog.OpenIfsFile(folder_->path()));
  QVERIFY(dialog.Problem().text() != problem);
}

// Each row of cells typed (a blank row is skipped), the window typed.
void WindowMapsTest::ABadTableIsRefused_data() {
  QTest::addColumn<QStringList>("first");
  QTest::addColumn<QStringList>("second");
  QTest::addColumn<QStringList>("window");  // empty: fitted
  QTest::addColumn<QString>("refusal");
  const QStringList map{"0.5", "0", "0", "0.5", "0", "0", "0.5"};
  const QStringList none;
  QTest::newRow("no maps") << none << none << none << "at least one map";
  QTest::newRow("a word") << map << QStringList{"0.5", "x", "0", "0.5", "0", "0", "0.5"} << none
                          << "Map 2 needs seven finite numbers";
  QTest::newRow("a cell left blank") << QStringList{"0.5", "0", "", "0.5", "0", "0", "1"} << none
                                     << none << "Map 1 needs seven finite numbers";
  QTest::newRow("an infinity") << map << QStringList{"0.5", "0", "0", "0.5", "inf", "0", "0.5"}
                               << none << "Map 2 needs seven finite numbers";
  QTest::newRow("a p above 1") << map << QStringList{"0.5", "0", "0", "0.5", "0", "0", "1.01"}
                               << none << "Map 2's p must be from 0 to 1";
  QTest::newRow("a p below 0") << QStringList{"0.5", "0", "0", "0.5", "0", "0", "-0.1"} << map
                               << none << "Map 1's p must be from 0 to 1";
  // 0.0000004 weighs floor(0.4 + 0.5) = 0.
  QTest::newRow("every weight 0") << QStringList{"0.5", "0", "0", "0.5", "0", "0", "0"}
                                  << QStringList{"0.5", "0", "0", "0.5", "1", "0", "0.0000004"}
                                  << none << "Every map weighs 0";
  QTest::newRow("a window of side 0")
      << map << none << QStringList{"0", "0", "0"} << "a side above 0";
  QTest::newRow("a window not finite")
      << map << none << QStringList{"nan", "0", "1"} << "finite numbers for X0 and Y0";
}

void WindowMapsTest::ABadTableIsRefused() {
  QFETCH(QStringList, first);
  QFETCH(QStringList, second);
  QFETCH(QStringList, window);
  QFETCH(QString, refusal);
  MapsDialog dialog(Form().State(), std::nullopt, nullptr);
  dialog.AddRow();
  Type(dialog.Table(), 0, first);
  Type(dialog.Table(), 1, second);
  if (!window.isEmpty()) {
    dialog.WindowBox().setChecked(true);
    dialog.WindowX0().setText(window[0]);
    dialog.WindowY0().setText(window[1]);
    dialog.WindowSide().setText(window[2]);
  }
  QString error;
  QVERIFY(!dialog.Settings(error).has_value());
  QVERIFY2(error.contains(refusal), qPrintable(error));
}

void WindowMapsTest::CancellingTheDialogChangesNothing() {
  ClickPlot({100, 100});
  const session::Recipe before = Form().Session().History();
  dialogs_.maps.reset();
  Form().Actions().ActionPlaceMaps->trigger();
  QCOMPARE(dialogs_.mapsAsked, 1);
  QVERIFY(Form().Session().History() == before);
  QCOMPARE(Form().State().VertexCount, 1);
  QVERIFY(!HasMaps(Form().State()));
}

void WindowMapsTest::AClickAsksBeforeReplacingTheMaps_data() {
  QTest::addColumn<bool>("replace");
  QTest::newRow("replace") << true;
  QTest::newRow("keep the maps") << false;
}

void WindowMapsTest::AClickAsksBeforeReplacingTheMaps() {
  QFETCH(bool, replace);
  Form().Actions().ActionIfsPresets[2]->trigger();  // the dragon
  Run();
  const session::Recipe before = Form().Session().History();
  const MapSet maps = Form().State().Affine;
  const QImage picture = PlotPicture(Form());
  dialogs_.replaceMapsAnswer = replace;
  ClickPlot({100, 120});
  QCOMPARE(dialogs_.replaceMapsAsked, 1);
  if (!replace) {
    QVERIFY(Form().Session().History() == before);
    QVERIFY(Form().State().Affine == maps);
    QCOMPARE(Form().State().VertexCount, 0);
    QVERIFY(PlotPicture(Form()) == picture);
    return;
  }
  QVERIFY(!HasMaps(Form().State()));
  QCOMPARE(Form().State().VertexCount, 1);
  QVERIFY(std::holds_alternative<session::PlaceVertex>(Form().Session().History().actions.back()));
  // Vertices clicked after it are not asked about.
  ClickPlot({300, 120});
  QCOMPARE(dialogs_.replaceMapsAsked, 1);
  QCOMPARE(Form().State().VertexCount, 2);
  // The second vertex goes on its own, the first with the maps' return.
  Form().Actions().ActionUndo->trigger();
  QCOMPARE(Form().State().VertexCount, 1);
  Form().Actions().ActionUndo->trigger();
  QVERIFY(Form().State().Affine == maps);
  QVERIFY(Form().Session().History() == before);
  QVERIFY(PlotPicture(Form()) == picture);
  Form().Actions().ActionRedo->trigger();
  QVERIFY(!HasMaps(Form().State()));
  QCOMPARE(Form().State().VertexCount, 1);
}

// Placing maps is one change: the vertices, the sweep's ends and the window
// in force come back with Undo, and a later Run does not fit again.
void WindowMapsTest::UndoTakesBackPlacedMapsWithTheirWindow() {
  ClickPlot({250, 20});
  ClickPlot({20, 480});
  const session::Recipe withVertices = Form().Session().History();
  Form().Actions().ActionIfsPresets.front()->trigger();
  QVERIFY(HasMaps(Form().State()));
  QCOMPARE(Form().State().TravelTo, 1.0);
  QVERIFY(Form().Changes().UndoName() == "Place Maps");
  Form().Actions().ActionUndo->trigger();
  QVERIFY(!HasMaps(Form().State()));
  QCOMPARE(Form().State().VertexCount, 2);
  QCOMPARE(Form().State().TravelFrom, 0.5);
  QCOMPARE(Form().State().TravelTo, 0.5);
  QVERIFY(Form().Session().History() == withVertices);
  Form().Actions().ActionRedo->trigger();
  QVERIFY(HasMaps(Form().State()));
  QCOMPARE(Form().State().TravelTo, 1.0);
  // A typed window, then other maps to be fitted, undone.
  dialogs_.maps = MapsSettings{kLevyMaps, {1, 1}, MapWindow{-1, -1, 3}, true};
  Form().Actions().ActionPlaceMaps->trigger();
  Form().Actions().ActionIfsPresets[1]->trigger();
  QVERIFY(!Form().Session().MapWindowSet());
  Form().Actions().ActionUndo->trigger();
  QVERIFY(Form().Session().MapWindowSet());
  QVERIFY((Form().State().Affine.Window == MapWindow{-1, -1, 3}));
  const std::size_t actions = Form().Session().History().actions.size();
  Run();
  QCOMPARE(Form().Session().History().actions.size(), actions + 1);
  QVERIFY((Form().State().Affine.Window == MapWindow{-1, -1, 3}));
  CheckReplayEqualsPicture();
}

// Place Vertices… is asked for, so it does not ask again; an Undo past its
// vertices brings the maps back.
void WindowMapsTest::ALayoutReplacesTheMapsUndoably() {
  Form().Actions().ActionIfsPresets.front()->trigger();
  const MapSet fern = Form().State().Affine;
  dialogs_.layout = LayoutSettings{session::PolygonVertices({3}), std::nullopt};
  Form().Actions().ActionPlaceVertices->trigger();
  QCOMPARE(dialogs_.replaceMapsAsked, 0);
  QVERIFY(!HasMaps(Form().State()));
  QCOMPARE(Form().State().VertexCount, 3);
  for (int vertex = 3; vertex > 0; --vertex) {
    Form().Actions().ActionUndo->trigger();
  }
  QCOMPARE(Form().State().VertexCount, 0);
  QVERIFY(!HasMaps(Form().State()));
  Form().Actions().ActionUndo->trigger();
  QVERIFY(Form().State().Affine == fern);
}

// The rule applies to the maps; a rule that leaves a step only a map of
// weight 0 refuses the Run with nothing changed.
void WindowMapsTest::TheVertexChoiceKeepsTheMapsWeights() {
  dialogs_.maps = MapsSettings{kLevyMaps, {7, 0}, std::nullopt, true};
  Form().Actions().ActionPlaceMaps->trigger();
  dialogs_.choice = ChoiceSettings{{0}, false, {}};  // not the same map twice
  Form().Actions().ActionChoiceRule->trigger();
  QCOMPARE(Form().State().Weights[0], 7);
  QCOMPARE(Form().State().Weights[1], 0);
  const session::Recipe before = Form().Session().History();
  Run();
  QCOMPARE(dialogs_.errors.size(), 1);
  QVERIFY2(
      dialogs_.errors.front().contains(QStringLiteral("of the 2 maps no map of weight above 0")),
      qPrintable(dialogs_.errors.front()));
  QCOMPARE(Form().State().Iterations, 0);
  QVERIFY(Form().Session().History() == before);
  // Any map may follow any other once both weigh more than 0.
  dialogs_.maps = MapsSettings{kLevyMaps, {7, 1}, std::nullopt, true};
  Form().Actions().ActionPlaceMaps->trigger();
  Run();
  QCOMPARE(Form().State().Iterations, 100000);
  CheckReplayEqualsPicture();
}

// The centre of the pixel in the maps' coordinates, y upward, once the
// window is known; nothing before the fit or with vertices.
void WindowMapsTest::ThePointerReadsTheMapsCoordinates() {
  const QLabel& readout = window_->MapsReadout();
  Form().Actions().ActionIfsPresets.front()->trigger();
  Form().PlotMouseMove({}, 10, 10);
  QVERIFY(readout.isHidden());
  dialogs_.maps = MapsSettings{kLevyMaps, {1, 1}, MapWindow{-1, 2, 5}, true};
  Form().Actions().ActionPlaceMaps->trigger();
  const struct {
    int x, y;
    const char* text;
  } cases[] = {{0, 0, "maps x -0.995, y 6.995"},
               {499, 499, "maps x 3.995, y 2.005"},
               {250, 100, "maps x 1.505, y 5.995"}};
  for (const auto& point : cases) {
    Form().PlotMouseMove({}, point.x, point.y);
    QVERIFY(readout.isVisible());
    QCOMPARE(readout.text(), QString::fromUtf8(point.text));
  }
  Form().PlotMouseMove({}, 500, 10);
  QVERIFY(readout.isHidden());
  // The fitted window after a Run.
  Form().Actions().ActionIfsPresets.front()->trigger();
  Run();
  const MapWindow fitted = Form().State().Affine.Window;
  Form().PlotMouseMove({}, 0, 499);
  const QStringList numbers = readout.text().remove(QStringLiteral("maps x ")).split(", y ");
  QCOMPARE(numbers.size(), 2);
  const double cell = fitted.Side / PlaneSize;
  QVERIFY(std::abs(numbers[0].toDouble() - (fitted.X0 + cell / 2)) < cell);
  QVERIFY(std::abs(numbers[1].toDouble() - (fitted.Y0 + cell / 2)) < cell);
  dialogs_.replaceMapsAnswer = true;
  ClickPlot({100, 100});
  Form().PlotMouseMove({}, 10, 10);
  QVERIFY(readout.isHidden());
}

}  // namespace chaosplane

QTEST_MAIN(chaosplane::WindowMapsTest)
#include "window_maps_test.moc"
