// SPDX-License-Identifier: MIT
// Export Sweep Video: the same worker, progress and Cancel as the large
// picture; a finished video decodes to the frames of the renderer's replay
// of the work; Cancel, a missing ffmpeg and work without a pass leave nothing
// behind.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdlib>
#include <memory>
#include <string>

#include "export_test_window.h"
#include "session/recipe.h"
#include "session/sweep_video.h"
#include "ui/export_job.h"
#include "ui/export_video_dialog.h"
#include "ui/track_bar.h"
#include "ui/window_text.h"
#include "window_test_support.h"

namespace chaosplane {
namespace {

// The decoded frames' checksums, one line each, without ffmpeg's header; as
// RGB pixels when asked, leaving out a GIF frame's palette, which differs
// with the frames before it.
QStringList FrameChecksums(const QString& video, bool rgb = false) {
  QStringList arguments = {"-v", "error", "-i", video};
  if (rgb) {
    arguments << "-pix_fmt"
              << "rgb24";
  }
  arguments << "-f"
            << "framemd5"
            << "-";
  QProcess ffmpeg;
  ffmpeg.start(QStringLiteral("ffmpeg"), arguments);
  if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) {
    return {QStringLiteral("ffmpeg failed: ") +
            QString::fromLocal8Bit(ffmpeg.readAllStandardError())};
  }
  QStringList sums;
  for (const QString& line : QString::fromLatin1(ffmpeg.readAllStandardOutput()).split('\n')) {
    if (!line.isEmpty() && !line.startsWith('#')) {
      sums << line.section(',', -1).trimmed();
    }
  }
  return sums;
}

QStringList Everything(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// A PATH without ffmpeg while the object lives.
class NoFfmpeg {
 public:
  explicit NoFfmpeg(const QString& folder)
      : path_(std::getenv("PATH") != nullptr ? std::getenv("PATH") : "") {
    ::setenv("PATH", QFile::encodeName(folder).constData(), 1);
  }
  ~NoFfmpeg() { ::setenv("PATH", path_.c_str(), 1); }
  NoFfmpeg(const NoFfmpeg&) = delete;
  NoFfmpeg& operator=(const NoFfmpeg&) = delete;

 private:
  std::string path_;
};

}  // namespace

class WindowVideoTest final : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void FinishedVideoEqualsTheRenderer_data();
  void FinishedVideoEqualsTheRenderer();
  void CancelledVideoLeavesNothing();
  void MissingFfmpegIsNamedAndLeavesNothing();
  void WorkWithoutAPassIsRefused();
  void DialogStartsFromTheLastChoice();
  void DialogReadsItsFields();
  void NamesGetTheFormatsEnding_data();
  void NamesGetTheFormatsEnding();
  void TheFilmIsInTheSchemeChosenAndStartsAtTheReset();

 private:
  QString Path(const QString& name) const { return window_.Path(name); }
  // Three vertices and a Run of three passes, a scheme and a multiplier set.
  void MakeWork();

  std::unique_ptr<QTemporaryDir> outputs_;
  ExportTestWindow window_;
};

void WindowVideoTest::init() { window_.Open(); }

void WindowVideoTest::cleanup() { window_.Close(); }

void WindowVideoTest::MakeWork() {
  window_.PlaceTriangle();
  Controls(*window_.form).TrackBarTo->setValue(55);
  Controls(*window_.form).TrackBarStep->setValue(10);
  Controls(*window_.form).RadioGroupColorItems->button(3)->click();
  Controls(*window_.form).ButtonRun->click();
  Controls(*window_.form).TrackBarColorMultiplier->setValue(9);
  window_.form->RedrawTimerTimer();
  Controls(*window_.form).ButtonRun->click();
}

void WindowVideoTest::FinishedVideoEqualsTheRenderer_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<int>("side");
  QTest::addColumn<double>("fps");
  QTest::addColumn<bool>("totals");
  QTest::addColumn<int>("every");
  QTest::addColumn<bool>("loop");
  QTest::addColumn<int>("frames");  // in the video
  // Two Runs of 6 passes each: 12 frames kept at every 1, 6 at every 2, 4 at
  // every 3, 3 at every 4; there and back, n frames make 2n - 2.
  QTest::newRow("gif, pass frames") << "v.gif" << 500 << 30.0 << false << 1 << false << 12;
  QTest::newRow("gif, every 3, there and back")
      << "v.gif" << 500 << 30.0 << false << 3 << true << 6;
  QTest::newRow("mp4, totals every 2, there and back, larger")
      << "v.mp4" << 640 << 30.0 << true << 2 << true << 10;
  QTest::newRow("webm at 12 fps, every 4, there and back")
      << "v.webm" << 500 << 12.0 << false << 4 << true << 4;
}

