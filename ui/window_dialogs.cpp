// SPDX-License-Identifier: MIT
#include "ui/window_dialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <utility>

#include "ui/export_picture_dialog.h"
#include "ui/export_video_dialog.h"
#include "ui/window_text.h"

namespace chaosplane {
namespace {

// Returns an empty string when the user cancels or no file is selected. Otherwise it returns the
// one chosen path.
QString AskSave(QWidget& parent, const QString& title, const QString& filter, const QString& suffix,
                const QString& suggested, bool confirmOverwrite = true) {
  // suggested opens the dialog where it points and is also preselected as the file name below.
  QFileDialog dialog(&parent, title, suggested);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // The option is the inverse of confirmOverwrite. Passing false lets the dialog accept an
  // existing file without asking.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !confirmOverwrite);
  dialog.setNameFilter(filter);
  // The default suffix is added to a typed name that has none, for example "plane" becomes
  // "plane.png".
  dialog.setDefaultSuffix(suffix);
  dialog.selectFile(suggested);
  // The empty-list check keeps front() from being called on no files.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    return {};
  }
  return dialog.selectedFiles().front();
}

}  // namespace

QString StandardDialogs::AskSaveFile(QWidget& parent, const QString& suggested) {
  // Pictures are saved without the file dialog's overwrite question.
  return AskSave(parent, QStringLiteral("Save picture"), QStringLiteral("PNG pictures (*.png)"),
                 QStringLiteral("png"), suggested, false);
}

QString StandardDialogs::AskSaveRecipe(QWidget& parent, const QString& suggested) {
  // Recipes keep the default, so the dialog asks before replacing an existing file.
  return AskSave(parent, QStringLiteral("Save recipe"), QStringLiteral("Recipes (*.json)"),
                 QStringLiteral("json"), suggested);
}

QString StandardDialogs::AskOpenFile(QWidget& parent, const QString& folder) {
  // getOpenFileName returns an empty string when cancelled. The second filter lets any file be
  // picked.
  return QFileDialog::getOpenFileName(
      &parent, QStringLiteral("Open picture or recipe"), folder,
      QStringLiteral("Pictures and recipes (*.png *.json);;All files (*)"));
}

UnsavedWorkAnswer StandardDialogs::AskUnsavedWork(QWidget& parent) {
  // The box offers Save, Discard and Cancel.
  QMessageBox box(QMessageBox::Warning, QStringLiteral("Unsaved work"),
                  QStringLiteral("The work has not been saved."),
                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, &parent);
  box.setInformativeText(QStringLiteral("Save it as a picture first?"));
  // Save is the default, so Enter chooses it.
  box.setDefaultButton(QMessageBox::Save);
  // The & in each text gives the button a keyboard mnemonic.
  box.button(QMessageBox::Save)->setText(QStringLiteral("&Save"));
  box.button(QMessageBox::Discard)->setText(QStringLiteral("&Discard"));
  box.button(QMessageBox::Cancel)->setText(QStringLiteral("&Cancel"));
  switch (box.exec()) {
    case QMessageBox::Save:
      return UnsavedWorkAnswer::Save;
    case QMessageBox::Discard:
      return UnsavedWorkAnswer::Discard;
    // Cancel and every other result of exec give Cancel.
    default:
      return UnsavedWorkAnswer::Cancel;
  }
}

std::optional<ExportRequest> StandardDialogs::AskExportPicture(QWidget& parent,
                                                               const session::ExportSettings& start,
                                                               const QString& suggested,
                                                               const ExportWork& work) {
  // The dialog gets a pointer to the caller's work. The caller's work must outlive it, which holds
  // while this call runs.
  ExportPictureDialog dialog(parent, start, &work);
  if (dialog.exec() != QDialog::Accepted) {
    return std::nullopt;
  }
  // The path is asked for only after the settings are accepted. If the save dialog is cancelled,
  // the path is empty but the request is still returned.
  const QString path =
      AskSave(parent, QStringLiteral("Export picture"), QStringLiteral("PNG pictures (*.png)"),
              QStringLiteral("png"), suggested);
  return ExportRequest{dialog.Settings(), path};
}

// The name gets the chosen format's ending unless it ends in it already, in
// any case, as a saved picture's name gets ".png".
std::optional<VideoRequest> StandardDialogs::AskExportVideo(QWidget& parent,
                                                            const session::VideoSettings& start,
                                                            const QString& suggested,
                                                            const ExportWork& work,
                                                            const QString& suffix) {
  // The dialog starts from the given suffix, and its Suffix() is the format finally chosen.
  ExportVideoDialog dialog(parent, start, &work, suffix);
  if (dialog.exec() != QDialog::Accepted) {
    return std::nullopt;
  }
  // With a Suffix of ".mp4", the filter reads Videos (*.mp4). The default suffix becomes "mp4"
  // because mid(1) drops the first character, and the suggested name already ends in ".mp4".
  QString path = AskSave(parent, QStringLiteral("Export sweep video"),
                         QStringLiteral("Videos (*%1)").arg(dialog.Suffix()),
                         dialog.Suffix().mid(1), suggested + dialog.Suffix());
  // For example, "clip.MP4" is kept as it is, while "clip.avi" becomes "clip.avi.mp4". An empty
  // path stays empty.
  if (!path.isEmpty() && !path.endsWith(dialog.Suffix(), Qt::CaseInsensitive)) {
    path += dialog.Suffix();
  }
  return VideoRequest{dialog.Settings(), path, dialog.Suffix()};
}

