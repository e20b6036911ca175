// SPDX-License-Identifier: MIT
#include <QTimer>
#include <exception>

#include "ui/application.h"
#include "ui/main_window.h"
#include "ui/pulse_tone.h"

namespace {

// `chaosplane FILE` opens a picture or recipe once the window shows.
void OpenFromCommandLine(chaosplane::MainWindow& window) {
  const QStringList arguments = chaosplane::Application::arguments();
  if (arguments.size() > 2) {
    chaosplane::ShowException(QStringLiteral("Usage: chaosplane [FILE.png | FILE.json]"));
  } else if (arguments.size() == 2) {
    const QString path = arguments[1];
    QTimer::singleShot(0, &window, [&window, path] { window.OpenFile(path); });
  }
}

}  // namespace

int main(int argc, char** argv) {
  chaosplane::Application application(argc, argv);
  try {
    chaosplane::PulseTone tone;
    chaosplane::MainWindow window(tone);
    window.show();
    OpenFromCommandLine(window);
    chaosplane::Application::exec();
  } catch (const std::exception& error) {
    chaosplane::ShowException(QString::fromLocal8Bit(error.what()));
    return 1;
  } catch (...) {
    chaosplane::ShowException(QString());
    return 1;
  }
  return 0;
}