void WindowVideoTest::FinishedVideoEqualsTheRenderer() {
  QFETCH(QString, name);
  QFETCH(int, side);
  QFETCH(double, fps);
  QFETCH(bool, totals);
  QFETCH(int, every);
  QFETCH(bool, loop);
  QFETCH(int, frames);
  MakeWork();
  session::VideoSettings settings;
  settings.side = side;
  settings.fps = fps;
  settings.mode = totals ? session::FrameMode::Total : session::FrameMode::Pass;
  settings.every = every;
  settings.loop = loop;
  QSignalSpy finished(window_.form.get(), &PlotForm::ExportFinished);
  window_.dialogs.videoRequest = VideoRequest{settings, Path(name)};
  window_.form->Actions().ActionExportVideo->trigger();
  QVERIFY(finished.wait(60000));
  QCOMPARE(finished.front().at(0).toString(), QString());
  QCOMPARE(finished.front().at(1).toBool(), false);
  QCOMPARE(Everything(window_.folder->path()), QStringList{name});

  // The renderer replays the work's recipe into a video with the same settings.
  outputs_ = std::make_unique<QTemporaryDir>();
  QFile recipe(outputs_->filePath("recipe.json"));
  QVERIFY(recipe.open(QIODevice::WriteOnly));
  recipe.write(
      QByteArray::fromStdString(session::SerializeRecipe(window_.form->Session().History())));
  recipe.close();
  QStringList arguments = {
      "--replay",     recipe.fileName(),         "--video",       outputs_->filePath(name),
      "--size",       QString::number(side),     "--fps",         QString::number(fps),
      "--frame-mode", totals ? "total" : "pass", "--frame-every", QString::number(every)};
  if (loop) {
    arguments << "--loop";
  }
  QProcess renderer;
  renderer.start(QStringLiteral(CHAOSPLANE_RENDER_PROGRAM), arguments);
  QVERIFY(renderer.waitForFinished(60000));
  QCOMPARE(renderer.exitCode(), 0);

  const QStringList exported = FrameChecksums(Path(name));
  QCOMPARE(exported.size(), frames);
  QCOMPARE(exported, FrameChecksums(outputs_->filePath(name)));
}

// After a Reset only the new Runs are filmed: their six passes, not the
// twelve from before it. The scheme chosen colours every frame.
void WindowVideoTest::TheFilmIsInTheSchemeChosenAndStartsAtTheReset() {
  MakeWork();
  Controls(*window_.form).ButtonReset->click();
  window_.PlaceTriangle();
  Controls(*window_.form).ButtonRun->click();
  session::VideoSettings settings;
  settings.scheme = 7;
  QSignalSpy finished(window_.form.get(), &PlotForm::ExportFinished);
  window_.dialogs.videoRequest = VideoRequest{settings, Path("v.gif")};
  window_.form->Actions().ActionExportVideo->trigger();
  QCOMPARE(window_.dialogs.videoStart->scheme.value_or(0), 3);  // the one on screen
  QVERIFY(finished.wait(60000));
  QCOMPARE(finished.front().at(0).toString(), QString());
  const QStringList chosen = FrameChecksums(Path("v.gif"), true);
  QCOMPARE(chosen.size(), 6);

  session::VideoSettings own;
  window_.dialogs.videoRequest = VideoRequest{own, Path("own.gif")};
  window_.form->Actions().ActionExportVideo->trigger();
  QVERIFY(finished.wait(60000));
  const QStringList owned = FrameChecksums(Path("own.gif"), true);
  QCOMPARE(owned.size(), 6);
  for (qsizetype i = 0; i < owned.size(); ++i) {
    QVERIFY(owned[i] != chosen[i]);
  }
}

// A long video: the window keeps working while it is filmed, and Cancel in
// its progress dialog leaves the folder as it was.
void WindowVideoTest::CancelledVideoLeavesNothing() {
  window_.PlaceTriangle();
  Controls(*window_.form).TrackBarFrom->setValue(1);
  Controls(*window_.form).TrackBarTo->setValue(200);
  Controls(*window_.form).ButtonRun->click();
  session::VideoSettings settings;
  settings.loop = true;
  QSignalSpy finished(window_.form.get(), &PlotForm::ExportFinished);
  QVERIFY(window_.form->ExportVideo(settings, Path("cancelled.mp4")));
  QVERIFY(window_.form->RunningExport() != nullptr);
  QVERIFY(!window_.form->ExportVideo(settings, Path("second.mp4")));
  QVERIFY(!window_.form->ExportPicture({600, 0, 1, 0}, Path("second.png")));
  QTest::qWait(500);
  QVERIFY(finished.isEmpty());
  QVERIFY(window_.form->RunningExport()->Dialog().isVisible());
  QVERIFY(!PlotPicture(*window_.form).isNull());  // the window paints meanwhile
  window_.CancelExport();
  QVERIFY(finished.wait(60000));
  QCOMPARE(finished.front().at(1).toBool(), true);
  QVERIFY(window_.dialogs.errors.isEmpty());
  QCOMPARE(Everything(window_.folder->path()), QStringList());
  QTRY_VERIFY(window_.form->RunningExport() == nullptr);
}

