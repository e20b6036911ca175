// SPDX-License-Identifier: MIT
// The Colour dialog: a change of the palette or the tone paints again without
// walking, a change of the colour walk walks the work again, Undo and Redo
// take the look back and make it again, and every picture is the renderer's
// replay of the window's own recipe pixel for pixel; so is an export with
// supersampling at 16 bits. A bad palette file changes nothing.
#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "counting_tone.h"
#include "files/png_reader.h"
#include "render/scheme_names.h"
#include "session/look_picture.h"
#include "session/recipe.h"
#include "ui/colour_dialog.h"
#include "ui/export_picture_dialog.h"
#include "ui/live_walk.h"
#include "ui/track_bar.h"
#include "window_test_support.h"

namespace chaosplane {
namespace {

// Opens the file and hands its whole content to files::ReadPng as a byte view; when the file
// cannot be opened it returns no picture and an error naming the path, which the callers' QVERIFY2
// then prints.
files::PngReadResult ReadPicture(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return {std::nullopt, "cannot open " + path.toStdString()};
  }
  const QByteArray bytes = file.readAll();
  return files::ReadPng(std::string_view(bytes.data(), static_cast<std::size_t>(bytes.size())));
}

// The bit depth in a PNG file's header.
int BitDepth(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return 0;
  }
  // A PNG file begins with an 8-byte signature and then the IHDR chunk's length, type, width and
  // height, four bytes each, so the bit depth is byte 24 and 25 bytes must be read to reach it. A
  // short file gives 0, as a file that cannot be opened does, so a comparison with 16 fails.
  const QByteArray header = file.read(25);
  return header.size() == 25 ? static_cast<unsigned char>(header[24]) : 0;
}

// The picture's pixels as the PNG rows hold them.
std::vector<std::uint8_t> RgbOf(const ImageSurface& surface) {
  // Row by row and left to right, three bytes per pixel in red, green, blue order, so the vector
  // can be compared directly with a decoded PNG's rgb bytes.
  std::vector<std::uint8_t> rgb;
  for (std::int32_t y = 0; y < ImageSurface::Size; ++y) {
    for (std::int32_t x = 0; x < ImageSurface::Size; ++x) {
      const TColor color = surface.Row(y)[x];
      rgb.push_back(static_cast<std::uint8_t>(RedOf(color)));
      rgb.push_back(static_cast<std::uint8_t>(GreenOf(color)));
      rgb.push_back(static_cast<std::uint8_t>(BlueOf(color)));
    }
  }
  return rgb;
}

// Only the palette and the tone are set and every other field keeps its default. The tests use it
// as the first look they apply and as the value Undo must bring back.
session::LookValues TwilightLog() {
  session::LookValues look;
  look.palette = "twilight";
  look.tone = session::LookTone::Log;
  return look;
}

}  // namespace

// init and cleanup give each test slot a fresh window, temporary folder and settings, so no slot
// depends on another slot's state.
class WindowColourTest final : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void PaletteAndToneRepaintWithoutWalking_data();
  void PaletteAndToneRepaintWithoutWalking();
  void ColourByVertexWalksAgainAsTheRendererDoes();
  void AViewIsPaintedInTheLook();
  void UndoAndRedoTakeTheLookBack();
  void TheDialogsControlsChangeTheLook();
  void ABadPaletteFileChangesNothing();
  void ASchemeReturnsToTheSchemeLook();
  void ExportSupersampledAt16BitsIsTheRenderers();
  void ExportDialogTakesTheLooksSupersampleAndDepth();

 private:
  void PlaceTriangleAndRun();
  // QTRY_VERIFY_WITH_TIMEOUT keeps processing events while it polls, which lets the live walk
  // progress until it stops being busy or 60 seconds pass.
  void Settle() { QTRY_VERIFY_WITH_TIMEOUT(!form_->LiveWalker().Busy(), 60000); }
  // The plot is the renderer's replay of the window's recipe, and so is the
  // picture saved.
  void CheckReplayEqualsPicture();
  QString Path(const QString& name) const { return folder_->filePath(name); }

  // Owns the folder for every file a test writes, and deleting it at cleanup removes them.
  std::unique_ptr<QTemporaryDir> folder_;
  // The form is built with a reference to this tone, so it must be created before form_ and
  // destroyed after it.
  std::unique_ptr<CountingTone> tone_;
  ScriptedDialogs dialogs_;
  std::unique_ptr<PlotForm> form_;
  // Not reset in init, so it keeps counting across tests and each CheckReplayEqualsPicture call in
  // one test writes files with new names.
  int checks_ = 0;
};

