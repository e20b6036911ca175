// SPDX-License-Identifier: MIT
// Save, open, copy and undo in the window, through its keyboard shortcuts, with
// the dialogs answered by the test.
#include <sys/resource.h>

#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <csignal>
#include <cstring>
#include <memory>

#include "counting_tone.h"
#include "files/png_reader.h"
#include "files/png_writer.h"
#include "session/recipe_file.h"
#include "ui/paint_box.h"
#include "ui/track_bar.h"
#include "ui/window_dialogs.h"
#include "window_test_support.h"

namespace chaosplane {
namespace {

// Gives an empty array when the file cannot be opened, so a comparison with expected bytes fails
// instead of stopping the test here.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Truncate makes shorter content fully replace an older file. A failed check here returns from
// this helper only, with the failure recorded for the test.
void WriteAll(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  QCOMPARE(file.write(bytes), bytes.size());
}

// The decoded rgb holds three bytes per pixel, row by row. Pixel (x, y) starts at (y * width + x)
// * 3; for example x 2, y 1 at width 500 gives 1506.
QImage ToImage(const files::DecodedPicture& picture) {
  QImage image(picture.width, picture.height, QImage::Format_RGB32);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const auto at = static_cast<std::size_t>((y * picture.width + x) * 3);
      image.setPixel(x, y, qRgb(picture.rgb[at], picture.rgb[at + 1], picture.rgb[at + 2]));
    }
  }
  return image;
}

// Writes no more than a few bytes into any file while it lives, as a full disk
// would (the signal for an oversized write is ignored, so the write fails).
class FileSizeLimit final {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    // The old handler and limit are saved before anything changes, so the destructor can put both
    // back. Only the soft limit is lowered; the hard limit is copied unchanged.
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limit = previous_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  // The limit is restored before the handler, so no oversized write can raise SIGXFSZ once the old
  // handler is back.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
  }
  // Copying is deleted so the saved limit and handler are restored exactly once.
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit previous_{};
  void (*previousHandler_)(int) = nullptr;
};

// Compares the Hits storage of two states byte for byte with memcmp, the length taken from the
// member's own size.
bool SameHits(const PlaneState& a, const PlaneState& b) {
  return std::memcmp(a.Hits.data(), b.Hits.data(), sizeof(a.Hits)) == 0;
}

}  // namespace

// Each slot gets a fresh temporary folder, tone, scripted dialogs and shown PlotForm. Files are
// written only under directory_, so listing it shows exactly what a save or open left behind.
class WindowFilesTest final : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void SaveWritesThePlotWithItsTextsAndRecipe();
  void SaveFailureShowsWhyAndKeepsTheOldFile_data();
  void SaveFailureShowsWhyAndKeepsTheOldFile();
  void CancelledSaveWritesNothing();
  void OpenShowsTheRecipeEndState_data();
  void OpenShowsTheRecipeEndState();
  void BadFileKeepsTheWork_data();
  void BadFileKeepsTheWork();
  void CancelledReplayKeepsTheWork();
  void UndoRemovesTheLastVerticesSinceTheRun();
  void ReadoutTakesNoTypingAndLeavesUndoToTheWindow();

 private:
  // Vertices, two Runs with other settings, a redraw, a scheme and dots after.
  void MakeWork(PlotForm& window);
  // Keys go to the window handle rather than to a widget, so they reach the window's shortcuts.
  // Ctrl is the default modifier.
  void Key(PlotForm& window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier);
  QString Path(const QString& name) const { return directory_->filePath(name); }

  std::unique_ptr<QTemporaryDir> directory_;
  std::unique_ptr<CountingTone> tone_;
  ScriptedDialogs dialogs_;
  std::unique_ptr<PlotForm> form_;
};

// The form must be active before any slot sends keys to it; the scripted dialogs are fresh, so no
// earlier path or error remains.
void WindowFilesTest::init() {
  directory_ = std::make_unique<QTemporaryDir>();
  QVERIFY(directory_->isValid());
  tone_ = std::make_unique<CountingTone>();
  dialogs_ = ScriptedDialogs();
  form_ = std::make_unique<PlotForm>(*tone_);
  form_->SetDialogs(dialogs_);
  form_->show();
  QVERIFY(QTest::qWaitForWindowActive(form_.get()));
}

// Destroys the form first and the folder last, the reverse of init.
void WindowFilesTest::cleanup() {
  form_.reset();
  tone_.reset();
  directory_.reset();
}

