// SPDX-License-Identifier: MIT
#include "ui/window_dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace chaosplane {

QString StandardDialogs::AskSaveFile(QWidget& parent) {
  QFileDialog dialog(&parent, QStringLiteral("Save picture"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilter(QStringLiteral("PNG pictures (*.png)"));
  dialog.setDefaultSuffix(QStringLiteral("png"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    return {};
  }
  return dialog.selectedFiles().front();
}

QString StandardDialogs::AskOpenFile(QWidget& parent) {
  return QFileDialog::getOpenFileName(
      &parent, QStringLiteral("Open picture or recipe"), QString(),
      QStringLiteral("Pictures and recipes (*.png *.json);;All files (*)"));
}

void StandardDialogs::ShowError(QWidget& parent, const QString& title, const QString& message) {
  QMessageBox::critical(&parent, title, message, QMessageBox::Ok);
}

}  // namespace chaosplane
