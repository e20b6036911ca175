// SPDX-License-Identifier: MIT
// The faults a new user's audit of the window found, each held by its case:
// Undo and Redo over every change, Save that asks before it replaces a picture
// that is not the document's own, names that are asked about as they are
// written, drops refused before any question, and the small ones.
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtTest>
#include <cstring>
#include <functional>
#include <memory>

#include "counting_tone.h"
#include "files/png_reader.h"
#include "render/scheme_names.h"
#include "session/recipe_file.h"
#include "session/replay.h"
#include "session/sweep_video.h"
#include "ui/export_picture_dialog.h"
#include "ui/export_video_dialog.h"
#include "ui/layout_dialog.h"
#include "ui/main_window.h"
#include "ui/paint_box.h"
#include "ui/track_bar.h"
#include "window_test_support.h"

namespace chaosplane {
namespace {

// A file that cannot be opened reads as empty, so a before-and-after byte comparison still works
// when the file is missing.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Everything a change could alter and Undo must give back.
struct WorkSeen {
  QImage picture;
  session::Recipe history;
  std::vector<std::int32_t> hits;
  // The generator is part of the state, so Undo must give back the random sequence too and not
  // just the picture; a later Run after an Undo depends on it.
  RandomGenerator generator;
  std::int32_t vertices = 0;
  double travelFrom = 0.0;
  std::int32_t colorMultiplier = 0;
  std::string scheme;
  std::vector<std::int32_t> weights;
};

WorkSeen See(PlotForm& form) {
  const PlaneState& state = form.State();
  // Hits and weights are copied into vectors so the snapshot stays fixed while the form changes,
  // and so that == compares them cell by cell.
  return {PlotPicture(form),
          form.Session().History(),
          std::vector<std::int32_t>(state.Hits.Cells().begin(), state.Hits.Cells().end()),
          form.Session().Generator(),
          state.VertexCount,
          state.TravelFrom,
          state.ColorMultiplier,
          state.ColorScheme,
          std::vector<std::int32_t>(state.Weights.begin(), state.Weights.end())};
}

// All but the recipe, which an undone vertex adds its undo to.
bool Same(const WorkSeen& a, const WorkSeen& b) {
  return a.picture == b.picture && a.hits == b.hits && a.generator == b.generator &&
         a.vertices == b.vertices && a.travelFrom == b.travelFrom &&
         a.colorMultiplier == b.colorMultiplier && a.scheme == b.scheme && a.weights == b.weights;
}

// The picture a replay of the window's recipe gives, as the renderer would.
bool ReplayShowsTheSame(const PlotForm& form) {
  // Replay rebuilds a session from the recipe alone; a recipe that fails to replay gives false.
  // The raw pixel bytes, up to the size of the form's image, must match, which shows that the
  // recipe is enough to reproduce the picture on screen.
  const std::optional<session::SessionModel> replayed = session::Replay(form.Session().History());
  return replayed &&
         std::memcmp(replayed->Picture().Pixels().data(), form.PlotImage().Pixels().data(),
                     form.PlotImage().Pixels().size_bytes()) == 0;
}

}  // namespace

// The forward declaration lets Since take the test class by reference before it is defined. The
// two callable types are named at namespace scope so that Q_DECLARE_METATYPE, outside the
// namespace, can register them as data-column types.
class WindowAuditTest;
using Change = std::function<void(PlotForm&, ScriptedDialogs&)>;
using Since = std::function<void(WindowAuditTest&)>;

}  // namespace chaosplane

// Registration lets addColumn and QFETCH carry the lambdas in data rows.
Q_DECLARE_METATYPE(chaosplane::Change)
Q_DECLARE_METATYPE(chaosplane::Since)

namespace chaosplane {

class WindowAuditTest final : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void UndoAndRedoGiveEachChangeBackExactly_data();
  void UndoAndRedoGiveEachChangeBackExactly();
  void ASliderDraggedIsOneChange();
  void ResetMarksTheWorkAndUndoGivesThePictureBack();
  void SaveAsksBeforeReplacingAPictureNotTheDocuments_data();
  void SaveAsksBeforeReplacingAPictureNotTheDocuments();
  void SavingARecipeLeavesThePictureUnsaved();
  void SaveAsAsksAboutTheNameWritten();
  void SaveKeepsTheOpenedPicturesSide();
  void DropsThatCannotOpenAreRefusedBeforeAnyQuestion_data();
  void DropsThatCannotOpenAreRefusedBeforeAnyQuestion();
  void AColourClickThatChangesNothingIsNoChange();
  void OpenClearsTheOldProbe();
  void StatusNotesExpire();
  void RecentFilesLeaveOutTheGoneAndClear();
  void ThePictureDialogChecksBeforeTheFileChooser();
  void TheExportDialogsKeepTheirSettings();
  void TheExportDialogsShowWhatTheyWillMake();
  void TheVideosRecipeHasTheSchemeChosenInEveryPass();
  void TheLayoutMessageNamesWhatIsTicked_data();
  void TheLayoutMessageNamesWhatIsTicked();

