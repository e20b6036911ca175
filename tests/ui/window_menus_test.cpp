// SPDX-License-Identifier: MIT
// The program window around the form: its menus and their shortcuts, the
// status bar, the title, the question before unsaved work is lost, dropped
// files and the folders and names the file dialogs start from.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>
#include <memory>

#include "counting_tone.h"
#include "session/recipe.h"
#include "ui/main_window.h"
#include "ui/paint_box.h"
#include "ui/track_bar.h"
#include "window_test_support.h"

namespace chaosplane {
namespace {

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The items of a menu, "&" and separators left out, with their shortcuts.
QStringList Items(const QMenu& menu) {
  QStringList items;
  for (const QAction* action : menu.actions()) {
    if (!action->isSeparator()) {
      QString text = action->text();
      // The copy text loses its ampersands, and PortableText spells shortcuts the same on every
      // platform; an action without a shortcut gives an empty string, so Open Recent comes out as
      // "Open Recent|".
      items << text.remove('&') + "|" + action->shortcut().toString(QKeySequence::PortableText);
    }
  }
  return items;
}

}  // namespace

// Each test gets a fresh window, folder and tone. Its file and unsaved-work questions are answered
// by ScriptedDialogs, so no dialog waits for a person.
class WindowMenusTest final : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void MenusListTheCommandsWithTheirShortcuts();
  void WindowIsTallerByTheBarsOnly();
  void ShortcutsWorkThroughTheMenus();
  void StatusBarShowsPointerAndMessages();
  void TitleShowsTheFileAndUnsavedWork();
  void CloseAsksAboutUnsavedWork_data();
  void CloseAsksAboutUnsavedWork();
  void OpenAsksAboutUnsavedWork();
  void DroppedFileOpensAsOpenDoes();
  void DialogsStartAtTheLastFolderWithAName();
  void SaveRecipeWritesTheHistory();
  void RecentFilesListWhatWasSaved();

 private:
  // Files live in the per-test temporary folder, so nothing survives into the next test.
  QString Path(const QString& name) const { return directory_->filePath(name); }
  // Keys go to the window's QWindow, so they reach the menu shortcuts as typed keys would; Ctrl is
  // the default modifier.
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
    QTest::keyClick(window_->windowHandle(), key, modifiers);
  }
  // Finds a menu-bar entry by its title with ampersands removed; gives nullptr when no such menu
  // exists.
  QMenu* Menu(const QString& title) const;

  std::unique_ptr<QTemporaryDir> directory_;
  // The window is built on a reference to this tone, so cleanup destroys the window before it.
  std::unique_ptr<CountingTone> tone_;
  // Reassigned in init, which brings every counter and recorded list back to zero before the new
  // window is given it.
  ScriptedDialogs dialogs_;
  std::unique_ptr<MainWindow> window_;
};

void WindowMenusTest::initTestCase() {
  // The list of recent files goes to a settings folder of the tests' own.
  QStandardPaths::setTestModeEnabled(true);
  // QSettings takes its location from this name, so it must be set before the first window reads
  // its recent files.
  QCoreApplication::setOrganizationName(QStringLiteral("chaosplane-tests"));
}

void WindowMenusTest::init() {
  directory_ = std::make_unique<QTemporaryDir>();
  QVERIFY(directory_->isValid());
  tone_ = std::make_unique<CountingTone>();
  // Reset before the window is built and handed these dialogs.
  dialogs_ = ScriptedDialogs();
  window_ = std::make_unique<MainWindow>(*tone_);
  window_->Form().SetDialogs(dialogs_);
  window_->show();
  // Waiting for an active window lets the key clicks of each test reach it.
  QVERIFY(QTest::qWaitForWindowActive(window_.get()));
}

void WindowMenusTest::cleanup() {
  // The window goes first because it refers to tone_.
  window_.reset();
  tone_.reset();
  directory_.reset();
  // The next test starts with no recent files; RecentFilesListWhatWasSaved expects a disabled
  // recent menu at start.
  QSettings().clear();
}

QMenu* WindowMenusTest::Menu(const QString& title) const {
  for (QAction* action : window_->menuBar()->actions()) {
    // Only entries that carry a submenu count.
    if (action->menu() != nullptr && action->text().remove('&') == title) {
      return action->menu();
    }
  }
  return nullptr;
}