void WindowColourTest::initTestCase() {
  // Test mode sends QStandardPaths locations to test directories, and the organisation and
  // application names give a default QSettings its scope, so clearing settings touches only this
  // test's store.
  QStandardPaths::setTestModeEnabled(true);
  QCoreApplication::setOrganizationName(QStringLiteral("chaosplane-tests"));
  QCoreApplication::setApplicationName(QStringLiteral("window-colour-test"));
}

void WindowColourTest::init() {
  // Clears anything an earlier test remembered, such as accepted export settings, before the form
  // reads its settings. Order matters: the tone is made before the form that takes it, and
  // dialogs_ is reset before the form is given it.
  QSettings().clear();
  folder_ = std::make_unique<QTemporaryDir>();
  QVERIFY(folder_->isValid());
  tone_ = std::make_unique<CountingTone>();
  dialogs_ = ScriptedDialogs();
  form_ = std::make_unique<PlotForm>(*tone_);
  form_->SetDialogs(dialogs_);
  form_->show();
  // Waits until the window is exposed, so the plot widget has been painted before any test clicks
  // on it.
  QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
}

void WindowColourTest::cleanup() {
  // Tears down in the reverse order of init, so the form never outlives its tone or its folder.
  form_.reset();
  tone_.reset();
  folder_.reset();
  QSettings().clear();
}

void WindowColourTest::PlaceTriangleAndRun() {
  // Four left clicks at fixed plot coordinates, then the two track bars and Run. FinishJob lets
  // the job complete before the check that counts exist for the later looks to repaint.
  form_->PlotMouseDown(Qt::LeftButton, {}, 250, 20);
  form_->PlotMouseDown(Qt::LeftButton, {}, 20, 480);
  form_->PlotMouseDown(Qt::LeftButton, {}, 480, 480);
  form_->PlotMouseDown(Qt::LeftButton, {}, 300, 200);
  Controls(*form_).TrackBarFrom->setValue(40);
  Controls(*form_).TrackBarTo->setValue(45);
  Controls(*form_).ButtonRun->click();
  form_->FinishJob();
  QVERIFY(form_->State().Iterations > 0);
}

void WindowColourTest::CheckReplayEqualsPicture() {
  ++checks_;
  // Numbered names keep the files of several checks within one test apart.
  const QString recipe = Path(QStringLiteral("recipe%1.json").arg(checks_));
  const QString saved = Path(QStringLiteral("saved%1.png").arg(checks_));
  const QString rendered = Path(QStringLiteral("rendered%1.png").arg(checks_));
  QVERIFY(form_->SaveRecipeFile(recipe));
  QVERIFY(form_->SaveFile(saved));
  QProcess renderer;
  // Runs the renderer program named at build time on the saved recipe and allows up to 60 seconds.
  // A timeout or a nonzero exit code fails the test before any pictures are compared.
  renderer.start(QStringLiteral(CHAOSPLANE_RENDER_PROGRAM),
                 {"--replay", recipe, "--output", rendered});
  QVERIFY(renderer.waitForFinished(60000));
  QCOMPARE(renderer.exitCode(), 0);
  const files::PngReadResult replay = ReadPicture(rendered);
  const files::PngReadResult window = ReadPicture(saved);
  QVERIFY2(replay.picture.has_value(), replay.error.c_str());
  QVERIFY2(window.picture.has_value(), window.error.c_str());
  // Three-way agreement: the replay matches the window's surface in memory, the saved PNG matches
  // the replay, and the widget on screen shows that same surface.
  QVERIFY(replay.picture->rgb == RgbOf(form_->PlotImage()));
  QVERIFY(window.picture->rgb == replay.picture->rgb);
  QVERIFY(ShowsSurface(PlotPicture(*form_), form_->PlotImage()));
}