 private:
  PlotForm& Form() { return window_->Form(); }
  QString Path(const QString& name) const { return directory_->filePath(name); }
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
    QTest::keyClick(window_->windowHandle(), key, modifiers);
  }
  void Drop(const QMimeData& data);
  // A run picture with three vertices, saved as work.png.
  void SaveARunPicture();

  std::unique_ptr<QTemporaryDir> directory_;
  std::unique_ptr<CountingTone> tone_;
  ScriptedDialogs dialogs_;
  std::unique_ptr<MainWindow> window_;
};

void WindowAuditTest::initTestCase() {
  // Test mode points the standard locations at test directories, and the organisation name gives
  // the default-constructed QSettings a scope that init and cleanup can clear.
  QStandardPaths::setTestModeEnabled(true);
  QCoreApplication::setOrganizationName(QStringLiteral("chaosplane-tests"));
}

void WindowAuditTest::init() {
  // Settings are cleared first so that recent files and export defaults from an earlier case do
  // not leak in. The short redraw delay keeps delayed redraws quick, and waiting for the window to
  // be active lets key clicks reach it.
  QSettings().clear();
  directory_ = std::make_unique<QTemporaryDir>();
  QVERIFY(directory_->isValid());
  tone_ = std::make_unique<CountingTone>();
  dialogs_ = ScriptedDialogs();
  window_ = std::make_unique<MainWindow>(*tone_);
  Form().SetDialogs(dialogs_);
  Form().SetRedrawDelay(kShortRedrawDelay);
  window_->show();
  QVERIFY(QTest::qWaitForWindowActive(window_.get()));
}

void WindowAuditTest::cleanup() {
  // The window goes first because it was built on a reference to the tone, then the tone and the
  // folder; the settings are cleared again for the next case.
  window_.reset();
  tone_.reset();
  directory_.reset();
  QSettings().clear();
}

void WindowAuditTest::Drop(const QMimeData& data) {
  // The enter event comes before the drop, as in a real drag, so the window's enter handling runs
  // first; both are sent synchronously.
  QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, {});
  QCoreApplication::sendEvent(window_.get(), &enter);
  QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, {});
  QCoreApplication::sendEvent(window_.get(), &drop);
}

void WindowAuditTest::SaveARunPicture() {
  // The three clicks place a triangle and the Run fills the picture; the Ctrl+S with a scripted
  // path saves it, so each caller starts from saved, unmodified work.
  Form().PlotMouseDown(Qt::LeftButton, {}, 250, 20);
  Form().PlotMouseDown(Qt::LeftButton, {}, 20, 480);
  Form().PlotMouseDown(Qt::LeftButton, {}, 480, 480);
  Controls(Form()).ButtonRun->click();
  dialogs_.savePath = Path("work.png");
  Key(Qt::Key_S);
  QVERIFY(QFile::exists(Path("work.png")));
  QVERIFY(!window_->isWindowModified());
}

