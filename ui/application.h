// SPDX-License-Identifier: MIT
#pragma once

#include <QApplication>
#include <QString>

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

class PlotForm;

// Opens the file in the form once the form's window is shown and on the
// screen, so that a box about the file appears over the window and not where
// the window was before it was placed.
void OpenOnceShown(PlotForm& form, const QString& path);

}  // namespace chaosplane
