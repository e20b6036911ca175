// SPDX-License-Identifier: MIT
#pragma once

#include <QApplication>

namespace chaosplane {

// The application object. An exception that escapes an event handler is shown in
// an error message box, and the program keeps running.
class Application final : public QApplication {
  Q_OBJECT

 public:
  Application(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

// A modal error box with the message and an OK button.
void ShowException(const QString& message);

}  // namespace chaosplane