void WindowAuditTest::UndoAndRedoGiveEachChangeBackExactly_data() {
  // The vertex column marks the rows whose Undo appends an UndoVertex to the recipe instead of
  // rolling the recipe back.
  QTest::addColumn<Change>("change");
  QTest::addColumn<bool>("vertex");  // undone by the vertex's own undo, which the recipe records
  QTest::newRow("a vertex clicked on the picture") << Change([](PlotForm& form, ScriptedDialogs&) {
    form.PlotMouseDown(Qt::LeftButton, {}, 120, 300);
  }) << true;
  QTest::newRow("a layout's vertex") << Change([](PlotForm& form, ScriptedDialogs& d) {
    // One typed vertex at (10.5, 20.5) and no multiplier.
    d.layout = LayoutSettings{{{10.5, 20.5}}, std::nullopt};
    form.Actions().ActionPlaceVertices->trigger();
  }) << true;
  QTest::newRow("a layout's sweep ends") << Change([](PlotForm& form, ScriptedDialogs& d) {
    // No vertices, only the multiplier 0.618, which changes the sweep ends.
    d.layout = LayoutSettings{{}, 0.618};
    form.Actions().ActionPlaceVertices->trigger();
  }) << false;
  QTest::newRow("the vertex choice") << Change([](PlotForm& form, ScriptedDialogs& d) {
    // Forbids offset 0 without after-repeat and weights the first vertex 2.
    d.choice = ChoiceSettings{{0}, false, {2, 1, 1}};
    form.Actions().ActionChoiceRule->trigger();
  }) << false;
  QTest::newRow("the travel slider")
      << Change([](PlotForm& form, ScriptedDialogs&) { Controls(form).TrackBarFrom->setValue(80); })
      << false;
  QTest::newRow("the colour slider and its redraw") << Change([](PlotForm& form, ScriptedDialogs&) {
    Controls(form).TrackBarColorMultiplier->setValue(40);
    // The colour slider schedules a redraw, and the wait lasts until that Redraw has reached the
    // recipe, so the change includes it.
    QTRY_VERIFY(std::holds_alternative<session::Redraw>(form.Session().History().actions.back()));
  }) << false;
  QTest::newRow("a scheme") << Change([](PlotForm& form, ScriptedDialogs&) {
    Controls(form).RadioGroupColorItems->button(3)->click();
  }) << false;
  QTest::newRow("a Reset") << Change([](PlotForm& form, ScriptedDialogs&) {
    Controls(form).ButtonReset->click();
  }) << false;
}

// After a Run, so that the picture, the counts and the generator all have
// something to lose; the recipe after each step replays to the picture shown.
void WindowAuditTest::UndoAndRedoGiveEachChangeBackExactly() {
  QFETCH(Change, change);
  QFETCH(bool, vertex);
  Form().PlotMouseDown(Qt::LeftButton, {}, 250, 20);
  Form().PlotMouseDown(Qt::LeftButton, {}, 20, 480);
  Form().PlotMouseDown(Qt::LeftButton, {}, 480, 480);
  Controls(Form()).ButtonRun->click();
  const WorkSeen before = See(Form());
  change(Form(), dialogs_);
  const WorkSeen after = See(Form());
  // The change must alter something, or the Undo checks below would pass without proving anything.
  QVERIFY(!Same(before, after));
  QVERIFY(Form().Changes().CanUndo());

  Key(Qt::Key_Z);
  QVERIFY(Same(See(Form()), before));
  // A vertex's Undo is recorded as a new action, while every other Undo leaves the recipe as it
  // was before the change.
  if (vertex) {
    session::Recipe undone = after.history;
    undone.actions.push_back(session::UndoVertex{});
    QVERIFY(Form().Session().History() == undone);
  } else {
    QVERIFY(Form().Session().History() == before.history);
  }
  QVERIFY(ReplayShowsTheSame(Form()));
  Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  QVERIFY(Same(See(Form()), after));
  // After a vertex is redone, the recipe holds the undo and the redo as well, so it equals the
  // recorded one only for the other rows.
  QCOMPARE(Form().Session().History() == after.history, !vertex);
  QVERIFY(ReplayShowsTheSame(Form()));
  Key(Qt::Key_Z);
  // Ctrl+Y is a second Redo key; once all has been redone, another press reports that there is
  // nothing to redo.
  Key(Qt::Key_Y);
  QVERIFY(Same(See(Form()), after));
  Key(Qt::Key_Y);
  QCOMPARE(window_->statusBar()->currentMessage(), QStringLiteral("Nothing to redo"));
}

void WindowAuditTest::ASliderDraggedIsOneChange() {
  const WorkSeen start = See(Form());
  // The From slider moves four times and then To moves once. The first Undo takes back only To,
  // leaving From at 0.9, so the four moves count as one change; the second Undo returns From to
  // position 50, shown as 0.50, and the work is unmodified again.
  for (int position = 60; position <= 90; position += 10) {
    Controls(Form()).TrackBarFrom->setValue(position);
  }
  Controls(Form()).TrackBarTo->setValue(120);
  Key(Qt::Key_Z);
  QCOMPARE(Form().State().TravelTo, 0.5);
  QCOMPARE(Form().State().TravelFrom, 0.9);
  Key(Qt::Key_Z);
  QVERIFY(Same(See(Form()), start));
  QVERIFY(Form().Session().History() == start.history);
  QCOMPARE(Controls(Form()).TrackBarFrom->value(), 50);
  QCOMPARE(Controls(Form()).EditFrom->text(), QStringLiteral("0.50"));
  QVERIFY(!window_->isWindowModified());
}

