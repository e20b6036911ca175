// SPDX-License-Identifier: MIT
#include "ui/application.h"

#include <QMessageBox>
#include <exception>

namespace chaosplane {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
  // Where the list of recent files is kept.
  setOrganizationName(QStringLiteral("chaosplane"));
  setApplicationName(QStringLiteral("chaosplane"));
}

bool Application::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& error) {
    ShowException(QString::fromLocal8Bit(error.what()));
  } catch (...) {
    ShowException(QString());
  }
  return false;
}

void ShowException(const QString& message) {
  QMessageBox::critical(nullptr, QStringLiteral("chaosplane"), message, QMessageBox::Ok);
}

}  // namespace chaosplane