void WindowColourTest::PaletteAndToneRepaintWithoutWalking_data() {
  // Rows 0, 1 and 2 pick the switch branch below. Row 2 takes the default branch.
  QTest::addColumn<int>("change");
  QTest::newRow("a palette") << 0;
  QTest::newRow("the tone and its values") << 1;
  QTest::newRow("the background") << 2;
}

// The counts stay; only the paint changes, at once.
void WindowColourTest::PaletteAndToneRepaintWithoutWalking() {
  QFETCH(int, change);
  PlaceTriangleAndRun();
  const std::int32_t iterations = form_->State().Iterations;
  // A look is applied first, so the baseline picture is already painted in a look and the second
  // change is a pure repaint. Busy being false straight after ChangeLook shows no walk was
  // started.
  session::LookValues look = TwilightLog();
  QVERIFY(form_->ChangeLook(look));
  QVERIFY(!form_->LiveWalker().Busy());
  const std::vector<std::uint8_t> first = RgbOf(form_->PlotImage());
  switch (change) {
    case 0:
      look.palette = "magma";
      break;
    case 1:
      look.tone = session::LookTone::Linear;
      look.gamma = 2.2;
      look.brightness = 3.5;
      look.threshold = 0.2;
      look.vibrancy = 0.4;
      break;
    default:
      look.background = {40, 10, 90};
      break;
  }
  QVERIFY(form_->ChangeLook(look));
  QVERIFY(!form_->LiveWalker().Busy());
  // Equal iterations prove the counts were kept, and a different image proves the repaint
  // happened.
  QCOMPARE(form_->State().Iterations, iterations);
  QVERIFY(form_->Session().Look() == look);
  QVERIFY(RgbOf(form_->PlotImage()) != first);
  CheckReplayEqualsPicture();
}

// A zoomed view in the look shows its counts in the look, as the renderer's
// replay of the recipe with the view paints them.
void WindowColourTest::AViewIsPaintedInTheLook() {
  // Whole is the full-view picture in the look. The wait gives any walk the new view starts up to
  // 30 seconds, and the picture must then differ from the whole one.
  PlaceTriangleAndRun();
  QVERIFY(form_->ChangeLook(TwilightLog()));
  const std::vector<std::uint8_t> whole = RgbOf(form_->PlotImage());
  form_->ShowView(PlotView{100.0, 150.0, 200.0});
  QTRY_VERIFY_WITH_TIMEOUT(!form_->LiveWalker().Busy(), 30000);
  QVERIFY(RgbOf(form_->PlotImage()) != whole);
  CheckReplayEqualsPicture();
}

// Colour by vertex, then another speed and other positions: each walks the
// work again with the colour walk, and the plot is the renderer's.
void WindowColourTest::ColourByVertexWalksAgainAsTheRendererDoes() {
  PlaceTriangleAndRun();
  session::LookValues look = TwilightLog();
  QVERIFY(form_->ChangeLook(look));
  // The density-painted picture is kept to show that colour by vertex paints differently.
  const std::vector<std::uint8_t> density = RgbOf(form_->PlotImage());
  look.colorBy = session::LookColorBy::Vertex;
  QVERIFY(form_->ChangeLook(look));
  // Busy at once, unlike the palette and tone changes, shows that colour by vertex starts a new
  // walk. After Settle the session holds its own colour sums.
  QVERIFY(form_->LiveWalker().Busy());
  Settle();
  QVERIFY(form_->Session().Look() == look);
  QVERIFY(form_->Session().OwnColorSums() != nullptr);
  const std::vector<std::uint8_t> vertex = RgbOf(form_->PlotImage());
  QVERIFY(vertex != density);
  CheckReplayEqualsPicture();

  // A new speed alone starts another walk, and the result must differ from the previous vertex
  // picture.
  look.speed = 0.1;
  QVERIFY(form_->ChangeLook(look));
  Settle();
  QVERIFY(RgbOf(form_->PlotImage()) != vertex);
  CheckReplayEqualsPicture();

  // Positions and tone are changed together in one ChangeLook, and after the walk the session's
  // look must equal the requested one exactly.
  look.vertexPositions = {1.0, 0.0, 0.5};
  look.tone = session::LookTone::EqHist;
  QVERIFY(form_->ChangeLook(look));
  Settle();
  QVERIFY(form_->Session().Look() == look);
  CheckReplayEqualsPicture();

  // A Run after goes on with the colour walk.
  Controls(*form_).ButtonRun->click();
  // FinishJob lets the Run complete, and the replay check then covers counts added after the
  // colour walk.
  form_->FinishJob();
  CheckReplayEqualsPicture();
}