void WindowAuditTest::ResetMarksTheWorkAndUndoGivesThePictureBack() {
  SaveARunPicture();
  const WorkSeen saved = See(Form());
  const QString iterations = Controls(Form()).EditIterations->text();
  const QString maxHits = Controls(Form()).EditMaxHits->text();
  // Reset marks the work modified and fills the plane with grey 0x808080.
  Controls(Form()).ButtonReset->click();
  QVERIFY(window_->isWindowModified());
  QVERIFY(InsideIsAll(PlotPicture(Form()), qRgb(0x80, 0x80, 0x80)));
  // Undo gives back the saved picture, recipe and counts, so the window is again unmodified. The
  // count fields are restored too, and maxHits must not be "0", which shows that the run left a
  // count for Undo to restore.
  Key(Qt::Key_Z);
  QVERIFY(Same(See(Form()), saved));
  QVERIFY(Form().Session().History() == saved.history);
  QVERIFY(!window_->isWindowModified());
  QCOMPARE(Controls(Form()).EditIterations->text(), iterations);
  QCOMPARE(Controls(Form()).EditMaxHits->text(), maxHits);
  QVERIFY(maxHits != QStringLiteral("0"));
}

void WindowAuditTest::SaveAsksBeforeReplacingAPictureNotTheDocuments_data() {
  QTest::addColumn<Since>("since");
  QTest::addColumn<bool>("asks");
  // A vertex placed after the save continues the same picture, so saving replaces the file without
  // a question.
  QTest::newRow("a vertex placed: the same picture, continued")
      << Since([](WindowAuditTest& test) { test.Form().PlotMouseDown(Qt::LeftButton, {}, 9, 9); })
      << false;
  QTest::newRow("a Reset") << Since([](WindowAuditTest& test) {
    Controls(test.Form()).ButtonReset->click();
  }) << true;
  QTest::newRow("a Reset, then a vertex") << Since([](WindowAuditTest& test) {
    Controls(test.Form()).ButtonReset->click();
    test.Form().PlotMouseDown(Qt::LeftButton, {}, 9, 9);
  }) << true;
  QTest::newRow("an Undo past the save") << Since([](WindowAuditTest& test) {
    // The step slider is changed and saved, then undone, so the work is older than the file just
    // written.
    Controls(test.Form()).TrackBarStep->setValue(3);
    test.dialogs_.savePath = test.Path("work.png");
    test.Key(Qt::Key_S);
    test.Key(Qt::Key_Z);
  }) << true;
  QTest::newRow("the file written by someone else") << Since([](WindowAuditTest& test) {
    // A byte appended to the file makes it differ from what the window wrote.
    test.Form().PlotMouseDown(Qt::LeftButton, {}, 9, 9);
    QFile file(test.Path("work.png"));
    QVERIFY(file.open(QIODevice::Append));
    file.write("x");
  }) << true;
}

void WindowAuditTest::SaveAsksBeforeReplacingAPictureNotTheDocuments() {
  QFETCH(Since, since);
  QFETCH(bool, asks);
  SaveARunPicture();
  since(*this);
  const QByteArray bytes = ReadAll(Path("work.png"));
  dialogs_.replaceAnswer = false;
  // With No, the file must stay byte for byte and the work stays modified; with Yes, the second
  // question is recorded and the file is rewritten. Either way the save ends with unmodified work.
  Key(Qt::Key_S);
  QCOMPARE(dialogs_.replaceAsked.size(), asks ? 1 : 0);
  QCOMPARE(ReadAll(Path("work.png")) == bytes, asks);
  if (asks) {
    QVERIFY(window_->isWindowModified());
    dialogs_.replaceAnswer = true;
    Key(Qt::Key_S);
    QCOMPARE(dialogs_.replaceAsked, (QStringList{Path("work.png"), Path("work.png")}));
    QVERIFY(ReadAll(Path("work.png")) != bytes);
  }
  QVERIFY(!window_->isWindowModified());
}