void WindowVideoTest::MissingFfmpegIsNamedAndLeavesNothing() {
  MakeWork();
  QSignalSpy finished(window_.form.get(), &PlotForm::ExportFinished);
  {
    const NoFfmpeg path(Path("bin"));
    QVERIFY(window_.form->ExportVideo({}, Path("v.gif")));
    QVERIFY(finished.wait(60000));
  }
  QCOMPARE(finished.front().at(1).toBool(), false);
  QVERIFY(finished.front().at(0).toString().contains("cannot start ffmpeg"));
  QCOMPARE(window_.dialogs.errors.size(), 1);
  QVERIFY2(window_.dialogs.errors.front().contains("install it or put it on the PATH"),
           qPrintable(window_.dialogs.errors.front()));
  QCOMPARE(Everything(window_.folder->path()), QStringList());
}

// No Run, or Runs without a pass: refused with a message before any work.
void WindowVideoTest::WorkWithoutAPassIsRefused() {
  window_.form->PlotMouseDown(Qt::LeftButton, {}, 250, 20);
  QVERIFY(!window_.form->ExportVideo({}, Path("none.gif")));
  Controls(*window_.form).TrackBarFrom->setValue(60);  // From above To: a Run makes no pass
  Controls(*window_.form).ButtonRun->click();
  QVERIFY(!window_.form->ExportVideo({}, Path("none.gif")));
  QCOMPARE(window_.dialogs.errors.size(), 2);
  QVERIFY(window_.dialogs.errors.front().contains("no frame to film"));
  QVERIFY(window_.form->RunningExport() == nullptr);
  QCOMPARE(Everything(window_.folder->path()), QStringList());
}

// The dialog starts from the settings of the last video, at the document's
// name without an ending.
void WindowVideoTest::DialogStartsFromTheLastChoice() {
  MakeWork();
  window_.form->SetLastFolder(window_.folder->path());
  window_.form->Actions().ActionExportVideo->trigger();  // answered with nothing: no export
  QVERIFY(window_.dialogs.videoStart.has_value());
  QCOMPARE(window_.dialogs.videoStart->side, 500);
  QCOMPARE(window_.dialogs.videoStart->loop, false);
  QCOMPARE(window_.dialogs.suggested.back(), Path("fractal"));
  session::VideoSettings settings;
  settings.side = 600;
  settings.every = 3;
  settings.loop = true;
  window_.dialogs.videoRequest = VideoRequest{settings, Path("v.gif")};
  QSignalSpy finished(window_.form.get(), &PlotForm::ExportFinished);
  window_.form->Actions().ActionExportVideo->trigger();
  QVERIFY(finished.wait(60000));
  window_.dialogs.videoRequest.reset();
  window_.form->Actions().ActionExportVideo->trigger();
  QCOMPARE(window_.dialogs.videoStart->side, 600);
  QCOMPARE(window_.dialogs.videoStart->every, 3);
  QCOMPARE(window_.dialogs.videoStart->loop, true);
}

// Each field of the dialog reaches the settings, and the format the ending.
void WindowVideoTest::DialogReadsItsFields() {
  ExportVideoDialog dialog(*window_.form, {});
  const auto spins = dialog.findChildren<QSpinBox*>();
  const auto combos = dialog.findChildren<QComboBox*>();
  QCOMPARE(spins.size(), 2);   // the side, every K
  QCOMPARE(combos.size(), 3);  // the format, what a frame shows, the scheme
  QCOMPARE(dialog.Suffix(), QStringLiteral(".mp4"));
  combos.at(0)->setCurrentIndex(2);
  combos.at(1)->setCurrentIndex(1);
  dialog.findChild<QDoubleSpinBox*>()->setValue(12.5);
  spins.at(0)->setValue(640);
  spins.at(1)->setValue(3);
  dialog.findChild<QCheckBox*>()->setChecked(true);
  const session::VideoSettings settings = dialog.Settings();
  QCOMPARE(dialog.Suffix(), QStringLiteral(".gif"));
  QCOMPARE(settings.fps, 12.5);
  QCOMPARE(settings.side, 640);
  QVERIFY(settings.mode == session::FrameMode::Total);
  QCOMPARE(settings.every, 3);
  QCOMPARE(settings.loop, true);
}

void WindowVideoTest::NamesGetTheFormatsEnding_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("suffix");
  QTest::addColumn<QString>("written");
  QTest::newRow("none") << "film"
                        << ".mp4"
                        << "film.mp4";
  QTest::newRow("its own") << "film.mp4"
                           << ".mp4"
                           << "film.mp4";
  QTest::newRow("its own, capitals") << "FILM.WEBM"
                                     << ".webm"
                                     << "FILM.WEBM";
  QTest::newRow("another format's") << "film.gif"
                                    << ".mp4"
                                    << "film.gif.mp4";
  QTest::newRow("a dotted name") << "film v1.2"
                                 << ".gif"
                                 << "film v1.2.gif";
}

void WindowVideoTest::NamesGetTheFormatsEnding() {
  QFETCH(QString, typed);
  QFETCH(QString, suffix);
  QFETCH(QString, written);
  QCOMPARE(WithSuffix(typed, suffix), written);
}

}  // namespace chaosplane

QTEST_MAIN(chaosplane::WindowVideoTest)
#include "window_video_test.moc"