void WindowColourTest::UndoAndRedoTakeTheLookBack() {
  // Three pictures are kept: scheme colours, the twilight look, and the vertex walk. Walked is the
  // recipe that Redo must rebuild exactly.
  PlaceTriangleAndRun();
  const std::vector<std::uint8_t> scheme = RgbOf(form_->PlotImage());
  session::LookValues look = TwilightLog();
  QVERIFY(form_->ChangeLook(look));
  const std::vector<std::uint8_t> twilight = RgbOf(form_->PlotImage());
  look.colorBy = session::LookColorBy::Vertex;
  QVERIFY(form_->ChangeLook(look));
  Settle();
  const std::vector<std::uint8_t> vertex = RgbOf(form_->PlotImage());
  const session::Recipe walked = form_->Session().History();

  form_->Actions().ActionUndo->trigger();
  // Compared at once, with no Settle, so undoing colour by vertex restores the twilight picture
  // without waiting for a walk.
  QVERIFY(RgbOf(form_->PlotImage()) == twilight);
  QVERIFY(form_->Session().Look() == TwilightLog());
  // The Colour dialog's controls follow the undo too, not only the session.
  QCOMPARE(form_->ColourSettings().Look().colorBy, session::LookColorBy::Density);
  form_->Actions().ActionUndo->trigger();
  QVERIFY(RgbOf(form_->PlotImage()) == scheme);
  // The second Undo removes the look altogether, and the picture returns byte for byte to the
  // scheme colours.
  QVERIFY(!form_->Session().Look());
  form_->Actions().ActionRedo->trigger();
  // Two Redos replay both steps. Both the picture and the full history must match what they were
  // after the walk.
  form_->Actions().ActionRedo->trigger();
  QVERIFY(RgbOf(form_->PlotImage()) == vertex);
  QVERIFY(form_->Session().History() == walked);
  CheckReplayEqualsPicture();
}

// The dialog's own controls: each tells the window, which paints at once.
void WindowColourTest::TheDialogsControlsChangeTheLook() {
  PlaceTriangleAndRun();
  form_->Actions().ActionColour->trigger();
  ColourDialog& dialog = form_->ColourSettings();
  QVERIFY(dialog.isVisible());
  // Nine built-in palettes are listed before any file is loaded. ABadPaletteFileChangesNothing
  // expects ten once one file is added.
  QCOMPARE(dialog.Palettes().count(), 9);
  // On a work with no look, changing only gamma creates a look whose palette is viridis.
  dialog.Gamma().setValue(2.5);
  QVERIFY(form_->Session().Look().has_value());
  QCOMPARE(form_->Session().Look()->gamma, 2.5);
  QCOMPARE(form_->Session().Look()->palette, std::string("viridis"));
  dialog.ChooseBackground({255, 255, 255});
  QVERIFY((form_->Session().Look()->background == PaletteColor{255, 255, 255}));
  // Neither gamma nor background starts a walk.
  QVERIFY(!form_->LiveWalker().Busy());
  CheckReplayEqualsPicture();
}