void WindowMenusTest::MenusListTheCommandsWithTheirShortcuts() {
  QStringList titles;
  for (const QAction* action : window_->menuBar()->actions()) {
    titles << action->text().remove('&');
  }
  // The order of the bar itself is checked, not just the set of titles.
  QCOMPARE(titles, (QStringList{"File", "Edit", "View", "Place", "Run", "Experiment", "Help"}));
  QCOMPARE(Items(*Menu("File")),
           (QStringList{"Open…|Ctrl+O", "Open Recent|", "Save Picture|Ctrl+S",
                        "Save Picture As…|Ctrl+Shift+S", "Save Recipe…|", "Export Large Picture…|",
                        "Export Sweep Video…|", "Quit|Ctrl+Q"}));
  QCOMPARE(Items(*Menu("Edit")), (QStringList{"Undo|Ctrl+Z", "Redo|Ctrl+Shift+Z",
                                              "Copy Picture|Ctrl+C", "Delete Vertex|Del"}));
  QCOMPARE(Items(*Menu("View")), (QStringList{"Show Vertices|", "Whole Plane|Ctrl+0", "Colour…|"}));
  QCOMPARE(Items(*Menu("Place")),
           (QStringList{"Maps…|", "fern|", "sierpinski|", "dragon|", "levy-c|", "maple|", "spiral|",
                        "tree|", "crystal|", "koch|"}));
  QCOMPARE(Items(*Menu("Run")), (QStringList{"Run|Ctrl+R", "Stop|Esc", "Reset|Ctrl+Shift+R"}));
  QCOMPARE(Items(*Menu("Experiment")),
           (QStringList{"Place Vertices…|", "Vertex Choice…|", "Sweep Values…|", "Live|",
                        "Watch the Walk…|"}));
  QCOMPARE(Items(*Menu("Help")), (QStringList{"Keyboard Shortcuts|", "About|"}));
  // Only containment is checked, so the text may hold more lines than these.
  const QString shortcuts = window_->ShortcutsText();
  for (const char* line : {"Ctrl+O: Open…", "Ctrl+S: Save Picture",
                           "Ctrl+Shift+S: Save Picture As…", "Ctrl+Z: Undo", "Ctrl+C: Copy Picture",
                           "Ctrl+R: Run", "Ctrl+Shift+R: Reset", "Esc: Stop", "Ctrl+Q: Quit"}) {
    QVERIFY2(shortcuts.contains(QString::fromUtf8(line)), line);
  }
}

void WindowMenusTest::WindowIsTallerByTheBarsOnly() {
  PlotForm& form = window_->Form();
  // The form keeps the 857 x 539 size it has on its own.
  QCOMPARE(form.size(), QSize(857, 539));
  // geometry().bottom() is the last row of the bar, so the form begins on the very next row.
  QCOMPARE(form.geometry().top(), window_->menuBar()->geometry().bottom() + 1);
  // The extra height is only the menu bar plus the status bar.
  QCOMPARE(window_->height(), window_->menuBar()->height() + 539 + window_->statusBar()->height());
  QCOMPARE(window_->width(), 857);
  // Form coordinates: the Run button sits where it would without the bars.
  QCOMPARE(Controls(form).ButtonRun->geometry(), QRect(545, 24, 75, 25));
}

void WindowMenusTest::ShortcutsWorkThroughTheMenus() {
  PlotForm& form = window_->Form();
  // Two clicks give two vertices. Ctrl+Z then removes one, and the menu's first Edit action, Undo,
  // removes the other.
  form.PlotMouseDown(Qt::LeftButton, {}, 10, 10);
  form.PlotMouseDown(Qt::LeftButton, {}, 20, 20);
  Key(Qt::Key_Z);
  QCOMPARE(form.State().VertexCount, 1);
  window_->menuBar()->actions();
  Menu("Edit")->actions().front()->trigger();
  QCOMPARE(form.State().VertexCount, 0);
  // The name has no ending; the check below expects ".png" to be added.
  dialogs_.savePath = Path("shortcut");
  // Ctrl+Shift+S is Save Picture As…, which asks for the path and uses savePath.
  Key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
  QVERIFY(QFile::exists(Path("shortcut.png")));
  // Ctrl+Q quits, so the window is hidden.
  Key(Qt::Key_Q);
  QVERIFY(!window_->isVisible());
}

