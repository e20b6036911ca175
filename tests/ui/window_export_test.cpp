// SPDX-License-Identifier: MIT
// Export Large Picture: a worker thread with a progress dialog whose Cancel
// leaves nothing behind, and a finished file that equals the renderer's
// replay of the same recipe at that side.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <memory>

#include "export_test_window.h"
#include "files/png_reader.h"
#include "session/picture_export.h"
#include "session/recipe.h"
#include "ui/export_job.h"
#include "ui/track_bar.h"
#include "window_test_support.h"

namespace chaosplane {
namespace {

// Reads the whole file and decodes it with ReadPng. A file that cannot be opened gives a result
// with no picture and an error naming the path, which the QVERIFY2 calls below print.
files::PngReadResult ReadPicture(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return {std::nullopt, "cannot open " + path.toStdString()};
  }
  const QByteArray bytes = file.readAll();
  return files::ReadPng(std::string_view(bytes.data(), static_cast<std::size_t>(bytes.size())));
}

// Every text chunk but the program's name.
std::vector<files::PngText> TextsButSoftware(const files::DecodedPicture& picture) {
  std::vector<files::PngText> texts;
  for (const files::PngText& text : picture.texts) {
    // Software is checked separately, only by its prefix, so it is left out of the whole-list
    // comparison of the two pictures' texts.
    if (text.keyword != "Software") {
      texts.push_back(text);
    }
  }
  return texts;
}

}  // namespace

// All state lives in ExportTestWindow. It is opened in init and closed in cleanup, so each row
// starts from a new form and its own folder.
class WindowExportTest final : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void FinishedExportEqualsTheRenderer_data();
  void FinishedExportEqualsTheRenderer();
  void CancelledExportLeavesNothing();
  void DialogStartsFromTheWork();

 private:
  QString Path(const QString& name) const { return window_.Path(name); }

  ExportTestWindow window_;
};

void WindowExportTest::init() { window_.Open(); }

void WindowExportTest::cleanup() { window_.Close(); }

// Each row gives the export side, scheme id, colour multiplier, extra Runs, an optional view side
// and an optional quality. Side 500 is the plot's own side. Only the last row asks for a quality,
// which must add Runs.
void WindowExportTest::FinishedExportEqualsTheRenderer_data() {
  QTest::addColumn<int>("side");
  QTest::addColumn<int>("scheme");
  QTest::addColumn<int>("multiplier");
  QTest::addColumn<int>("runs");
  QTest::addColumn<double>("viewSide");  // 0: the whole plot
  QTest::addColumn<double>("quality");   // 0: none
  QTest::newRow("plot side, as the work looks") << 500 << 3 << 9 << 0 << 0.0 << 0.0;
  QTest::newRow("larger, other scheme and a Run more") << 640 << 7 << 9 << 1 << 0.0 << 0.0;
  QTest::newRow("larger, other multiplier") << 1000 << 0 << 40 << 0 << 0.0 << 0.0;
  QTest::newRow("a view at the plot's side") << 500 << 3 << 9 << 0 << 125.5 << 0.0;
  QTest::newRow("a view, larger, by quality") << 700 << 3 << 9 << 0 << 200.0 << 3.0;
}

