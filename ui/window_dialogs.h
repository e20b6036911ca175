// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

class QWidget;

namespace chaosplane {

// The questions and messages the window puts to the user. Tests answer them
// without opening anything.
class WindowDialogs {
 public:
  virtual ~WindowDialogs() = default;
  // The file to save the picture in; empty when the user cancels.
  virtual QString AskSaveFile(QWidget& parent) = 0;
  // The picture or recipe to open; empty when the user cancels.
  virtual QString AskOpenFile(QWidget& parent) = 0;
  // A modal message box with the error and an OK button.
  virtual void ShowError(QWidget& parent, const QString& title, const QString& message) = 0;

 protected:
  WindowDialogs() = default;
  WindowDialogs(const WindowDialogs&) = default;
  WindowDialogs& operator=(const WindowDialogs&) = default;
};

// The toolkit's file dialogs and message box.
class StandardDialogs final : public WindowDialogs {
 public:
  QString AskSaveFile(QWidget& parent) override;
  QString AskOpenFile(QWidget& parent) override;
  void ShowError(QWidget& parent, const QString& title, const QString& message) override;
};

}  // namespace chaosplane