void WindowMenusTest::StatusBarShowsPointerAndMessages() {
  PlotForm& form = window_->Form();
  Controls(form).ButtonRun->click();
  QTest::mouseMove(Controls(form).plot, QPoint(125, 125));
  // QTRY waits for the readout to follow the move through the event loop.
  QTRY_COMPARE(window_->PointerReadout().text(), QStringLiteral("x 125, y 125   probe 1"));
  Key(Qt::Key_Z);
  QCOMPARE(window_->statusBar()->currentMessage(), QStringLiteral("Nothing to undo"));
  window_->statusBar()->clearMessage();
  // Exactly MaxVertices clicks raise no message. The one after gives a message naming 100, so this
  // passes only while MaxVertices is 100.
  for (int i = 0; i < MaxVertices; ++i) {
    form.PlotMouseDown(Qt::LeftButton, {}, i, 7);
  }
  QCOMPARE(window_->statusBar()->currentMessage(), QString());
  form.PlotMouseDown(Qt::LeftButton, {}, 300, 300);
  QCOMPARE(window_->statusBar()->currentMessage(),
           QStringLiteral("100 vertices: no more can be placed"));
  Key(Qt::Key_C);
  QCOMPARE(window_->statusBar()->currentMessage(), QStringLiteral("Copied the picture"));
  // The status message names only the file, not its folder.
  dialogs_.savePath = Path("fractal.png");
  Key(Qt::Key_S);
  QCOMPARE(window_->statusBar()->currentMessage(), QStringLiteral("Saved fractal.png"));
}

void WindowMenusTest::TitleShowsTheFileAndUnsavedWork() {
  // "[*]" is Qt's placeholder for the modified mark, shown only while isWindowModified is true.
  QCOMPARE(window_->windowTitle(), QStringLiteral("chaosplane[*]"));
  QVERIFY(!window_->isWindowModified());
  window_->Form().PlotMouseDown(Qt::LeftButton, {}, 30, 30);
  QVERIFY(window_->isWindowModified());
  dialogs_.savePath = Path("work.png");
  Key(Qt::Key_S);
  // Once saved, the file name leads the title.
  QCOMPARE(window_->windowTitle(), QStringLiteral("work.png[*] - chaosplane"));
  QVERIFY(!window_->isWindowModified());
  // Slider moves in a row are one action: the second is still unsaved work.
  Controls(window_->Form()).TrackBarFrom->setValue(60);
  QVERIFY(window_->isWindowModified());
  Key(Qt::Key_S);
  QVERIFY(!window_->isWindowModified());
  // After the save a further move is a new action, so the window is modified again.
  Controls(window_->Form()).TrackBarFrom->setValue(61);
  QVERIFY(window_->isWindowModified());
}

void WindowMenusTest::CloseAsksAboutUnsavedWork_data() {
  // Each row names whether there is work, the answer given, how often the question was asked,
  // whether the window closed and whether kept.png was written.
  QTest::addColumn<bool>("work");
  QTest::addColumn<int>("answer");
  QTest::addColumn<int>("asked");
  QTest::addColumn<bool>("closed");
  QTest::addColumn<bool>("saved");
  // With nothing unsaved the question is never asked, so Cancel has no effect.
  QTest::newRow("no work") << false << int(UnsavedWorkAnswer::Cancel) << 0 << true << false;
  QTest::newRow("cancel") << true << int(UnsavedWorkAnswer::Cancel) << 1 << false << false;
  QTest::newRow("discard") << true << int(UnsavedWorkAnswer::Discard) << 1 << true << false;
  QTest::newRow("save") << true << int(UnsavedWorkAnswer::Save) << 1 << true << true;
}