namespace {

// Runs a dialog until its settings are good or the user cancels; a bad entry
// is named in a message box and the dialog stays open.
template <typename Dialog>
auto SettingsOf(Dialog& dialog) -> decltype(dialog.Settings(std::declval<QString&>())) {
  // Each rejected entry brings the same dialog back with what the user typed, until the settings
  // pass or the dialog is cancelled.
  while (dialog.exec() == QDialog::Accepted) {
    QString error;
    // Settings fills error only when it returns nothing.
    if (auto settings = dialog.Settings(error)) {
      return settings;
    }
    // The warning is parented to the dialog and carries its title.
    QMessageBox::warning(&dialog, dialog.windowTitle(), error, QMessageBox::Ok);
  }
  // The return type follows the dialog's Settings, so cancelling gives an empty optional of that
  // type.
  return std::nullopt;
}

}  // namespace

std::optional<ChoiceSettings> StandardDialogs::AskChoiceRule(QWidget& parent,
                                                             const PlaneState& state) {
  // Built from the current state and run through SettingsOf, so a bad entry keeps the dialog open.
  ChoiceRuleDialog dialog(state, &parent);
  return SettingsOf(dialog);
}

std::optional<LayoutSettings> StandardDialogs::AskLayout(QWidget& parent) {
  // Needs no state, but follows the same loop of asking again on bad entries.
  LayoutDialog dialog(&parent);
  return SettingsOf(dialog);
}

void StandardDialogs::ShowError(QWidget& parent, const QString& title, const QString& message) {
  // The critical box blocks until it is dismissed and gives no choice.
  QMessageBox::critical(&parent, title, message, QMessageBox::Ok);
}

bool StandardDialogs::AskReplace(QWidget& parent, const QString& path, const QString& why) {
  // The path is shown in the question and why in the text below it.
  QMessageBox box(QMessageBox::Warning, QStringLiteral("Replace file"),
                  QStringLiteral("Replace %1?").arg(path), QMessageBox::Yes | QMessageBox::Cancel,
                  &parent);
  box.setInformativeText(why);
  box.button(QMessageBox::Yes)->setText(QStringLiteral("&Replace"));
  // Cancel is the default, so pressing Enter does not replace the file.
  box.setDefaultButton(QMessageBox::Cancel);
  return box.exec() == QMessageBox::Yes;
}

std::optional<SweepValues> StandardDialogs::AskSweepValues(QWidget& parent,
                                                           const PlaneState& state) {
  // SettingsOf shows the range error from SweepValuesDialog::Settings and asks again.
  SweepValuesDialog dialog(state, &parent);
  return SettingsOf(dialog);
}

bool StandardDialogs::AskStopJob(QWidget& parent, const QString& what) {
  // Any what other than "Run" gets the text about opening a file.
  const QString text = what == QStringLiteral("Run")
                           ? QStringLiteral("A Run is under way. Stop it and close?")
                           : QStringLiteral("A file is being opened. Stop opening it and close?");
  // The last argument makes Cancel the default button. Only Yes returns true.
  return QMessageBox::question(&parent, QStringLiteral("Close"), text,
                               QMessageBox::Yes | QMessageBox::Cancel,
                               QMessageBox::Cancel) == QMessageBox::Yes;
}

std::optional<MapsSettings> StandardDialogs::AskMaps(QWidget& parent, const PlaneState& state,
                                                     const std::optional<MapWindow>& window) {
  // The optional map window is handed to the dialog as it is, including when it is empty.
  MapsDialog dialog(state, window, &parent);
  return SettingsOf(dialog);
}

bool StandardDialogs::AskReplaceMaps(QWidget& parent) {
  // The informative text tells the user that Undo can bring the maps back.
  QMessageBox box(QMessageBox::Question, QStringLiteral("Place a vertex"),
                  QStringLiteral("Maps are placed. Replace them with vertices?"),
                  QMessageBox::Yes | QMessageBox::Cancel, &parent);
  box.setInformativeText(
      QStringLiteral("The vertex clicked takes the place of the maps; Undo brings them back."));
  box.button(QMessageBox::Yes)->setText(QStringLiteral("&Replace"));
  // Cancel is the default, so Enter keeps the maps.
  box.setDefaultButton(QMessageBox::Cancel);
  return box.exec() == QMessageBox::Yes;
}

}  // namespace chaosplane
