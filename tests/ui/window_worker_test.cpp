// SPDX-License-Identifier: MIT
// The window's work on its worker: a long Run leaves the window answering,
// Stop ends it between passes with the passes walked kept and recorded, and
// the renderer's replay of that recipe gives the window's picture.
#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <functional>
#include <memory>

#include "counting_tone.h"
#include "files/png_reader.h"
#include "session/recipe.h"
#include "session/replay.h"
#include "ui/main_window.h"
#include "ui/paint_box.h"
#include "ui/session_job.h"
#include "ui/track_bar.h"
#include "window_test_support.h"

namespace chaosplane {
namespace {

// The longest sweep the sliders make: 0.01 to 2.00 by 0.001.
constexpr std::int32_t kLongRunPasses = 1991;

files::PngReadResult ReadPicture(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return {std::nullopt, "cannot read " + path.toStdString()};
  }
  const QByteArray bytes = file.readAll();
  return files::ReadPng(std::string_view(bytes.data(), static_cast<std::size_t>(bytes.size())));
}

// Calls what once the event loop runs again, with the job under way.
void OnceRunning(const std::function<void()>& what) { QTimer::singleShot(0, what); }

}  // namespace

class WindowWorkerTest final : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void StopKeepsThePassesWalked_data();
  void StopKeepsThePassesWalked();
  void AStoppedRunReplaysAsTheRendererDoes();
  void ProbeMenusAndCloseAnswerDuringARun();
  void AShortRunStaysOnTheWindowsThread();
  void SweepValuesOffTheGridReplayExactly();
  void ALongOpenEndsWithTheReplayedSession();

 private:
  PlotForm& Form() { return window_->Form(); }
  void PlaceTriangleAndQuickRun();
  // A Run of every pass the sliders allow, in pieces of one pass.
  void StartLongRun();
  void WaitForTheJob();
  QString Path(const QString& name) const { return folder_->filePath(name); }

  std::unique_ptr<QTemporaryDir> folder_;
  std::unique_ptr<CountingTone> tone_;
  ScriptedDialogs dialogs_;
  std::unique_ptr<MainWindow> window_;
};