void WindowFilesTest::Key(PlotForm& window, Qt::Key key, Qt::KeyboardModifiers modifiers) {
  QTest::keyClick(window.windowHandle(), key, modifiers);
}

void WindowFilesTest::MakeWork(PlotForm& window) {
  // Two left clicks and one right click each place a vertex. The saved vertices text lists them in
  // click order, followed by the later dots.
  window.PlotMouseDown(Qt::LeftButton, {}, 250, 20);
  window.PlotMouseDown(Qt::LeftButton, {}, 20, 480);
  window.PlotMouseDown(Qt::RightButton, {}, 480, 480);
  // Travel is set to 0.45 to 0.47 before the first Run. The second Run keeps it and changes only
  // the step, to 0.002.
  Controls(window).TrackBarFrom->setValue(45);
  Controls(window).TrackBarTo->setValue(47);
  Controls(window).ButtonRun->click();
  window.PlotMouseDown(Qt::LeftButton, {}, 100, 300);
  Controls(window).TrackBarStep->setValue(2);
  Controls(window).ButtonRun->click();
  // Multiplier 7 is redrawn at once. Scheme 3 and multiplier 9 are then set without a redraw, so
  // the saved texts must show 9 and White to Black.
  Controls(window).TrackBarColorMultiplier->setValue(7);
  window.RedrawTimerTimer();
  Controls(window).RadioGroupColorItems->button(3)->click();
  Controls(window).TrackBarColorMultiplier->setValue(9);
  Controls(window).redrawTimer->stop();  // the work ends before the redraw is due
  // The dots after the last Run make the history end in vertices rather than in a Run.
  window.PlotMouseDown(Qt::LeftButton, {}, 300, 200);
  window.PlotMouseDown(Qt::LeftButton, {}, 30, 40);
}

// After one Ctrl+S the folder holds only work.png. Its pixels equal the plot, its texts describe
// the work, and the recipe parsed from the same bytes equals the history.
void WindowFilesTest::SaveWritesThePlotWithItsTextsAndRecipe() {
  MakeWork(*form_);
  dialogs_.savePath = Path("work.png");
  Key(*form_, Qt::Key_S);
  QVERIFY2(dialogs_.errors.isEmpty(), qPrintable(dialogs_.errors.join('\n')));
  QCOMPARE(QDir(directory_->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"work.png"});

  const QByteArray bytes = ReadAll(Path("work.png"));
  const files::PngReadResult png =
      files::ReadPng(std::string_view(bytes.data(), static_cast<std::size_t>(bytes.size())));
  QVERIFY2(png.picture.has_value(), png.error.c_str());
  // ReadPng gives raw RGB bytes, so ToImage builds a QImage that can be compared with the plot.
  QCOMPARE(ToImage(*png.picture), PlotPicture(*form_));
  const auto& texts = png.picture->texts;
  QCOMPARE(files::FindPngText(texts, "vertices"),
           std::optional<std::string>("250,20 20,480 480,480 100,300 300,200 30,40"));
  QCOMPARE(files::FindPngText(texts, "from"), std::optional<std::string>("0.45"));
  QCOMPARE(files::FindPngText(texts, "to"), std::optional<std::string>("0.47"));
  QCOMPARE(files::FindPngText(texts, "step"), std::optional<std::string>("0.002"));
  // runs is 2 for the two Run clicks in MakeWork, and scheme 3 appears by its name.
  QCOMPARE(files::FindPngText(texts, "runs"), std::optional<std::string>("2"));
  QCOMPARE(files::FindPngText(texts, "scheme"), std::optional<std::string>("White to Black"));
  QCOMPARE(files::FindPngText(texts, "color-multiplier"), std::optional<std::string>("9"));
  QVERIFY(files::FindPngText(texts, "Software").value_or("").starts_with("chaosplane "));
  // ParseRecipeFile is given the PNG bytes themselves, so the recipe is read from inside the
  // picture.
  const session::ParsedRecipe recipe = session::ParseRecipeFile(
      std::string_view(bytes.data(), static_cast<std::size_t>(bytes.size())));
  QVERIFY2(recipe.recipe.has_value(), recipe.error.c_str());
  QVERIFY(*recipe.recipe == form_->Session().History());
}