// A file that is no palette: one message naming it, the look, the picture
// and the recipe as they were; a good one is chosen and replays.
void WindowColourTest::ABadPaletteFileChangesNothing() {
  PlaceTriangleAndRun();
  QVERIFY(form_->ChangeLook(TwilightLog()));
  const session::Recipe before = form_->Session().History();
  const std::vector<std::uint8_t> shown = RgbOf(form_->PlotImage());
  QFile bad(Path(QStringLiteral("bad.gpl")));
  QVERIFY(bad.open(QIODevice::WriteOnly));
  // A GIMP palette header followed by a line of only two numbers. LoadPalette must refuse it.
  bad.write("GIMP Palette\n12 34\n");
  bad.close();
  QVERIFY(!form_->ColourSettings().LoadPalette(bad.fileName()));
  // Exactly one error, naming the file. History, picture and the dialog's palette are then checked
  // against the values kept before the load.
  QCOMPARE(dialogs_.errors.size(), 1);
  QVERIFY(dialogs_.errors.front().contains(QStringLiteral("bad.gpl")));
  QVERIFY(form_->Session().History() == before);
  QVERIFY(RgbOf(form_->PlotImage()) == shown);
  QCOMPARE(form_->ColourSettings().Look().palette, std::string("twilight"));

  QFile good(Path(QStringLiteral("warm.map")));
  QVERIFY(good.open(QIODevice::WriteOnly));
  // Three rows of three values each. Loading succeeds, the look gets the file's entries, the
  // palette list grows to ten, and the error count stays at one.
  good.write("0 0 0\n255 128 0\n255 255 200\n");
  good.close();
  QVERIFY(form_->ColourSettings().LoadPalette(good.fileName()));
  QVERIFY(form_->Session().Look()->fileEntries.has_value());
  QCOMPARE(form_->ColourSettings().Palettes().count(), 10);
  QCOMPARE(dialogs_.errors.size(), 1);
  CheckReplayEqualsPicture();
}

void WindowColourTest::ASchemeReturnsToTheSchemeLook() {
  PlaceTriangleAndRun();
  // The plot painted in the work's own scheme, before any look is applied.
  const std::vector<std::uint8_t> scheme = RgbOf(form_->PlotImage());
  QVERIFY(form_->ChangeLook(TwilightLog()));
  QVERIFY(RgbOf(form_->PlotImage()) != scheme);
  // FindScheme turns the state's ColorScheme into the index of its radio button. The test then
  // clicks the scheme that is already current.
  const auto index = FindScheme(form_->State().ColorScheme);
  QVERIFY(index.has_value());
  Controls(*form_).RadioGroupColorItems->button(static_cast<int>(*index))->click();
  // Choosing a scheme drops the look, and the plot goes back byte for byte to the first scheme
  // picture.
  QVERIFY(!form_->Session().Look());
  QVERIFY(RgbOf(form_->PlotImage()) == scheme);
  CheckReplayEqualsPicture();
}

// Supersample 2 at 16 bits under colour by vertex: the export and the
// renderer's replay of its recipe are the same picture, and the recipe
// records both values.
void WindowColourTest::ExportSupersampledAt16BitsIsTheRenderers() {
  PlaceTriangleAndRun();
  session::LookValues look = TwilightLog();
  look.colorBy = session::LookColorBy::Vertex;
  QVERIFY(form_->ChangeLook(look));
  Settle();
  session::ExportSettings settings{500, 0, 1, 1};
  // The scheme and multiplier come from the window's state, so the export settings match the work.
  settings.scheme = static_cast<std::uint8_t>(*FindScheme(form_->State().ColorScheme));
  settings.colorMultiplier = form_->State().ColorMultiplier;
  settings.supersample = 2;
  settings.depth = 16;
  const session::Recipe recipe = session::ExportRecipe(form_->Session().History(), settings);
  // FinalLook reads back the look stored in the export recipe, which shows the export settings are
  // recorded in the look along with colour by vertex.
  const std::optional<session::LookValues> recorded = session::FinalLook(recipe);
  QVERIFY(recorded.has_value());
  QCOMPARE(recorded->supersample, 2);
  QCOMPARE(recorded->depth, 16);
  QCOMPARE(recorded->colorBy, session::LookColorBy::Vertex);

  // The spy is made before the export starts, so a quickly emitted ExportFinished is not missed.
  // An empty first argument means no error.
  QSignalSpy finished(form_.get(), &PlotForm::ExportFinished);
  QVERIFY(form_->ExportPicture(settings, Path("large.png")));
  QVERIFY(finished.wait(60000));
  QCOMPARE(finished.front().at(0).toString(), QString());
  QFile file(Path("recipe.json"));
  QVERIFY(file.open(QIODevice::WriteOnly));
  // The recipe written here is the same ExportRecipe value checked above, so the renderer replays
  // exactly what was exported.
  file.write(QByteArray::fromStdString(session::SerializeRecipe(recipe)));
  file.close();
  QProcess renderer;
  renderer.start(QStringLiteral(CHAOSPLANE_RENDER_PROGRAM),
                 {"--replay", Path("recipe.json"), "--output", Path("rendered.png")});
  QVERIFY(renderer.waitForFinished(60000));
  QCOMPARE(renderer.exitCode(), 0);
  // Both files must declare 16 bits in their headers before their decoded rgb bytes are compared.
  QCOMPARE(BitDepth(Path("large.png")), 16);
  QCOMPARE(BitDepth(Path("rendered.png")), 16);
  const files::PngReadResult exported = ReadPicture(Path("large.png"));
  const files::PngReadResult rendered = ReadPicture(Path("rendered.png"));
  QVERIFY2(exported.picture.has_value(), exported.error.c_str());
  QVERIFY2(rendered.picture.has_value(), rendered.error.c_str());
  QVERIFY(exported.picture->rgb == rendered.picture->rgb);

  // Out of range, or for a work in a scheme: refused before anything starts.
  settings.supersample = 5;
  QVERIFY(session::ExportProblem(form_->Session().History(), settings).has_value());
  settings.supersample = 2;
  settings.depth = 12;
  QVERIFY(session::ExportProblem(form_->Session().History(), settings).has_value());
  settings.depth = 16;
  // Clicking the scheme's radio button drops the look, as ASchemeReturnsToTheSchemeLook shows. The
  // same valid supersample and depth are then refused.
  Controls(*form_).RadioGroupColorItems->button(settings.scheme)->click();
  QVERIFY(session::ExportProblem(form_->Session().History(), settings).has_value());
}

