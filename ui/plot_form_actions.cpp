// SPDX-License-Identifier: MIT
// The window's commands: copy, save and open the picture, undo a vertex, and
// the display of the session an opened file leaves. The menus show them with
// their shortcuts, and so does the plot's tooltip.
#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QTimer>
#include <cmath>

#include "chaosplane_version.h"
#include "files/png_writer.h"
#include "files/printable_text.h"
#include "files/staged_file.h"
#include "render/scheme_names.h"
#include "session/look_picture.h"
#include "session/picture_text.h"
#include "session/recipe_file.h"
#include "session/replay.h"
#include "ui/busy_cursor.h"
#include "ui/paint_box.h"
#include "ui/plot_form.h"
#include "ui/track_bar.h"
#include "ui/window_text.h"

namespace chaosplane {
namespace {

// A message from the file code as a sentence for a message box.
QString Sentence(const std::string& message) {
  // Only the first character is upper-cased, so "cannot open …" becomes "Cannot open …"; the empty
  // check keeps text[0] from indexing an empty string.
  QString text = Text(message);
  if (!text.isEmpty()) {
    text[0] = text[0].toUpper();
  }
  return text;
}

// The file code takes std::string paths, so the path is encoded with the platform's file-name
// encoding rather than as plain UTF-8.
std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

int SliderPosition(double value, double scale) {
  // Rounds to the nearest step rather than truncating: a value of 1.234 at scale 100 gives 123.4,
  // which becomes position 123.
  return static_cast<int>(std::lround(value * scale));
}

// Whether a read-out keeps a shortcut for its own editing: a copy of the
// selected text, an undo of what was typed into it.
bool ReadoutKeeps(const QLineEdit& readout, const QKeyEvent& key) {
  // Returning false hands the key to the window: Copy stays with the read-out only while it has
  // selected text, and Undo only while its typing can be undone. Any other shortcut stays with the
  // read-out.
  if (key.matches(QKeySequence::Copy)) {
    return readout.hasSelectedText();
  }
  if (key.matches(QKeySequence::Undo)) {
    return readout.isUndoAvailable();
  }
  return true;
}

}  // namespace

QAction* PlotForm::MakeAction(const QString& text, const QKeySequence& key) {
  // The form is the action's parent and owns it; adding the action to the form makes its shortcut
  // work while the form's window is active.
  auto* action = new QAction(text, this);
  action->setShortcut(key);
  addAction(action);
  return action;
}

void PlotForm::CreateActions() {
  ActionCopy = MakeAction(QStringLiteral("&Copy Picture"), QKeySequence(QKeySequence::Copy));
  ActionSave = MakeAction(QStringLiteral("&Save Picture"), QKeySequence(QKeySequence::Save));
  ActionSaveAs =
      MakeAction(QStringLiteral("Save Picture &As…"), QKeySequence(QStringLiteral("Ctrl+Shift+S")));
  ActionSaveRecipe = MakeAction(QStringLiteral("Save Re&cipe…"), QKeySequence());
  ActionOpen = MakeAction(QStringLiteral("&Open…"), QKeySequence(QKeySequence::Open));
  ActionUndo = MakeAction(QStringLiteral("&Undo"), QKeySequence(QKeySequence::Undo));
  ActionRedo = MakeAction(QStringLiteral("&Redo"), QKeySequence(QStringLiteral("Ctrl+Shift+Z")));
  // This replaces the single shortcut given above; the first in the list stays the primary one
  // that menus show.
  ActionRedo->setShortcuts(
      {QKeySequence(QStringLiteral("Ctrl+Shift+Z")), QKeySequence(QStringLiteral("Ctrl+Y"))});
  ActionExportPicture = MakeAction(QStringLiteral("&Export Large Picture…"), QKeySequence());
  ActionExportVideo = MakeAction(QStringLiteral("Export Sweep &Video…"), QKeySequence());
  ActionChoiceRule = MakeAction(QStringLiteral("Vertex &Choice…"), QKeySequence());
  ActionPlaceVertices = MakeAction(QStringLiteral("&Place Vertices…"), QKeySequence());
  ActionRun = MakeAction(QStringLiteral("&Run"), QKeySequence(QStringLiteral("Ctrl+R")));
  ActionReset = MakeAction(QStringLiteral("R&eset"), QKeySequence(QStringLiteral("Ctrl+Shift+R")));
  ActionStop = MakeAction(QStringLiteral("&Stop"), QKeySequence(Qt::Key_Escape));
  // Escape does nothing until a job enables Stop.
  ActionStop->setEnabled(false);
  ActionSweepValues = MakeAction(QStringLiteral("&Sweep Values…"), QKeySequence());
  // The tooltip lists these five commands with their native shortcut text. A line such as "Ctrl+Z:
  // &Undo" loses its mnemonic ampersand and any ellipsis below.
  QString tip = QStringLiteral("Click to place a vertex (any mouse button).");
  for (const QAction* action : {ActionUndo, ActionCopy, ActionSave, ActionSaveAs, ActionOpen}) {
    tip += QStringLiteral("\n%1: %2")
               .arg(action->shortcut().toString(QKeySequence::NativeText), action->text());
  }
  plot->setToolTip(tip.remove(QLatin1Char('&')).remove(QStringLiteral("…")));
  CreateLive();
  CreateLook();
  CreateMaps();
  // Only the line edits that exist at this point get the filter, which includes those made by the
  // three Create calls above.
  for (QLineEdit* readout : findChildren<QLineEdit*>()) {
    readout->installEventFilter(this);
  }
}

bool PlotForm::eventFilter(QObject* watched, QEvent* event) {
  // Consuming ShortcutOverride stops the read-out from claiming the key, so the key goes on to
  // trigger the window's action instead of the line edit's own editing.
  if (event->type() == QEvent::ShortcutOverride) {
    const auto* readout = qobject_cast<QLineEdit*>(watched);
    if (readout != nullptr && !ReadoutKeeps(*readout, static_cast<QKeyEvent&>(*event))) {
      return true;  // not taken by the read-out: the window's shortcut runs
    }
  }
  return QWidget::eventFilter(watched, event);
}

QImage PlotForm::PlotPicture() const {
  // The image is a square of ImageSurface::Size in RGB32, filled from the view's picture or the
  // plane's, whichever is shown.
  QImage picture(ImageSurface::Size, ImageSurface::Size, QImage::Format_RGB32);
  CopyToImage(ShownPicture(), picture);
  return picture;
}

void PlotForm::ShowError(const QString& title, const std::string& message) {
  dialogs_->ShowError(*this, title, Sentence(message));
}

// During a job the picture on screen is the one from before it.
void PlotForm::ActionCopyExecute() {
  // QImage data is shared between copies, so copy() gives the clipboard its own pixels of the
  // picture from before the job.
  QGuiApplication::clipboard()->setImage(JobRunning() ? plotImage_.copy() : PlotPicture());
  emit StatusMessage(QStringLiteral("Copied the picture"));
}

// Saves over the picture last saved or opened, at its side; asks for a name
// the first time, and asks before replacing a file that no longer holds the
// document's picture or a picture the work no longer continues.
void PlotForm::ActionSaveExecute() {
  // Without a document there is nothing to save over, so Save behaves as Save As.
  if (documentPath_.isEmpty()) {
    ActionSaveAsExecute();
    return;
  }
  const QString why = ReplaceQuestion();
  if (!why.isEmpty() && !dialogs_->AskReplace(*this, documentPath_, why)) {
    return;
  }
  // The picture must be rendered again on the worker when the document's side differs from the
  // plot's or a view is in force. Otherwise the picture shown is written as it is.
  if (documentSide_ != ImageSurface::Size || model_.History().view) {
    SaveAtDocumentSide();
  } else {
    SaveFile(documentPath_);
  }
}

void PlotForm::ActionSaveAsExecute() {
  const QString path = dialogs_->AskSaveFile(*this, SuggestedPath(QStringLiteral(".png")));
  // The name is checked with ".png" appended, the same name SaveFile will write.
  if (!path.isEmpty() && MayWrite(WithPngSuffix(path))) {
    SaveFile(path);
  }
}

void PlotForm::ActionOpenExecute() {
  // The unsaved-work question comes before the file dialog, so cancelling it leaves everything
  // untouched.
  if (!MayDiscardWork()) {
    return;
  }
  const QString path = dialogs_->AskOpenFile(*this, lastFolder_);
  if (!path.isEmpty()) {
    OpenFile(path);
  }
}

bool PlotForm::SaveFile(const QString& requested) {
  // The session must be back from any worker before the model is read.
  FinishJob();
  const QString path = WithPngSuffix(requested);
  const ImageSurface& picture = ShownPicture();
  std::vector<files::PngText> texts =
      session::PictureTexts(model_, std::string("chaosplane ") + CHAOSPLANE_VERSION);
  // The look's texts are added only when a look was chosen in the Colour dialog.
  if (const std::optional<session::LookValues>& look = model_.Look()) {
    for (files::PngText& text : session::LookTexts(*look)) {
      texts.push_back(std::move(text));
    }
  }
  files::StagedFile staged(LocalPath(path));
  // A recipe that could not be opened again is returned as the stage's error, so no PNG is
  // written. Commit renames the staged file only after a successful stage.
  files::WriteError error = staged.Stage([&](const files::ByteSink& sink) {
    const std::string why = session::UnopenableRecipe(model_.History());
    return why.empty() ? files::WritePng(picture, texts, sink) : why;
  });
  if (!error) {
    error = staged.Commit();
  }
  if (error) {
    ShowError(QStringLiteral("Save"), *error);
    return false;
  }
  // A PNG save makes this path the document, with the work marked clean at its current point.
  MarkSaved(path, true);
  emit StatusMessage(QStringLiteral("Saved %1").arg(QFileInfo(path).fileName()));
  return true;
}

bool PlotForm::OpenFile(const QString& path) {
  // Any live walk or job is stopped first so that the replay below owns the session.
  liveWalk_->Cancel();
  FinishJob();
  const BusyCursor busy;
  // fileFailed covers a file that could not be read at all; a recipe that fails to parse or replay
  // is reported by OpenParsedRecipe instead.
  const session::RecipeFileRead read = session::ReadRecipeFile(LocalPath(path));
  if (read.fileFailed) {
    ShowError(QStringLiteral("Open"), read.parsed.error);
    return false;
  }
  const std::string named = "cannot open " + files::QuotedText(LocalPath(path)) + ": ";
  // A long replay goes to the worker; the work stays until it is whole.
  if (read.parsed.recipe && session::ReplayWork(*read.parsed.recipe) > QuickReplayWork) {
    // True means the open has started, not finished: the current work stays until the worker's
    // replay ends.
    StartOpenJob(path, *read.parsed.recipe, read.png,
                 read.parsed.pictureSide.value_or(ImageSurface::Size));
    return true;
  }
  const session::OpenOutcome outcome = session::OpenParsedRecipe(model_, read.parsed);
  // An error is shown even when the session was replaced; only replaced decides whether the form
  // takes the new state.
  if (!outcome.error.empty()) {
    ShowError(QStringLiteral("Open"), named + files::PrintableText(outcome.error));
  }
  if (!outcome.replaced) {
    return false;
  }
  // A pending colour redraw and the old undo steps belong to the replaced session, so both are
  // dropped.
  redrawTimer->stop();
  undo_.Clear();
  ShowOpenedView();
  ShowSessionState();
  // The replayed history becomes the clean point, so HasUnsavedWork is false right after an open.
  MarkSaved(path, read.png, read.parsed.pictureSide.value_or(ImageSurface::Size), CurrentPoint());
  return true;
}

// The controls and read-outs as the session leaves them, without calling
// their handlers.
void PlotForm::ShowSessionState() {
  const PlaneState& state = model_.State();
  {
    // The blockers keep setValue and setChecked from running the handlers, which would record the
    // restored values as new actions. They are released at the closing brace.
    const QSignalBlocker from(TrackBarFrom);
    const QSignalBlocker to(TrackBarTo);
    const QSignalBlocker step(TrackBarStep);
    const QSignalBlocker color(TrackBarColorMultiplier);
    const QSignalBlocker scheme(RadioGroupColorItems);
    // From and To are kept in hundredths and Step in thousandths, matching the 2 and 3 decimals of
    // their read-outs: a step of 0.025 is position 25.
    TrackBarFrom->setValue(SliderPosition(state.TravelFrom, 100.0));
    TrackBarTo->setValue(SliderPosition(state.TravelTo, 100.0));
    TrackBarStep->setValue(SliderPosition(state.TravelStep, 1000.0));
    TrackBarColorMultiplier->setValue(state.ColorMultiplier);
    // An unknown scheme name leaves the checked radio button as it was.
    if (const auto index = FindScheme(state.ColorScheme)) {
      RadioGroupColorItems->button(static_cast<int>(*index))->setChecked(true);
    }
  }
  KeepCheckedSchemeTheTabStop();
  EditFrom->setText(Text(FormatSlider(state.TravelFrom, 2, separators_)));
  EditTo->setText(Text(FormatSlider(state.TravelTo, 2, separators_)));
  EditStep->setText(Text(FormatSlider(state.TravelStep, 3, separators_)));
  EditColorScale->setText(Text(FormatPlain(state.ColorMultiplier)));
  ShowCounts();
  // The probe's count no longer matches the plane, so it reads 0 until the pointer moves again.
  EditProbe->setText(Text(FormatPlain(0)));
  emit ProbeCleared();
  progressBar->setValue(0);
  RenderToPlot();
}

}  // namespace chaosplane