// Three failures: a missing folder, a folder already named like the target, and a write cut short
// by a 64-byte file size limit while old.png exists.
void WindowFilesTest::SaveFailureShowsWhyAndKeepsTheOldFile_data() {
  QTest::addColumn<QString>("target");
  QTest::addColumn<QString>("reason");
  QTest::newRow("folder missing") << "missing/work.png"
                                  << "no file can be created";
  QTest::newRow("target is a folder") << "folder.png"
                                      << "it is a directory";
  QTest::newRow("disk full, old file kept") << "old.png"
                                            << "writing failed";
}

void WindowFilesTest::SaveFailureShowsWhyAndKeepsTheOldFile() {
  QFETCH(QString, target);
  QFETCH(QString, reason);
  // folder.png and old.png are made in every row, so each row also checks that neither of them is
  // altered.
  QVERIFY(QDir(directory_->path()).mkdir("folder.png"));
  const QByteArray old = "an older picture";
  WriteAll(Path("old.png"), old);
  MakeWork(*form_);
  dialogs_.savePath = Path(target);
  {
    // The limit applies only in the disk-full row. It is lifted when the block closes, before the
    // checks read any file; RLIM_INFINITY leaves the other rows unlimited.
    const FileSizeLimit limit(target == "old.png" ? 64 : RLIM_INFINITY);
    Key(*form_, Qt::Key_S);
  }
  // Exactly one error must name the target path and the reason.
  QCOMPARE(dialogs_.errors.size(), 1);
  QVERIFY2(dialogs_.errors[0].contains(Path(target)), qPrintable(dialogs_.errors[0]));
  QVERIFY2(dialogs_.errors[0].contains(reason), qPrintable(dialogs_.errors[0]));
  // old.png must keep its bytes and stay the only file, so a failed save leaves no temporary file
  // behind.
  QCOMPARE(ReadAll(Path("old.png")), old);
  QCOMPARE(QDir(directory_->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"old.png"});
  // The directory named folder.png must still have no entries.
  QVERIFY(QDir(Path("folder.png")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

// The test expects a cleared savePath to act as a cancelled dialog: no error is shown, and the
// folder stays empty, hidden entries included.
void WindowFilesTest::CancelledSaveWritesNothing() {
  MakeWork(*form_);
  dialogs_.savePath.clear();
  Key(*form_, Qt::Key_S);
  QVERIFY(dialogs_.errors.isEmpty());
  QVERIFY(QDir(directory_->path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

// Runs once with the work saved as a picture through SaveFile, and once as a JSON recipe
// serialized from the history.
void WindowFilesTest::OpenShowsTheRecipeEndState_data() {
  QTest::addColumn<QString>("kind");
  QTest::newRow("saved picture") << "png";
  QTest::newRow("JSON recipe") << "json";
}

// A fresh window opens the work of another: controls, read-outs, plane and
// picture match, and the next Run continues alike.
void WindowFilesTest::OpenShowsTheRecipeEndState() {
  QFETCH(QString, kind);
  MakeWork(*form_);
  const QString path = Path("work." + kind);
  if (kind == "png") {
    QVERIFY(form_->SaveFile(path));
  } else {
    WriteAll(path, QByteArray::fromStdString(session::SerializeRecipe(form_->Session().History())));
  }
  // A second form with its own scripted dialogs is built on the same tone, so the first form stays
  // available for comparison.
  PlotForm opened(*tone_);
  ScriptedDialogs openedDialogs;
  openedDialogs.openPath = path;
  opened.SetDialogs(openedDialogs);
  opened.show();
  QVERIFY(QTest::qWaitForWindowActive(&opened));
  opened.PlotMouseDown(Qt::LeftButton, {}, 7, 7);  // work of its own, replaced
  // After Ctrl+O the opened form must match the first in slider values, scheme 3, every read-out
  // text, vertex count, iterations, hits and picture.
  Key(opened, Qt::Key_O);
  QVERIFY2(openedDialogs.errors.isEmpty(), qPrintable(openedDialogs.errors.join('\n')));

  for (const auto& [mine, theirs] :
       {std::pair{Controls(opened).TrackBarFrom, Controls(*form_).TrackBarFrom},
        {Controls(opened).TrackBarTo, Controls(*form_).TrackBarTo},
        {Controls(opened).TrackBarStep, Controls(*form_).TrackBarStep},
        {Controls(opened).TrackBarColorMultiplier, Controls(*form_).TrackBarColorMultiplier}}) {
    QCOMPARE(mine->value(), theirs->value());
  }
  QCOMPARE(Controls(opened).RadioGroupColorItems->checkedId(), 3);
  for (const auto& [mine, theirs] :
       {std::pair{Controls(opened).EditIterations, Controls(*form_).EditIterations},
        {Controls(opened).EditMaxHits, Controls(*form_).EditMaxHits},
        {Controls(opened).EditFrom, Controls(*form_).EditFrom},
        {Controls(opened).EditTo, Controls(*form_).EditTo},
        {Controls(opened).EditStep, Controls(*form_).EditStep},
        {Controls(opened).EditColorScale, Controls(*form_).EditColorScale}}) {
    QCOMPARE(mine->text(), theirs->text());
  }
  QCOMPARE(opened.State().VertexCount, form_->State().VertexCount);
  QCOMPARE(opened.State().Iterations, form_->State().Iterations);
  QVERIFY(SameHits(opened.State(), form_->State()));
  QCOMPARE(PlotPicture(opened), PlotPicture(*form_));
  // The opened work must not leave a redraw pending.
  QVERIFY(!Controls(opened).redrawTimer->isActive());

  // One more Run in each form must keep them equal, max hits read-out included, so the opened
  // state continues exactly as the original.
  Controls(opened).ButtonRun->click();
  Controls(*form_).ButtonRun->click();
  QCOMPARE(Controls(opened).EditMaxHits->text(), Controls(*form_).EditMaxHits->text());
  QVERIFY(SameHits(opened.State(), form_->State()));
  QCOMPARE(PlotPicture(opened), PlotPicture(*form_));
}

// Each row holds content the open must refuse, with an error containing the reason. The valid
// header prefix lets many rows fail on a single bad action.
void WindowFilesTest::BadFileKeepsTheWork_data() {
  QTest::addColumn<QByteArray>("content");
  QTest::addColumn<QString>("reason");
  const QByteArray header = R"({"format": "chaosplane-recipe", "version": 1, "actions": )";
  ImageSurface gray(WindowColor);
  // plain is a valid gray PNG with only a Software text. notRecipe carries a chaosplane-recipe
  // text whose value is not JSON.
  const files::EncodedPng plain = files::EncodePng(gray, {{"Software", "another program"}});
  const files::EncodedPng notRecipe =
      files::EncodePng(gray, {{"chaosplane-recipe", "hello", true, true}});
  QByteArray damaged = QByteArray::fromStdString(plain.bytes);
  // XOR with 0x55 flips bits in the middle byte, so the chunk holding that byte no longer matches
  // its CRC.
  damaged[damaged.size() / 2] = static_cast<char>(damaged[damaged.size() / 2] ^ 0x55);
  QByteArray many = header + "[";
  // The loop runs MaxRecipeActions + 1 times, one redraw action past the limit. Only the first
  // action is written without a leading comma.
  for (std::size_t i = 0; i <= session::MaxRecipeActions; ++i) {
    many += i == 0 ? "{\"action\": \"redraw\"}" : ",{\"action\": \"redraw\"}";
  }
  many += "]}";
  // left(300) keeps only the first 300 bytes of the valid PNG.
  QTest::newRow("truncated PNG") << QByteArray::fromStdString(plain.bytes).left(300) << "truncated";
  QTest::newRow("damaged PNG chunk") << damaged << "damaged";
  QTest::newRow("PNG without recipe") << QByteArray::fromStdString(plain.bytes) << "no recipe";
  QTest::newRow("PNG recipe chunk not JSON")
      << QByteArray::fromStdString(notRecipe.bytes) << "not JSON";
  QTest::newRow("bad JSON") << QByteArray(R"({"format": "chaosplane-recipe", "version": 1,)")
                            << "not JSON";
  QTest::newRow("wrong format") << QByteArray(R"({"format": "other", "version": 1, "actions": []})")
                                << "not a chaosplane recipe";
  QTest::newRow("unknown version")
      << QByteArray(R"({"format": "chaosplane-recipe", "version": 2, "actions": []})")
      << "version 2";
  QTest::newRow("unknown action") << header + R"([{"action": "paint"}]})"
                                  << "unknown action";
  QTest::newRow("travel out of range") << header + R"([{"action": "from", "value": 2.5}]})"
                                       << "0.01 to 2.00";
  QTest::newRow("colour multiplier out of range")
      << header + R"([{"action": "color-multiplier", "value": 1001}]})"
      << "1000";
  // 2147483648 is one past the largest 32-bit signed int, so the error must name the x field.
  QTest::newRow("vertex past 32 bits")
      << header + R"([{"action": "vertex", "x": 2147483648, "y": 0}]})"
      << "\"x\"";
  QTest::newRow("unknown scheme") << header + R"([{"action": "scheme", "name": "Pink"}]})"
                                  << "scheme names";
  QTest::newRow("too many actions") << many << "more than 1000000";
  // 999999 copies of "1," and a final 1 make a million weights, against a limit of 100.
  QTest::newRow("list of a million weights") << header + R"([{"action": "weights", "weights": [)" +
                                                    QByteArray("1,").repeated(999999) + "1]}]}"
                                             << "at most 100 whole numbers";
  QTest::newRow("empty file") << QByteArray() << "the file is empty";
  QTest::newRow("text file") << QByteArray("hello\n") << "neither a PNG picture nor a JSON recipe";
  // The byte is shown escaped, so the message stays valid UTF-8.
  QTest::newRow("raw byte in the recipe") << QByteArray("{\"format\": \"\xb7\"}") << "\\xb7";
}

// The state, history, picture and iterations text are copied before the open. After the single
// error all of them must be unchanged.
void WindowFilesTest::BadFileKeepsTheWork() {
  QFETCH(QByteArray, content);
  QFETCH(QString, reason);
  MakeWork(*form_);
  const QString path = Path("bad.file");
  WriteAll(path, content);
  const PlaneState before = form_->State();
  const session::Recipe history = form_->Session().History();
  const QImage picture = PlotPicture(*form_);
  const QString iterations = Controls(*form_).EditIterations->text();
  dialogs_.openPath = path;
  Key(*form_, Qt::Key_O);
  QCOMPARE(dialogs_.errors.size(), 1);
  QVERIFY2(dialogs_.errors[0].contains(path), qPrintable(dialogs_.errors[0]));
  QVERIFY2(dialogs_.errors[0].contains(reason), qPrintable(dialogs_.errors[0]));
  // The message may hold no replacement character, so bad bytes from the file reach it only in
  // escaped form.
  QVERIFY(!dialogs_.errors[0].contains(QChar::ReplacementCharacter));
  QVERIFY(form_->Session().History() == history);
  QVERIFY(SameHits(form_->State(), before));
  QCOMPARE(form_->State().VertexCount, before.VertexCount);
  // Multiplier 9 and scheme 3 are MakeWork's last settings, so they show that no action from the
  // bad file was applied.
  QCOMPARE(form_->State().ColorMultiplier, 9);
  QCOMPARE(Controls(*form_).TrackBarColorMultiplier->value(), 9);
  QCOMPARE(Controls(*form_).RadioGroupColorItems->checkedId(), 3);
  QCOMPARE(Controls(*form_).EditIterations->text(), iterations);
  QCOMPARE(PlotPicture(*form_), picture);
}

// A replay that runs long goes to the worker, with the Run button as its
// Stop; a stop keeps the work from before the open.
void WindowFilesTest::CancelledReplayKeepsTheWork() {
  // Far longer than a turn of the event loop on any number of cores; a stop
  // ends it after the Runs under way.
  QByteArray longRecipe = R"({"format": "chaosplane-recipe", "version": 1, "actions": [
      {"action": "vertex", "x": 10, "y": 490}, {"action": "vertex", "x": 490, "y": 490},
      {"action": "vertex", "x": 250, "y": 10}, {"action": "from", "value": 0.01},
      {"action": "to", "value": 2.0})";
  for (int run = 0; run < 100; ++run) {
    longRecipe += R"(, {"action": "run"})";
  }
  longRecipe += "]}";
  WriteAll(Path("long.json"), longRecipe);
  MakeWork(*form_);
  const session::Recipe history = form_->Session().History();
  const QImage picture = PlotPicture(*form_);
  // OpenFile returns while the replay is still running, with the Run button turned into Stop and
  // the old picture still shown.
  QVERIFY(form_->OpenFile(Path("long.json")));
  QVERIFY(form_->JobRunning());
  QCOMPARE(Controls(*form_).ButtonRun->text(), QStringLiteral("Stop"));
  QCOMPARE(PlotPicture(*form_), picture);  // the window paints meanwhile
  // The click is queued through a zero-delay timer, so it runs from the event loop during QTRY's
  // waits, as a user's click would.
  QTimer::singleShot(0, this, [this] { Controls(*form_).ButtonRun->click(); });
  // The worker gets up to 120 seconds to finish the Runs already under way.
  QTRY_VERIFY_WITH_TIMEOUT(!form_->JobRunning(), 120000);
  QVERIFY(dialogs_.errors.isEmpty());
  QVERIFY(form_->Session().History() == history);
  QCOMPARE(PlotPicture(*form_), picture);
  // After the stop, no progress dialog and no override cursor may remain.
  QVERIFY(form_->findChild<QProgressDialog*>() == nullptr);
  QVERIFY(QGuiApplication::overrideCursor() == nullptr);
}

// Each undo brings back the pixel under its dot, so undoing every dot since the
// Run gives the rendered picture again; the vertices before the Run stay.
void WindowFilesTest::UndoRemovesTheLastVerticesSinceTheRun() {
  // Three vertices and a Run give the rendered picture that the dots are later compared against.
  form_->PlotMouseDown(Qt::LeftButton, {}, 250, 20);
  form_->PlotMouseDown(Qt::LeftButton, {}, 20, 480);
  form_->PlotMouseDown(Qt::LeftButton, {}, 480, 480);
  Controls(*form_).ButtonRun->click();
  const QImage rendered = PlotPicture(*form_);
  // Dots on painted (not black) cells, so that each undo shows.
  std::array<QPoint, 3> dots{};
  for (std::size_t i = 0; i < dots.size(); ++i) {
    // Dots go on rows 200, 300 and 400. x scans right from 1 to the first pixel that is not black,
    // short of 498, and a right click places each dot.
    const int y = 200 + 100 * static_cast<int>(i);
    int x = 1;
    while (x < 498 && rendered.pixel(x, y) == qRgb(0, 0, 0)) {
      ++x;
    }
    QVERIFY(x < 498);
    dots[i] = QPoint(x, y);
    form_->PlotMouseDown(Qt::RightButton, {}, x, y);
  }
  // 3 vertices plus 3 dots make 6.
  QCOMPARE(form_->State().VertexCount, 6);
  for (std::size_t undone = 1; undone <= dots.size(); ++undone) {
    Key(*form_, Qt::Key_Z);
    QCOMPARE(form_->State().VertexCount, static_cast<std::int32_t>(6 - undone));
    const QImage picture = PlotPicture(*form_);
    for (std::size_t i = 0; i < dots.size(); ++i) {
      // After `undone` undos, the last `undone` dots are gone. With 3 dots and undone 1, only
      // index 2 shows its rendered pixel, while the other two stay black.
      const bool removed = i >= dots.size() - undone;
      QCOMPARE(picture.pixel(dots[i]), removed ? rendered.pixel(dots[i]) : qRgb(0, 0, 0));
    }
  }
  // Once every dot is undone, the picture equals the render.
  QCOMPARE(PlotPicture(*form_), rendered);
  // A fourth undo changes nothing: the count stays 3 and the last vertex is still the one at 480,
  // placed before the Run.
  Key(*form_, Qt::Key_Z);
  QCOMPARE(form_->State().VertexCount, 3);
  QCOMPARE(form_->State().VertexX[2], 480);

  // After Reset a new dot can be undone down to zero vertices, and its cell returns to the 0x80
  // gray background.
  Controls(*form_).ButtonReset->click();
  form_->PlotMouseDown(Qt::LeftButton, {}, 60, 60);
  Key(*form_, Qt::Key_Z);
  QCOMPARE(form_->State().VertexCount, 0);
  QCOMPARE(PlotPicture(*form_).pixel(60, 60), qRgb(0x80, 0x80, 0x80));
}

// The read-outs take no typing, so Ctrl+Z in one undoes the last vertex.
void WindowFilesTest::ReadoutTakesNoTypingAndLeavesUndoToTheWindow() {
  // Digits typed into the probe read-out must leave its text at 0. Ctrl+Z sent while the read-out
  // has focus then removes one of the two vertices instead of editing the text.
  form_->PlotMouseDown(Qt::LeftButton, {}, 60, 60);
  form_->PlotMouseDown(Qt::LeftButton, {}, 70, 70);
  Controls(*form_).EditProbe->setFocus();
  QTest::keyClicks(Controls(*form_).EditProbe, "12");
  QCOMPARE(Controls(*form_).EditProbe->text(), QStringLiteral("0"));
  Key(*form_, Qt::Key_Z);
  QCOMPARE(Controls(*form_).EditProbe->text(), QStringLiteral("0"));
  QCOMPARE(form_->State().VertexCount, 1);
}

}  // namespace chaosplane

QTEST_MAIN(chaosplane::WindowFilesTest)
#include "window_files_test.moc"