// The dialog starts from the look's supersample and depth and gives them
// back; for a work in a scheme it offers neither. The window remembers what
// was accepted last.
void WindowColourTest::ExportDialogTakesTheLooksSupersampleAndDepth() {
  PlaceTriangleAndRun();
  {
    ExportPictureDialog dialog(*form_, {}, nullptr);
    QVERIFY(!dialog.Supersample().isEnabled());
    QVERIFY(!dialog.Settings().supersample.has_value());
    QVERIFY(!dialog.Settings().depth.has_value());
  }
  session::LookValues look = TwilightLog();
  look.supersample = 3;
  look.depth = 16;
  QVERIFY(form_->ChangeLook(look));
  // The look's supersample 3 and depth 16 are what the dialog must start from.
  const ExportWork work{form_->Session().History(), std::nullopt};
  ExportPictureDialog dialog(*form_, {}, &work);
  QVERIFY(dialog.Supersample().isEnabled());
  QCOMPARE(dialog.Supersample().value(), 3);
  QCOMPARE(dialog.Depth().currentData().toInt(), 16);
  dialog.Supersample().setValue(2);
  // Index 0 of the depth combo holds 8, as the next comparisons confirm.
  dialog.Depth().setCurrentIndex(0);
  QCOMPARE(dialog.Settings().supersample, std::optional<std::int32_t>(2));
  QCOMPARE(dialog.Settings().depth, std::optional<std::int32_t>(8));

  session::ExportSettings accepted = dialog.Settings();
  dialogs_.exportRequest = ExportRequest{accepted, QString()};  // the file chooser cancelled
  // The first trigger is answered with the accepted settings but no file, so nothing is exported.
  // The second trigger, with no scripted request, must still start from 2 and 8, showing the
  // window kept the last accepted settings even though that export was cancelled.
  form_->Actions().ActionExportPicture->trigger();
  dialogs_.exportRequest.reset();
  form_->Actions().ActionExportPicture->trigger();
  QVERIFY(dialogs_.exportStart.has_value());
  QCOMPARE(dialogs_.exportStart->supersample, std::optional<std::int32_t>(2));
  QCOMPARE(dialogs_.exportStart->depth, std::optional<std::int32_t>(8));
}

}  // namespace chaosplane

// QTEST_MAIN supplies main and runs the private slots with init and cleanup around each one. The
// moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(chaosplane::WindowColourTest)
#include "window_colour_test.moc"