void WindowExportTest::FinishedExportEqualsTheRenderer() {
  QFETCH(int, side);
  QFETCH(int, scheme);
  QFETCH(int, multiplier);
  QFETCH(int, runs);
  QFETCH(double, viewSide);
  QFETCH(double, quality);
  // Builds the work in a fixed order: triangle, travel end 0.52 and a step, a Run, scheme 3 with
  // multiplier 9, a forced redraw, then one dot. This way the recipe also holds actions after its
  // last Run.
  window_.PlaceTriangle();
  Controls(*window_.form).TrackBarTo->setValue(52);
  Controls(*window_.form).TrackBarStep->setValue(10);
  Controls(*window_.form).ButtonRun->click();
  Controls(*window_.form).RadioGroupColorItems->button(3)->click();
  Controls(*window_.form).TrackBarColorMultiplier->setValue(9);
  window_.form->RedrawTimerTimer();
  window_.form->PlotMouseDown(Qt::LeftButton, {}, 100, 100);  // a dot after the render

  // The settings follow the row's columns. view and quality stay empty unless the row gives a
  // positive value.
  session::ExportSettings settings{side, static_cast<std::uint8_t>(scheme), multiplier, runs};
  if (viewSide > 0.0) {
    settings.view = PlotView{100.25, 150.0, viewSide};
  }
  if (quality > 0.0) {
    settings.quality = quality;
  }
  // ExportRecipe turns the window's history into the recipe the export renders. The requested view
  // must reach it unchanged.
  const session::Recipe expected =
      session::ExportRecipe(window_.form->Session().History(), settings);
  QCOMPARE(expected.view, settings.view);
  const auto runsIn = [](const session::Recipe& recipe) {
    return std::count_if(recipe.actions.begin(), recipe.actions.end(), [](const auto& action) {
      return std::holds_alternative<session::Run>(action);
    });
  };
  if (quality > 0.0) {  // the quality chose the further Runs
    QVERIFY(runsIn(expected) > runsIn(window_.form->Session().History()) + 1);
  }
  // The spy is attached before the action is triggered, so the finishing signal cannot be missed.
  // An empty first argument and a false second argument mark a completed export.
  QSignalSpy finished(window_.form.get(), &PlotForm::ExportFinished);
  window_.dialogs.exportRequest = ExportRequest{settings, Path("large")};
  window_.form->Actions().ActionExportPicture->trigger();
  QVERIFY(finished.wait(60000));
  QCOMPARE(finished.front().at(0).toString(), QString());
  QCOMPARE(finished.front().at(1).toBool(), false);
  // Only large.png may be in the folder, hidden entries included, so the export leaves no side
  // file behind.
  QCOMPARE(QDir(window_.folder->path()).entryList(QDir::Files | QDir::Hidden),
           QStringList{"large.png"});

  // The renderer replays the same recipe at that side.
  QFile recipe(Path("recipe.json"));
  QVERIFY(recipe.open(QIODevice::WriteOnly));
  // The recipe is serialized again from the same history and settings. The renderer program then
  // replays it at the same side into rendered.png.
  recipe.write(QByteArray::fromStdString(session::SerializeRecipe(
      session::ExportRecipe(window_.form->Session().History(), settings))));
  recipe.close();
  QProcess renderer;
  renderer.start(QStringLiteral(CHAOSPLANE_RENDER_PROGRAM),
                 {"--replay", Path("recipe.json"), "--size", QString::number(side), "--output",
                  Path("rendered.png")});
  QVERIFY(renderer.waitForFinished(60000));
  QCOMPARE(renderer.exitCode(), 0);

  const files::PngReadResult exported = ReadPicture(Path("large.png"));
  const files::PngReadResult rendered = ReadPicture(Path("rendered.png"));
  QVERIFY2(exported.picture.has_value(), exported.error.c_str());
  QVERIFY2(rendered.picture.has_value(), rendered.error.c_str());
  QCOMPARE(exported.picture->width, side);
  QCOMPARE(exported.picture->height, side);
  // The pixel bytes and every text but Software must match the renderer's picture.
  QVERIFY(exported.picture->rgb == rendered.picture->rgb);
  QVERIFY(TextsButSoftware(*exported.picture) == TextsButSoftware(*rendered.picture));
  QVERIFY(files::FindPngText(exported.picture->texts, "Software")
              .value_or("")
              .starts_with("chaosplane "));
  // A size text is expected exactly when the side differs from the 500 plot side.
  QCOMPARE(files::FindPngText(exported.picture->texts, "size").has_value(), side != 500);
}

// A long export: the window keeps working while it runs, and Cancel in its
// progress dialog leaves the folder as it was.
void WindowExportTest::CancelledExportLeavesNothing() {
  // Travel from 0.01 to 2.00 at side 4000 makes the export long enough to still be running after
  // the 300 ms wait below.
  window_.PlaceTriangle();
  Controls(*window_.form).TrackBarFrom->setValue(1);
  Controls(*window_.form).TrackBarTo->setValue(200);
  QSignalSpy finished(window_.form.get(), &PlotForm::ExportFinished);
  QVERIFY(window_.form->ExportPicture({4000, 0, 1, 1}, Path("cancelled.png")));
  QVERIFY(window_.form->RunningExport() != nullptr);
  // A second export is refused while the first one is still running.
  QVERIFY(!window_.form->ExportPicture({600, 0, 1, 0}, Path("second.png")));
  QTest::qWait(300);
  QVERIFY(finished.isEmpty());
  QVERIFY(window_.form->RunningExport()->Dialog().isVisible());
  QVERIFY(!PlotPicture(*window_.form).isNull());  // the window paints meanwhile
  // After the cancel, the signal's second argument is true, no error is shown, and the folder has
  // no entries at all. RunningExport is polled with QTRY because it may still be set when the
  // signal arrives.
  window_.CancelExport();
  QVERIFY(finished.wait(60000));
  QCOMPARE(finished.front().at(1).toBool(), true);
  QVERIFY(window_.dialogs.errors.isEmpty());
  QCOMPARE(QDir(window_.folder->path())
               .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
           QStringList());
  QTRY_VERIFY(window_.form->RunningExport() == nullptr);
}

// No exportRequest is scripted, so the action only records the dialog's starting values: the
// current scheme and multiplier, zero Runs, and a side of at least the 500 plot side.
void WindowExportTest::DialogStartsFromTheWork() {
  Controls(*window_.form).RadioGroupColorItems->button(5)->click();
  Controls(*window_.form).TrackBarColorMultiplier->setValue(12);
  window_.form->Actions().ActionExportPicture->trigger();  // answered with nothing: no export
  QVERIFY(window_.dialogs.exportStart.has_value());
  QCOMPARE(window_.dialogs.exportStart->scheme, 5);
  QCOMPARE(window_.dialogs.exportStart->colorMultiplier, 12);
  QCOMPARE(window_.dialogs.exportStart->runs, 0);
  QVERIFY(window_.dialogs.exportStart->side >= 500);
  QVERIFY(window_.form->RunningExport() == nullptr);
}

}  // namespace chaosplane

QTEST_MAIN(chaosplane::WindowExportTest)
#include "window_export_test.moc"