void WindowAuditTest::SavingARecipeLeavesThePictureUnsaved() {
  SaveARunPicture();
  Controls(Form()).ButtonReset->click();
  // A recipe file is not the picture, so the title still names work.png with its [*] marker,
  // Ctrl+S still asks before replacing work.png, and closing asks about unsaved work; Cancel keeps
  // the window open.
  dialogs_.savePath = Path("blank.json");
  Form().Actions().ActionSaveRecipe->trigger();
  QVERIFY(QFile::exists(Path("blank.json")));
  QVERIFY(window_->isWindowModified());
  QCOMPARE(window_->windowTitle(), QStringLiteral("work.png[*] - chaosplane"));
  dialogs_.replaceAnswer = false;
  const QByteArray bytes = ReadAll(Path("work.png"));
  Key(Qt::Key_S);
  QCOMPARE(dialogs_.replaceAsked.size(), 1);
  QCOMPARE(ReadAll(Path("work.png")), bytes);
  dialogs_.unsavedAnswer = UnsavedWorkAnswer::Cancel;
  QVERIFY(!window_->close());
  QCOMPARE(dialogs_.unsavedAsked, 1);
}

// "art.jpg" is written as "art.jpg.png"; a second Save As of "art.jpg" asks
// about that file, which the file chooser knew nothing of.
void WindowAuditTest::SaveAsAsksAboutTheNameWritten() {
  dialogs_.savePath = Path("art.jpg");
  Key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
  QVERIFY(QFile::exists(Path("art.jpg.png")));
  QVERIFY(dialogs_.replaceAsked.isEmpty());
  const QByteArray first = ReadAll(Path("art.jpg.png"));
  // The vertex makes the work differ from the file just written, so the second Save As has
  // something to replace.
  Form().PlotMouseDown(Qt::LeftButton, {}, 9, 9);
  dialogs_.replaceAnswer = false;
  Key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
  QCOMPARE(dialogs_.replaceAsked, QStringList{Path("art.jpg.png")});
  QCOMPARE(ReadAll(Path("art.jpg.png")), first);
  dialogs_.replaceAnswer = true;
  Key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
  QVERIFY(ReadAll(Path("art.jpg.png")) != first);
  // The typed name itself is never created.
  QVERIFY(!QFile::exists(Path("art.jpg")));
}

// A picture exported at 600 and opened is saved at 600 again, from the recipe
// of the work as it now is.
void WindowAuditTest::SaveKeepsTheOpenedPicturesSide() {
  Form().PlotMouseDown(Qt::LeftButton, {}, 250, 20);
  Form().PlotMouseDown(Qt::LeftButton, {}, 20, 480);
  Form().PlotMouseDown(Qt::LeftButton, {}, 480, 480);
  session::ExportSettings settings;
  settings.side = 600;
  settings.runs = 1;
  // One spy serves both waits, because the Save of an opened picture also runs as an export that
  // emits ExportFinished.
  QSignalSpy finished(&Form(), &PlotForm::ExportFinished);
  QVERIFY(Form().ExportPicture(settings, Path("print.png")));
  QVERIFY(finished.wait(60000));
  QVERIFY(Form().OpenFile(Path("print.png")));
  QCOMPARE(Form().DocumentSide(), 600);
  Controls(Form()).RadioGroupColorItems->button(2)->click();
  Form().Actions().ActionSave->trigger();
  QVERIFY(finished.wait(60000));
  QVERIFY(dialogs_.errors.isEmpty());
  // The recipe is read back from the saved PNG, and it must match both the side and the current
  // history.
  const session::RecipeFileRead read =
      session::ReadRecipeFile(QFile::encodeName(Path("print.png")).toStdString());
  QVERIFY2(read.parsed.recipe.has_value(), read.parsed.error.c_str());
  QCOMPARE(read.parsed.pictureSide.value_or(0), 600);
  QVERIFY(*read.parsed.recipe == Form().Session().History());
  QVERIFY(!window_->isWindowModified());
  QCOMPARE(window_->statusBar()->currentMessage(), QStringLiteral("Saved print.png"));
}

void WindowAuditTest::DropsThatCannotOpenAreRefusedBeforeAnyQuestion_data() {
  QTest::addColumn<QStringList>("names");
  QTest::addColumn<QString>("note");
  QTest::newRow("a folder") << QStringList{"folder"}
                            << "folder is a folder, not a picture or recipe";
  QTest::newRow("two files") << QStringList{"a.png", "b.png"}
                             << "Drop one picture or recipe at a time";
  QTest::newRow("a file gone") << QStringList{"gone.png"} << "gone.png is not there";
  QTest::newRow("a file elsewhere")
      << QStringList{"https://example.org/a.png"} << "Only a file on this computer can be opened";
}

