// SPDX-License-Identifier: MIT
#include "ui/application.h"

#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <utility>

#include "session/out_of_memory.h"
#include "ui/plot_form.h"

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

namespace {

// Waits for the window to be shown and then exposed, then opens the file from
// the event loop and goes.
class OpenWhenExposed final : public QObject {
 public:
  OpenWhenExposed(PlotForm& form, QString path)
      : QObject(&form), form_(&form), path_(std::move(path)) {}

  static void Open(const QPointer<PlotForm>& form, const QString& path) {
    QTimer::singleShot(0, form, [form, path] {
      if (form) {
        form->OpenFile(path);
      }
    });
  }

  // Watches the form's window until it is exposed, or opens at once when it is.
  void Watch() {
    QWidget* top = form_->window();
    QWindow* window = top->windowHandle();
    if (window != nullptr && window->isExposed()) {
      Open(form_, path_);
      deleteLater();
    } else if (window != nullptr && top->isVisible()) {
      top->removeEventFilter(this);
      window->installEventFilter(this);
    } else {
      top->installEventFilter(this);
    }
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched == form_->window()) {
      Watch();
    } else if (event->type() == QEvent::Expose) {
      auto* window = qobject_cast<QWindow*>(watched);
      if (window != nullptr && window->isExposed()) {
        window->removeEventFilter(this);
        Open(form_, path_);
        deleteLater();
      }
    }
    return false;
  }

 private:
  QPointer<PlotForm> form_;
  QString path_;
};

}  // namespace

void OpenOnceShown(PlotForm& form, const QString& path) {
  (new OpenWhenExposed(form, path))->Watch();
}

}  // namespace chaosplane
