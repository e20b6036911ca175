// SPDX-License-Identifier: MIT
#include "ui/main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QSettings>
#include <QStatusBar>
#include <QUrl>

#include "chaosplane_version.h"

namespace chaosplane {
namespace {

// At most this many paths stay in the recent list; Remember drops the oldest ones beyond it.
constexpr int kRecentCount = 8;
// QSettings key holding the recent list as a string list; the constructor reads it, and Remember,
// FillRecentMenu and ClearRecent rewrite or remove it.
const QString kRecentKey = QStringLiteral("recentFiles");

// Drops every '&' mnemonic marker, so "&Quit" is listed as "Quit" in the shortcuts text.
QString Plain(const QString& text) {
  QString plain = text;
  return plain.remove(QLatin1Char('&'));
}

// A checkable command that starts as the last session left it.
void RememberChecked(QAction* action, const QString& key) {
  // A missing key reads as unchecked. setChecked runs before the connection below, so restoring
  // the state does not write it straight back.
  action->setChecked(QSettings().value(key, false).toBool());
  // The action is the connection's context, so the handler goes away with the action; each toggle
  // stores the new state at once.
  QObject::connect(action, &QAction::toggled, action,
                   [key](bool on) { QSettings().setValue(key, on); });
}

}  // namespace

// Empty unless the drop holds exactly one URL and it names a local file; two files, or one web
// address, both give an empty string.
QString DroppedFile(const QMimeData& data) {
  const QList<QUrl> urls = data.urls();
  if (urls.size() != 1 || !urls.front().isLocalFile()) {
    return {};
  }
  return urls.front().toLocalFile();
}

// The checks run from the broadest to the narrowest and the first that applies gives the reason. A
// path that is missing is not a folder, so it reads "is not there".
QString DropRefusal(const QMimeData& data) {
  const QList<QUrl> urls = data.urls();
  if (urls.size() != 1) {
    return QStringLiteral("Drop one picture or recipe at a time");
  }
  if (!urls.front().isLocalFile()) {
    return QStringLiteral("Only a file on this computer can be opened");
  }
  // Only the file's name goes into the messages, not its folder.
  const QFileInfo file(urls.front().toLocalFile());
  if (file.isDir()) {
    return QStringLiteral("%1 is a folder, not a picture or recipe").arg(file.fileName());
  }
  if (!file.exists()) {
    return QStringLiteral("%1 is not there").arg(file.fileName());
  }
  if (!file.isReadable()) {
    return QStringLiteral("%1 cannot be read").arg(file.fileName());
  }
  // Empty means openable. dropEvent relies on this before calling DroppedFile, which then returns
  // the same path.
  return {};
}

MainWindow::MainWindow(Tone& tone, QWidget* parent)
    : QMainWindow(parent), form_(new PlotForm(tone, this)) {
  setCentralWidget(form_);
  setWindowIcon(ProgramIcon());
  setAcceptDrops(true);
  // The pointer readout is added first, so it sits leftmost among the permanent widgets; the
  // vertex and maps readouts follow in that order.
  pointerReadout_ = new QLabel(this);
  statusBar()->addPermanentWidget(pointerReadout_);
  // A missing key yields an empty list, so a first run has no recent files and no starting folder.
  recent_ = QSettings().value(kRecentKey).toStringList();
  // The dialogs start where the last session's last file was.
  if (!recent_.isEmpty()) {
    form_->SetLastFolder(QFileInfo(recent_.front()).absolutePath());
  }
  CreateMenus();
  // Each change of work retitles the window and may add the document to the recent list.
  connect(form_, &PlotForm::WorkChanged, this, &MainWindow::ShowDocument);
  // noteMs_ is read when each message arrives, so a later SetNoteDuration also applies to messages
  // after construction.
  connect(form_, &PlotForm::StatusMessage, this,
          [this](const QString& message) { statusBar()->showMessage(message, noteMs_); });
  // Another file's probe does not stay.
  connect(form_, &PlotForm::ProbeCleared, pointerReadout_, &QLabel::clear);
  connect(form_, &PlotForm::PointerMoved, this, &MainWindow::ShowPointer);
  verticesReadout_ = new QLabel(this);
  statusBar()->addPermanentWidget(verticesReadout_);
  connect(form_, &PlotForm::VerticesShown, this, &MainWindow::ShowVertexCount);
  mapsReadout_ = new QLabel(this);
  statusBar()->addPermanentWidget(mapsReadout_);
  mapsReadout_->hide();
  // A second handler of the same signal. The maps readout takes the form's text for the point and
  // shows only while that text is non-empty.
  connect(form_, &PlotForm::PointerMoved, this, [this](std::int32_t x, std::int32_t y) {
    mapsReadout_->setText(form_->MapPointText(x, y));
    mapsReadout_->setVisible(!mapsReadout_->text().isEmpty());
  });
  connect(form_, &PlotForm::ProbeCleared, mapsReadout_, &QLabel::hide);
  // The stored keys "live" and "showVertices" carry these two commands' check state from one
  // session to the next.
  RememberChecked(form_->Actions().ActionLive, QStringLiteral("live"));
  RememberChecked(form_->Actions().ActionShowVertices, QStringLiteral("showVertices"));
  // Set once from the form's current state, since no VerticesShown signal has arrived yet.
  ShowVertexCount(form_->ShowsVertices(), form_->State().VertexCount);
  // Gives the first title and modified marker before the window shows.
  ShowDocument();
  // The form keeps its designed size; the bars add to it.
  resize(minimumSizeHint());
}

MainWindow::~MainWindow() = default;

void MainWindow::CreateMenus() {
  const PlotFormActions& actions = form_->Actions();
  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  file->addAction(actions.ActionOpen);
  recentMenu_ = file->addMenu(QStringLiteral("Open &Recent"));
  // Files gone since are left out whenever the menu opens.
  connect(recentMenu_, &QMenu::aboutToShow, this, &MainWindow::FillRecentMenu);
  // Filled once now, so the submenu starts disabled when the list is empty; Remember and
  // ClearRecent refill it after each change.
  FillRecentMenu();
  file->addSeparator();
  file->addAction(actions.ActionSave);
  file->addAction(actions.ActionSaveAs);
  file->addAction(actions.ActionSaveRecipe);
  file->addAction(actions.ActionExportPicture);
  file->addAction(actions.ActionExportVideo);
  file->addSeparator();
  // Quit closes the window, which passes through closeEvent and its questions rather than ending
  // the program directly.
  ActionQuit = file->addAction(QStringLiteral("&Quit"), QKeySequence(QStringLiteral("Ctrl+Q")),
                               this, &QWidget::close);
  QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
  edit->addAction(actions.ActionUndo);
  edit->addAction(actions.ActionRedo);
  edit->addAction(actions.ActionCopy);
  edit->addAction(actions.ActionDeleteVertex);
  QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
  view->addAction(actions.ActionShowVertices);
  view->addAction(actions.ActionWholePlane);
  view->addAction(actions.ActionColour);
  QMenu* place = menuBar()->addMenu(QStringLiteral("&Place"));
  place->addAction(actions.ActionPlaceMaps);
  place->addSeparator();
  // Each IFS preset command the form made is listed under Place, in the form's order.
  for (QAction* preset : actions.ActionIfsPresets) {
    place->addAction(preset);
  }
  QMenu* run = menuBar()->addMenu(QStringLiteral("&Run"));
  run->addAction(actions.ActionRun);
  run->addAction(actions.ActionStop);
  run->addAction(actions.ActionReset);
  QMenu* experiment = menuBar()->addMenu(QStringLiteral("E&xperiment"));
  experiment->addAction(actions.ActionPlaceVertices);
  experiment->addAction(actions.ActionChoiceRule);
  experiment->addAction(actions.ActionSweepValues);
  experiment->addAction(actions.ActionLive);
  experiment->addAction(actions.ActionWatchWalk);
  QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
  // ActionQuit is kept as a member so ShortcutsText can list its keys beside the form's commands.
  ActionShortcuts =
      help->addAction(QStringLiteral("&Keyboard Shortcuts"), this, &MainWindow::ShowShortcuts);
  ActionAbout = help->addAction(QStringLiteral("&About"), this, &MainWindow::ShowAbout);
}

// "fractal.png - chaosplane", with the marker after the name while the work
// is unsaved.
void MainWindow::ShowDocument() {
  // An empty path means the work has no file yet, so the title is the program name alone. "[*]"
  // marks where Qt places the modified marker.
  const QString& path = form_->DocumentPath();
  setWindowTitle(path.isEmpty() ? QStringLiteral("chaosplane[*]")
                                : QFileInfo(path).fileName() + QStringLiteral("[*] - chaosplane"));
  setWindowModified(form_->HasUnsavedWork());
  // A path joins the recent list only once the form has a last folder. Remember returns early when
  // the path is already first, so repeated WorkChanged signals cost nothing.
  if (!form_->LastFolder().isEmpty() && !path.isEmpty()) {
    Remember(path);
  }
}

void MainWindow::ShowPointer(std::int32_t x, std::int32_t y, const QString& count) {
  // The count arrives already as text: x 120, y 45 with count "3" reads "x 120, y 45   probe 3".
  pointerReadout_->setText(QStringLiteral("x %1, y %2   probe %3").arg(x).arg(y).arg(count));
}

void MainWindow::ShowVertexCount(bool shown, std::int32_t count) {
  // The text is updated even while the label is hidden, so it is current when the overlay shows
  // again. A count of 1 gives "1 vertex" and 0 gives "0 vertices".
  verticesReadout_->setVisible(shown);
  verticesReadout_->setText(count == 1 ? QStringLiteral("1 vertex")
                                       : QStringLiteral("%1 vertices").arg(count));
}

void MainWindow::Remember(const QString& path) {
  // Already the newest entry: no settings write and no menu rebuild.
  if (!recent_.isEmpty() && recent_.front() == path) {
    return;
  }
  // removeAll before prepend keeps each path only once. Reopening the third file moves it to the
  // front instead of listing it twice.
  recent_.removeAll(path);
  recent_.prepend(path);
  // With eight paths listed, a new ninth path pushes the oldest one off the end.
  while (recent_.size() > kRecentCount) {
    recent_.removeLast();
  }
  // Stored at once, so the list outlasts the session.
  QSettings().setValue(kRecentKey, recent_);
  FillRecentMenu();
}

void MainWindow::FillRecentMenu() {
  const qsizetype listed = recent_.size();
  // Files deleted or moved since are dropped here each time the menu is about to show.
  recent_.removeIf([](const QString& path) { return !QFileInfo::exists(path); });
  // Settings are rewritten only when something was dropped.
  if (recent_.size() != listed) {
    QSettings().setValue(kRecentKey, recent_);
  }
  // clear deletes the actions the menu made for the previous fill, so nothing piles up across
  // refills.
  recentMenu_->clear();
  for (const QString& path : recent_) {
    // path is captured by value, so each item opens its own file, through the same OpenAfterAsking
    // a drop uses.
    recentMenu_->addAction(path, this, [this, path] { form_->OpenAfterAsking(path); });
  }
  if (!recent_.isEmpty()) {
    recentMenu_->addSeparator();
    recentMenu_->addAction(QStringLiteral("&Clear Menu"), this, &MainWindow::ClearRecent);
  }
  // An empty list leaves the submenu disabled and without a Clear Menu item.
  recentMenu_->setEnabled(!recent_.isEmpty());
}

void MainWindow::ClearRecent() {
  recent_.clear();
  // The key is deleted rather than stored as an empty list; the constructor reads both cases as no
  // recent files.
  QSettings().remove(kRecentKey);
  FillRecentMenu();
}

QString MainWindow::ShortcutsText() const {
  QStringList lines;
  const PlotFormActions& actions = form_->Actions();
  // The commands are listed in this fixed order. Each line is the shortcut's native text, then the
  // command's text without '&', for example "Ctrl+Q: Quit"; a command with no shortcut gives a
  // line starting ": ".
  for (const QAction* action :
       {actions.ActionOpen, actions.ActionSave, actions.ActionSaveAs, actions.ActionUndo,
        actions.ActionRedo, actions.ActionCopy, actions.ActionRun, actions.ActionReset,
        actions.ActionStop, ActionQuit}) {
    lines << action->shortcut().toString(QKeySequence::NativeText) + QStringLiteral(": ") +
                 Plain(action->text());
  }
  // The one line that names no command, added after the commands.
  lines << QStringLiteral("Any mouse button on the plot: place a vertex");
  return lines.join(QLatin1Char('\n'));
}

void MainWindow::ShowShortcuts() {
  QMessageBox::information(this, QStringLiteral("Keyboard Shortcuts"), ShortcutsText());
}

void MainWindow::ShowAbout() {
  // The version is CHAOSPLANE_VERSION, the same macro main prints for --version.
  QMessageBox::about(this, QStringLiteral("About chaosplane"),
                     QStringLiteral("chaosplane %1\nChaos-game fractals on a 500 x 500 plot.")
                         .arg(QStringLiteral(CHAOSPLANE_VERSION)));
}

// A job under way is asked about first, then unsaved work; Cancel keeps the
// window open.
void MainWindow::closeEvent(QCloseEvent* event) {
  // && short-circuits: when the user keeps the running job, the unsaved-work question is never
  // asked. Either refusal ignores the event, so the window stays open.
  if (form_->MayStopJob() && form_->MayDiscardWork()) {
    event->accept();
  } else {
    event->ignore();
  }
}

// Any drop of files is taken, so that one that cannot be opened is refused
// with a reason rather than ignored.
void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  // Accepting here is what lets dropEvent be delivered. Drags without URLs, such as plain text,
  // are left unaccepted.
  if (event->mimeData() != nullptr && event->mimeData()->hasUrls()) {
    event->acceptProposedAction();
  }
}

// A dropped picture or recipe opens as Open would; what cannot be opened is
// refused in the status bar before anything is asked.
void MainWindow::dropEvent(QDropEvent* event) {
  // The same test dragEnterEvent makes; a drop without URLs is left unaccepted.
  if (event->mimeData() == nullptr || !event->mimeData()->hasUrls()) {
    return;
  }
  // Accepted before the checks, so a refused drop still counts as handled and its reason goes to
  // the status bar instead.
  event->acceptProposedAction();
  const QString refusal = DropRefusal(*event->mimeData());
  if (!refusal.isEmpty()) {
    statusBar()->showMessage(refusal, noteMs_);
    return;
  }
  // DropRefusal has passed, so the data hold exactly one readable local file and DroppedFile
  // returns its path, never empty.
  form_->OpenAfterAsking(DroppedFile(*event->mimeData()));
}

}  // namespace chaosplane