void WindowAuditTest::DropsThatCannotOpenAreRefusedBeforeAnyQuestion() {
  QFETCH(QStringList, names);
  QFETCH(QString, note);
  QVERIFY(QDir(directory_->path()).mkdir("folder"));
  // The folder and the two empty files exist for every row, so each refusal rests on the drop
  // itself.
  for (const char* name : {"a.png", "b.png"}) {
    QFile file(Path(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
  }
  // The vertex makes unsaved work, and Discard is scripted, so any question asked would let an
  // open go ahead. The checks require no question, no error dialog, the expected note and the
  // vertex still in place.
  Form().PlotMouseDown(Qt::LeftButton, {}, 30, 30);
  QList<QUrl> urls;
  for (const QString& name : names) {
    // Entries starting with https stay remote URLs; the others become local-file URLs inside the
    // temporary folder.
    urls << (name.startsWith("https:") ? QUrl(name) : QUrl::fromLocalFile(Path(name)));
  }
  QMimeData data;
  data.setUrls(urls);
  dialogs_.unsavedAnswer = UnsavedWorkAnswer::Discard;
  Drop(data);
  QCOMPARE(dialogs_.unsavedAsked, 0);
  QVERIFY(dialogs_.errors.isEmpty());
  QCOMPARE(window_->statusBar()->currentMessage(), note);
  QCOMPARE(Form().State().VertexCount, 1);
}

// A press on the colour slider's thumb leaves its value. The plane is still
// rendered again, to the same picture, so the saved work stays saved and
// there is nothing to undo.
void WindowAuditTest::AColourClickThatChangesNothingIsNoChange() {
  SaveARunPicture();
  const QImage saved = PlotPicture(Form());
  TrackBar& slider = *Controls(Form()).TrackBarColorMultiplier;
  QSignalSpy renders(&Form(), &PlotForm::PlaneRendered);
  QTest::mouseClick(&slider, Qt::LeftButton, {}, ThumbCenter(slider));
  // The slider is taken to be at 1 before the click, so the click leaves it at 1. The render
  // signal still comes, and the picture must equal the saved one; after that a real change must
  // still mark the work modified.
  QCOMPARE(slider.value(), 1);
  QVERIFY(renders.wait(5000));
  QCOMPARE(PlotPicture(Form()), saved);
  QVERIFY(!window_->isWindowModified());
  QVERIFY(!Form().Changes().CanUndo());
  Form().PlotMouseDown(Qt::LeftButton, {}, 9, 9);
  QVERIFY(window_->isWindowModified());
}

void WindowAuditTest::OpenClearsTheOldProbe() {
  SaveARunPicture();
  QTest::mouseMove(Controls(Form()).plot, QPoint(125, 125));
  // QTRY waits until the mouse move has been handled and the readout shows the pointer.
  QTRY_VERIFY(window_->PointerReadout().text().startsWith(QStringLiteral("x 125, y 125")));
  QVERIFY(Form().OpenFile(Path("work.png")));
  // Opening a file clears the readout and sets the probe field back to "0".
  QCOMPARE(window_->PointerReadout().text(), QString());
  QCOMPARE(Controls(Form()).EditProbe->text(), QStringLiteral("0"));
}

void WindowAuditTest::StatusNotesExpire() {
  // With a 50 ms note, the status message must appear at once and clear within the 2 s wait.
  window_->SetNoteDuration(50);
  Form().Actions().ActionCopy->trigger();
  QCOMPARE(window_->statusBar()->currentMessage(), QStringLiteral("Copied the picture"));
  QTRY_COMPARE_WITH_TIMEOUT(window_->statusBar()->currentMessage(), QString(), 2000);
}

void WindowAuditTest::RecentFilesLeaveOutTheGoneAndClear() {
  for (const char* name : {"one.png", "two.png"}) {
    dialogs_.savePath = Path(name);
    Key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
  }
  QVERIFY(QFile::remove(Path("one.png")));
  // Emitting aboutToShow rebuilds the menu, which drops the file that is gone. The menu then holds
  // the remaining file, a separator and Clear Menu.
  emit window_->RecentMenu().aboutToShow();
  QCOMPARE(window_->RecentFiles(), QStringList{Path("two.png")});
  const QList<QAction*> items = window_->RecentMenu().actions();
  QCOMPARE(items.size(), 3);
  QCOMPARE(items[0]->text(), Path("two.png"));
  QVERIFY(items[1]->isSeparator());
  QCOMPARE(items[2]->text(), QStringLiteral("&Clear Menu"));
  items[2]->trigger();
  QVERIFY(window_->RecentFiles().isEmpty());
  QVERIFY(!window_->RecentMenu().isEnabled());
  // A newly built window also finds no recent files, which shows that clearing reaches the stored
  // settings.
  QVERIFY(MainWindow(*tone_).RecentFiles().isEmpty());
}

// A view outside the plot is named in the dialog, which stays open; the file
// chooser comes only after settings that can be exported.
void WindowAuditTest::ThePictureDialogChecksBeforeTheFileChooser() {
  const ExportWork work{Form().Session().History(), std::nullopt};
  session::ExportSettings start;
  start.view = PlotView{400.0, 0.0, 200.0};
  ExportPictureDialog dialog(Form(), start, &work);
  dialog.show();
  // Check leaves the dialog open while the problem label has text. Setting the first spin box, X,
  // to 300 clears the label as soon as it changes, and a second Check accepts the dialog.
  dialog.Check();
  QVERIFY(dialog.isVisible());
  QVERIFY(dialog.Problem().text().startsWith(QStringLiteral("The view must be a square")));
  dialog.findChildren<QDoubleSpinBox*>().at(0)->setValue(300.0);  // X
  QVERIFY(dialog.Problem().text().isEmpty());
  dialog.Check();
  QVERIFY(!dialog.isVisible());
  QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

// Settings accepted and then left at the file chooser are what the dialogs
// start from next time, the video's format too; a new scheme on screen is the
// picture's scheme again.
void WindowAuditTest::TheExportDialogsKeepTheirSettings() {
  session::ExportSettings settings;
  settings.side = 700;
  settings.runs = 3;
  settings.scheme = 0;
  settings.colorMultiplier = 1;
  settings.quality = 5.0;
  // An empty path stands for settings accepted and then cancelled at the file chooser, so no
  // export runs; the second trigger must start from those settings.
  dialogs_.exportRequest = ExportRequest{settings, QString()};
  Form().Actions().ActionExportPicture->trigger();
  QVERIFY(Form().RunningExport() == nullptr);
  Form().Actions().ActionExportPicture->trigger();
  QCOMPARE(dialogs_.exportStart->side, 700);
  QCOMPARE(dialogs_.exportStart->runs, 3);
  QCOMPARE(dialogs_.exportStart->quality.value_or(0.0), 5.0);
  // Choosing scheme 4 on screen changes only the scheme the dialog starts with; the side stays
  // 700.
  Controls(Form()).RadioGroupColorItems->button(4)->click();
  Form().Actions().ActionExportPicture->trigger();
  QCOMPARE(dialogs_.exportStart->scheme, 4);
  QCOMPARE(dialogs_.exportStart->side, 700);

  session::VideoSettings video;
  video.every = 4;
  // The video's every and its .gif suffix are remembered in the same way, and a dialog built with
  // .webm reports that suffix.
  dialogs_.videoRequest = VideoRequest{video, QString(), QStringLiteral(".gif")};
  Form().Actions().ActionExportVideo->trigger();
  Form().Actions().ActionExportVideo->trigger();
  QCOMPARE(dialogs_.videoSuffix, QStringLiteral(".gif"));
  QCOMPARE(dialogs_.videoStart->every, 4);
  QCOMPARE(ExportVideoDialog(Form(), video, nullptr, QStringLiteral(".webm")).Suffix(),
           QStringLiteral(".webm"));
}

// Two Runs of a sweep from 0.50 to 0.52 by 0.01: three passes each.
void WindowAuditTest::TheExportDialogsShowWhatTheyWillMake() {
  Form().PlotMouseDown(Qt::LeftButton, {}, 250, 20);
  Form().PlotMouseDown(Qt::LeftButton, {}, 20, 480);
  Form().PlotMouseDown(Qt::LeftButton, {}, 480, 480);
  // To at 52 and the step slider at 10 give the sweep 0.50, 0.51 and 0.52, three passes. Before
  // any Run there is no time per pass, and one Run to export gives three passes.
  Controls(Form()).TrackBarTo->setValue(52);
  Controls(Form()).TrackBarStep->setValue(10);
  dialogs_.exportRequest.reset();
  Form().Actions().ActionExportPicture->trigger();
  QVERIFY(!dialogs_.exportWork->secondsPerPass);
  session::ExportSettings settings;
  settings.runs = 1;
  QCOMPARE(PictureSummary(*dialogs_.exportWork, settings),
           QStringLiteral("1 Runs in all (0 of the work, 1 further), 3 passes; the time is known "
                          "after a Run"));
  Controls(Form()).ButtonRun->click();
  Controls(Form()).ButtonRun->click();
  Form().Actions().ActionExportPicture->trigger();
  // After two Runs the work counts for two, so one more Run makes three Runs and nine passes, with
  // a time estimate.
  QVERIFY(dialogs_.exportWork->secondsPerPass.value_or(0.0) > 0.0);
  const ExportWork run = *dialogs_.exportWork;
  QVERIFY(PictureSummary(run, settings)
              .startsWith(
                  QStringLiteral("3 Runs in all (2 of the work, 1 further), 9 passes; about ")));
  session::VideoSettings video;
  video.fps = 2.0;
  // Two Runs of three passes are 6 frames, which at 2 fps last 3.0 s.
  QCOMPARE(VideoSummary(run, video), QStringLiteral("6 frames, 3.0 s at 2 fps"));
  video.loop = true;
  QCOMPARE(VideoSummary(run, video), QStringLiteral("10 frames, 5.0 s at 2 fps"));
  video.every = 4;
  QCOMPARE(VideoSummary(run, video), QStringLiteral("2 frames, 1.0 s at 2 fps"));
  ExportVideoDialog dialog(Form(), video, &run);
  QCOMPARE(dialog.Summary().text(), QStringLiteral("2 frames, 1.0 s at 2 fps"));
}

// Two Runs in other schemes: the video's recipe walks the same counts, every
// pass in the scheme chosen; without one it is the work's recipe.
void WindowAuditTest::TheVideosRecipeHasTheSchemeChosenInEveryPass() {
  session::Recipe work;
  work.actions = {session::PlaceVertex{250, 20},
                  session::PlaceVertex{20, 480},
                  session::PlaceVertex{480, 480},
                  session::SetTravelTo{0.52},
                  session::SetTravelStep{0.01},
                  session::ChooseScheme{2},
                  session::Run{},
                  session::ChooseScheme{5},
                  session::Run{}};
  session::VideoSettings settings;
  // Without a scheme the video's recipe is the work's own.
  QVERIFY(session::VideoRecipe(work, settings) == work);
  settings.scheme = 7;
  const session::Recipe filmed = session::VideoRecipe(work, settings);
  session::SessionModel model;
  std::vector<std::string> schemes;
  // The sink runs once per pass and records the scheme in force; two Runs of three passes give
  // six.
  model.SetPassSink([&](std::int32_t, double) { schemes.push_back(model.State().ColorScheme); });
  QVERIFY(session::ReplayActions(model, filmed));
  QCOMPARE(schemes.size(), std::size_t{6});
  for (const std::string& scheme : schemes) {
    QCOMPARE(scheme, std::string(SchemeNames[7]));
  }
  const std::optional<session::SessionModel> walked = session::Replay(work);
  // Equal hits and an equal generator show that the scheme changes the colours only, never the
  // counts or the random sequence.
  QVERIFY(walked && walked->State().Hits == model.State().Hits);
  QVERIFY(walked->Generator() == model.Generator());
}

void WindowAuditTest::TheLayoutMessageNamesWhatIsTicked_data() {
  QTest::addColumn<int>("corners");
  QTest::addColumn<bool>("midpoints");
  QTest::addColumn<bool>("centre");
  QTest::addColumn<QString>("message");
  // 51 corners and 51 midpoints make 102; 100 corners and the centre make 101; 50, 50 and the
  // centre make 101, and the message names both.
  QTest::newRow("midpoints") << 51 << true << false
                             << "With its midpoints the polygon has more than 100 vertices.";
  QTest::newRow("centre") << 100 << false << true
                          << "With its centre the polygon has more than 100 vertices.";
  QTest::newRow("both") << 50 << true << true
                        << "With its midpoints and centre the polygon has more than 100 vertices.";
}

void WindowAuditTest::TheLayoutMessageNamesWhatIsTicked() {
  QFETCH(int, corners);
  QFETCH(bool, midpoints);
  QFETCH(bool, centre);
  QFETCH(QString, message);
  LayoutDialog dialog(nullptr);
  dialog.Corners().setValue(corners);
  dialog.Midpoints().setChecked(midpoints);
  dialog.Centre().setChecked(centre);
  QString error;
  QVERIFY(!dialog.Settings(error));
  QCOMPARE(error, message);
}

}  // namespace chaosplane

// QTEST_MAIN supplies main with a QApplication; the moc include is needed because the Q_OBJECT
// class lives in this .cpp.
QTEST_MAIN(chaosplane::WindowAuditTest)
#include "window_audit_test.moc"