void WindowMenusTest::CloseAsksAboutUnsavedWork() {
  QFETCH(bool, work);
  // The enum travels through the data table as an int and is cast back below.
  QFETCH(int, answer);
  QFETCH(int, asked);
  QFETCH(bool, closed);
  QFETCH(bool, saved);
  if (work) {
    window_->Form().PlotMouseDown(Qt::LeftButton, {}, 30, 30);
  }
  dialogs_.unsavedAnswer = static_cast<UnsavedWorkAnswer>(answer);
  // Set in every row, but only the Save answer leads to a file.
  dialogs_.savePath = Path("kept.png");
  // close() returns false when the unsaved-work answer keeps the window open.
  QCOMPARE(window_->close(), closed);
  QCOMPARE(dialogs_.unsavedAsked, asked);
  QCOMPARE(window_->isVisible(), !closed);
  QCOMPARE(QFile::exists(Path("kept.png")), saved);
}

void WindowMenusTest::OpenAsksAboutUnsavedWork() {
  PlotForm& form = window_->Form();
  form.PlotMouseDown(Qt::LeftButton, {}, 30, 30);
  // first.png holds one vertex. The second click below makes unsaved work, so opening must ask.
  dialogs_.savePath = Path("first.png");
  Key(Qt::Key_S);
  form.PlotMouseDown(Qt::LeftButton, {}, 60, 60);
  dialogs_.openPath = Path("first.png");
  dialogs_.unsavedAnswer = UnsavedWorkAnswer::Cancel;
  Key(Qt::Key_O);
  QCOMPARE(dialogs_.unsavedAsked, 1);
  QVERIFY(dialogs_.folders.isEmpty());  // cancelled before the open dialog
  QCOMPARE(form.State().VertexCount, 2);
  dialogs_.unsavedAnswer = UnsavedWorkAnswer::Discard;
  Key(Qt::Key_O);
  QCOMPARE(dialogs_.unsavedAsked, 2);
  // Discard opens first.png and its single vertex, with the window clean again.
  QCOMPARE(form.State().VertexCount, 1);
  QVERIFY(!window_->isWindowModified());
  // No error box means first.png was read back without complaint.
  QVERIFY(dialogs_.errors.isEmpty());
}

void WindowMenusTest::DroppedFileOpensAsOpenDoes() {
  PlotForm& form = window_->Form();
  form.PlotMouseDown(Qt::LeftButton, {}, 30, 30);
  form.PlotMouseDown(Qt::LeftButton, {}, 40, 40);
  dialogs_.savePath = Path("dropped.png");
  Key(Qt::Key_S);
  // Reset empties the plot; at the drop below this counts as unsaved work, since the question is
  // asked.
  Controls(form).ButtonReset->click();
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(Path("dropped.png"))});
  QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, {});
  QCoreApplication::sendEvent(window_.get(), &enter);
  // A single local file is accepted at drag enter.
  QVERIFY(enter.isAccepted());
  dialogs_.unsavedAnswer = UnsavedWorkAnswer::Cancel;
  QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, {});
  QCoreApplication::sendEvent(window_.get(), &drop);
  QCOMPARE(dialogs_.unsavedAsked, 1);
  // Cancel keeps the reset plot with its zero vertices.
  QCOMPARE(form.State().VertexCount, 0);
  dialogs_.unsavedAnswer = UnsavedWorkAnswer::Discard;
  // Each drop gets a fresh enter event, built anew like the first.
  QDragEnterEvent enterAgain(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, {});
  QCoreApplication::sendEvent(window_.get(), &enterAgain);
  QDropEvent again(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, {});
  QCoreApplication::sendEvent(window_.get(), &again);
  QVERIFY2(dialogs_.errors.isEmpty(), qPrintable(dialogs_.errors.join('\n')));
  QCOMPARE(dialogs_.unsavedAsked, 2);
  // The dropped file brings back the two vertices it was saved with.
  QCOMPARE(form.State().VertexCount, 2);
  QCOMPARE(window_->windowTitle(), QStringLiteral("dropped.png[*] - chaosplane"));

  QMimeData two;
  two.setUrls({QUrl::fromLocalFile(Path("a.png")), QUrl::fromLocalFile(Path("b.png"))});
  // Two files at once name no file.
  QCOMPARE(DroppedFile(two), QString());
  QMimeData remote;
  remote.setUrls({QUrl(QStringLiteral("https://example.org/a.png"))});
  // A URL that is not a local file names no file either.
  QCOMPARE(DroppedFile(remote), QString());
}