void WindowWorkerTest::init() {
  folder_ = std::make_unique<QTemporaryDir>();
  QVERIFY(folder_->isValid());
  tone_ = std::make_unique<CountingTone>();
  dialogs_ = ScriptedDialogs();
  window_ = std::make_unique<MainWindow>(*tone_);
  Form().SetDialogs(dialogs_);
  window_->show();
  QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

void WindowWorkerTest::cleanup() {
  window_.reset();
  tone_.reset();
  folder_.reset();
}

void WindowWorkerTest::PlaceTriangleAndQuickRun() {
  Form().PlotMouseDown(Qt::LeftButton, {}, 250, 20);
  Form().PlotMouseDown(Qt::LeftButton, {}, 20, 480);
  Form().PlotMouseDown(Qt::LeftButton, {}, 480, 480);
  Controls(Form()).ButtonRun->click();  // one pass, on the window's thread
  QVERIFY(!Form().JobRunning());
}

void WindowWorkerTest::StartLongRun() {
  Form().SetRunPieceSteps(StepsPerPass);
  Controls(Form()).TrackBarFrom->setValue(1);
  Controls(Form()).TrackBarTo->setValue(200);
  Controls(Form()).TrackBarStep->setValue(1);
  Controls(Form()).ButtonRun->click();
  QVERIFY(Form().JobRunning());
}

void WindowWorkerTest::WaitForTheJob() {
  QSignalSpy ended(&Form().Job(), &SessionJob::Ended);
  QVERIFY(!Form().JobRunning() || ended.wait(120000));
  QVERIFY(!Form().JobRunning());
}

void WindowWorkerTest::StopKeepsThePassesWalked_data() {
  QTest::addColumn<bool>("escape");
  QTest::newRow("the Stop button") << false;
  QTest::newRow("Escape") << true;
}

// While the Run runs its button reads Stop in its place, and the controls
// that would change the session are disabled; a stop ends it after the pass
// under way, with the passes walked in the counts and in the recipe.
void WindowWorkerTest::StopKeepsThePassesWalked() {
  QFETCH(bool, escape);
  PlaceTriangleAndQuickRun();
  const std::int64_t before = Form().State().Iterations;
  const QRect runPlace = Controls(Form()).ButtonRun->geometry();
  StartLongRun();
  QCOMPARE(Controls(Form()).ButtonRun->text(), QStringLiteral("Stop"));
  QCOMPARE(Controls(Form()).ButtonRun->geometry(), runPlace);
  QVERIFY(Controls(Form()).ButtonRun->isEnabled());
  QVERIFY(!Controls(Form()).ButtonReset->isEnabled());
  QVERIFY(!Controls(Form()).TrackBarFrom->isEnabled());
  QVERIFY(!Form().Actions().ActionSave->isEnabled());
  QVERIFY(!Form().Actions().ActionOpen->isEnabled());
  QVERIFY(!Form().Actions().ActionRun->isEnabled());
  QVERIFY(Form().Actions().ActionStop->isEnabled());
  OnceRunning([this, escape] {
    if (escape) {
      QTest::keyClick(window_.get(), Qt::Key_Escape);
    } else {
      Controls(Form()).ButtonRun->click();
    }
  });
  WaitForTheJob();
  const auto& actions = Form().Session().History().actions;
  const auto* stopped = std::get_if<session::StoppedRun>(&actions.back());
  QVERIFY(stopped != nullptr);
  QVERIFY(stopped->passes >= 1);
  QVERIFY(stopped->passes < kLongRunPasses);
  QCOMPARE(Form().State().Iterations - before, std::int64_t{stopped->passes} * StepsPerPass);
  QCOMPARE(Form().Session().Passes(), std::int64_t{1} + stopped->passes);
  QCOMPARE(Controls(Form()).ButtonRun->text(), QStringLiteral("Run"));
  QVERIFY(Controls(Form()).ButtonReset->isEnabled());
  QVERIFY(Form().Actions().ActionSave->isEnabled());
  QVERIFY(!Form().Actions().ActionStop->isEnabled());
  QCOMPARE(tone_->Calls().size(), 2U);
  QVERIFY(ShowsSurface(PlotPicture(Form()), Form().PlotImage()));
  QCOMPARE(Controls(Form()).progressBar->value(), 0);
  QVERIFY(window_->isWindowModified());
}

// The window's picture of a stopped Run, saved, and the renderer's replay of
// the recipe in it are the same pixel for pixel; so is the session's own
// replay, counters and generator included.
void WindowWorkerTest::AStoppedRunReplaysAsTheRendererDoes() {
  PlaceTriangleAndQuickRun();
  StartLongRun();
  OnceRunning([this] { Form().StopJob(); });
  WaitForTheJob();
  QVERIFY(std::holds_alternative<session::StoppedRun>(Form().Session().History().actions.back()));
  const std::optional<session::SessionModel> replayed = session::Replay(Form().Session().History());
  QVERIFY(replayed.has_value());
  QCOMPARE(replayed->State().Iterations, Form().State().Iterations);
  QVERIFY(replayed->Generator() == Form().Session().Generator());
  QVERIFY(ShowsSurface(PlotPicture(Form()), replayed->Picture()));

  QVERIFY(Form().SaveFile(Path("stopped.png")));
  QProcess renderer;
  renderer.start(QStringLiteral(CHAOSPLANE_RENDER_PROGRAM),
                 {"--replay", Path("stopped.png"), "--output", Path("rendered.png")});
  QVERIFY(renderer.waitForFinished(120000));
  QCOMPARE(renderer.exitCode(), 0);
  const files::PngReadResult saved = ReadPicture(Path("stopped.png"));
  const files::PngReadResult rendered = ReadPicture(Path("rendered.png"));
  QVERIFY2(saved.picture.has_value(), saved.error.c_str());
  QVERIFY2(rendered.picture.has_value(), rendered.error.c_str());
  QVERIFY(saved.picture->rgb == rendered.picture->rgb);
}

// During the Run the probe reads the counts shown, the menus open, and Close
// asks to stop the Run first: No keeps both, Yes stops it, keeps its passes
// and goes on to the unsaved-work question.
void WindowWorkerTest::ProbeMenusAndCloseAnswerDuringARun() {
  PlaceTriangleAndQuickRun();
  const std::int32_t shown = ProbeHits(Form().State(), 250, 250);
  StartLongRun();
  bool probed = false;
  bool menuAnswered = false;
  bool keptOpen = false;
  OnceRunning([&] {
    QSignalSpy pointer(&Form(), &PlotForm::PointerMoved);
    QTest::mouseMove(Controls(Form()).plot, QPoint(250, 250));
    probed = !pointer.isEmpty() &&
             pointer.back().at(2).toString() == Controls(Form()).EditProbe->text() &&
             Controls(Form()).EditProbe->text() == QString::number(shown);
    menuAnswered = Form().Actions().ActionStop->isEnabled() &&
                   !Form().Actions().ActionExportPicture->isEnabled();
    dialogs_.stopAnswer = false;
    window_->close();
    keptOpen = window_->isVisible() && Form().JobRunning();
    dialogs_.stopAnswer = true;
    dialogs_.unsavedAnswer = UnsavedWorkAnswer::Discard;
    window_->close();
  });
  QTRY_VERIFY_WITH_TIMEOUT(!window_->isVisible(), 120000);
  QVERIFY(probed);
  QVERIFY(menuAnswered);
  QVERIFY(keptOpen);
  QCOMPARE(dialogs_.stopAsked, (QStringList{"Run", "Run"}));
  QCOMPARE(dialogs_.unsavedAsked, 1);
  QVERIFY(!Form().JobRunning());
  QVERIFY(std::holds_alternative<session::StoppedRun>(Form().Session().History().actions.back()));
}

// A Run of few passes ends before the click returns, as it always has.
void WindowWorkerTest::AShortRunStaysOnTheWindowsThread() {
  PlaceTriangleAndQuickRun();
  Controls(Form()).TrackBarTo->setValue(60);
  Controls(Form()).TrackBarStep->setValue(10);
  QSignalSpy running(&Form(), &PlotForm::JobRunningChanged);
  Controls(Form()).ButtonRun->click();
  QVERIFY(!Form().JobRunning());
  QVERIFY(running.isEmpty());
  QVERIFY(std::holds_alternative<session::Run>(Form().Session().History().actions.back()));
  QVERIFY(Form().State().Iterations > std::int64_t{10} * StepsPerPass);
}

// Typed sweep values off the sliders' grids: the sliders go to the nearest
// marks, the read-outs show them rounded, and the session and the recipe keep
// the typed values, so that the renderer's replay of the saved picture gives
// the window's picture.
void WindowWorkerTest::SweepValuesOffTheGridReplayExactly() {
  PlaceTriangleAndQuickRun();
  dialogs_.sweep = SweepValues{0.618, 0.7071, 0.0137};
  Form().Actions().ActionSweepValues->trigger();
  QCOMPARE(Form().State().TravelFrom, 0.618);
  QCOMPARE(Form().State().TravelTo, 0.7071);
  QCOMPARE(Form().State().TravelStep, 0.0137);
  QCOMPARE(Controls(Form()).TrackBarFrom->value(), 62);
  QCOMPARE(Controls(Form()).TrackBarTo->value(), 71);
  QCOMPARE(Controls(Form()).TrackBarStep->value(), 14);
  QCOMPARE(Controls(Form()).EditFrom->text(), QStringLiteral("0.62"));
  QCOMPARE(Controls(Form()).EditStep->text(), QStringLiteral("0.014"));
  QVERIFY(window_->isWindowModified());
  Controls(Form()).ButtonRun->click();
  WaitForTheJob();
  const auto& actions = Form().Session().History().actions;
  QVERIFY(std::find(actions.begin(), actions.end(),
                    session::Action{session::SetTravelFrom{0.618}}) != actions.end());
  QVERIFY(Form().SaveFile(Path("typed.png")));
  QProcess renderer;
  renderer.start(QStringLiteral(CHAOSPLANE_RENDER_PROGRAM),
                 {"--replay", Path("typed.png"), "--output", Path("rendered.png")});
  QVERIFY(renderer.waitForFinished(120000));
  QCOMPARE(renderer.exitCode(), 0);
  const files::PngReadResult saved = ReadPicture(Path("typed.png"));
  const files::PngReadResult rendered = ReadPicture(Path("rendered.png"));
  QVERIFY2(saved.picture.has_value() && rendered.picture.has_value(), rendered.error.c_str());
  QVERIFY(saved.picture->rgb == rendered.picture->rgb);
  // The session's own replay of the recipe gives the same picture.
  const std::optional<session::SessionModel> replayed = session::Replay(Form().Session().History());
  QVERIFY(replayed.has_value());
  QCOMPARE(replayed->State().Iterations, Form().State().Iterations);
  QVERIFY(ShowsSurface(PlotPicture(Form()), replayed->Picture()));
}

// A long replay on the worker, left to end, hands over the session a replay
// of its recipe gives, stopped Run included, and shows it as opened.
void WindowWorkerTest::ALongOpenEndsWithTheReplayedSession() {
  const QByteArray text = R"({"format": "chaosplane-recipe", "version": 1, "actions": [
      {"action": "vertex", "x": 10, "y": 490}, {"action": "vertex", "x": 490, "y": 490},
      {"action": "vertex", "x": 250, "y": 10}, {"action": "from", "value": 0.01},
      {"action": "to", "value": 2.0}, {"action": "run"}, {"action": "stopped-run", "passes": 700}]})";
  QFile file(Path("long.json"));
  QVERIFY(file.open(QIODevice::WriteOnly));
  QCOMPARE(file.write(text), text.size());
  file.close();
  QVERIFY(Form().OpenFile(Path("long.json")));
  QVERIFY(Form().JobRunning());
  QCOMPARE(Controls(Form()).ButtonRun->text(), QStringLiteral("Stop"));
  WaitForTheJob();
  const session::ParsedRecipe parsed =
      session::ParseRecipe(std::string_view(text.data(), static_cast<std::size_t>(text.size())));
  QVERIFY(parsed.recipe.has_value());
  const std::optional<session::SessionModel> replayed = session::Replay(*parsed.recipe);
  QVERIFY(replayed.has_value());
  QCOMPARE(Form().State().Iterations, std::int64_t{(kLongRunPasses + 700) * StepsPerPass});
  QCOMPARE(Form().State().Iterations, replayed->State().Iterations);
  QVERIFY(Form().Session().Generator() == replayed->Generator());
  QVERIFY(Form().Session().History() == *parsed.recipe);
  QVERIFY(ShowsSurface(PlotPicture(Form()), replayed->Picture()));
  QCOMPARE(Controls(Form()).TrackBarFrom->value(), 1);
  QCOMPARE(Controls(Form()).ButtonRun->text(), QStringLiteral("Run"));
  QVERIFY(!window_->isWindowModified());
  QVERIFY(dialogs_.errors.isEmpty());
}

}  // namespace chaosplane

QTEST_MAIN(chaosplane::WindowWorkerTest)
#include "window_worker_test.moc"
