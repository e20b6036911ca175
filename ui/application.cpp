// SPDX-License-Identifier: MIT
#include "ui/application.h"

#include <QMessageBox>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "session/out_of_memory.h"

namespace chaosplane {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
  // Where the list of recent files is kept.
  setOrganizationName(QStringLiteral("chaosplane"));
  setApplicationName(QStringLiteral("chaosplane"));
}

bool Application::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::bad_alloc& error) {
    // Past a lack of memory the window cannot be trusted to go on, nor to
    // show a box: the program says so on the terminal and ends.
    std::fprintf(
        stderr, "chaosplane: %s\n",
        session::OutOfMemoryText(error, "out of memory: no room for the window's working data"));
    std::fflush(stderr);
    std::_Exit(1);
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