void WindowMenusTest::DialogsStartAtTheLastFolderWithAName() {
  dialogs_.savePath = Path("sub/one.png");
  // The sub folder must exist before the save into it succeeds.
  QVERIFY(QDir(directory_->path()).mkdir("sub"));
  Key(Qt::Key_S);
  // Before any save, the first suggestion is "fractal.png" in the current directory.
  QCOMPARE(dialogs_.suggested, QStringList{QDir::current().filePath("fractal.png")});
  // An empty answer; only the folder the open dialog started in is checked.
  dialogs_.openPath.clear();
  Key(Qt::Key_O);
  // The open dialog starts in the folder of the last save.
  QCOMPARE(dialogs_.folders, QStringList{Path("sub")});
  // Save As starts at the current file's own path.
  Key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
  QCOMPARE(dialogs_.suggested.last(), Path("sub/one.png"));
  // actions() counts separators, which Items leaves out. Index 5 therefore holds Save Recipe, not
  // the sixth listed item, Export Large Picture.
  Menu("File")->actions()[5]->trigger();  // Save Recipe…
  // The recipe suggestion keeps the picture's name with ".json" in place of ".png".
  QCOMPARE(dialogs_.suggested.last(), Path("sub/one.json"));
}

void WindowMenusTest::SaveRecipeWritesTheHistory() {
  PlotForm& form = window_->Form();
  form.PlotMouseDown(Qt::LeftButton, {}, 30, 30);
  form.PlotMouseDown(Qt::LeftButton, {}, 470, 60);
  // The Run adds to the history that the recipe must reproduce.
  Controls(form).ButtonRun->click();
  dialogs_.savePath = Path("work.json");
  form.Actions().ActionSaveRecipe->trigger();
  const QByteArray bytes = ReadAll(Path("work.json"));
  const session::ParsedRecipe recipe = session::ParseRecipe(bytes.toStdString());
  QVERIFY2(recipe.recipe.has_value(), recipe.error.c_str());
  // The parsed recipe must equal the session history exactly.
  QVERIFY(*recipe.recipe == form.Session().History());
  // A recipe is not the picture: the picture still counts as unsaved.
  QVERIFY(window_->isWindowModified());
  QCOMPARE(window_->statusBar()->currentMessage(), QStringLiteral("Saved work.json"));
  // The folder does not exist, so writing fails and one error box is recorded.
  dialogs_.savePath = Path("missing/work.json");
  form.Actions().ActionSaveRecipe->trigger();
  QCOMPARE(dialogs_.errors.size(), 1);
}

void WindowMenusTest::RecentFilesListWhatWasSaved() {
  // Disabled while the list is empty; the settings were cleared at the last cleanup.
  QVERIFY(!window_->RecentMenu().isEnabled());
  dialogs_.savePath = Path("one.png");
  Key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
  dialogs_.savePath = Path("two.png");
  Key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
  // The newest save comes first.
  QCOMPARE(window_->RecentFiles(), (QStringList{Path("two.png"), Path("one.png")}));
  QVERIFY(window_->RecentMenu().isEnabled());
  // The two files, then a separator and Clear Menu.
  QCOMPARE(window_->RecentMenu().actions().size(), 4);
  window_->Form().PlotMouseDown(Qt::LeftButton, {}, 30, 30);
  // Entry 1 is one.png. The vertex just placed is unsaved work, answered by the default Discard,
  // and one.png brings back its zero vertices.
  window_->RecentMenu().actions()[1]->trigger();
  QCOMPARE(window_->Form().State().VertexCount, 0);
  QCOMPARE(window_->windowTitle(), QStringLiteral("one.png[*] - chaosplane"));
  MainWindow again(*tone_);
  // A new window reads the list from the settings. Opening one.png moved it to the front, the
  // reverse of the order above.
  QCOMPARE(again.RecentFiles(), (QStringList{Path("one.png"), Path("two.png")}));
  // The folder of the last file is restored with the list.
  QCOMPARE(again.Form().LastFolder(), directory_->path());
}

}  // namespace chaosplane

QTEST_MAIN(chaosplane::WindowMenusTest)
#include "window_menus_test.moc"
