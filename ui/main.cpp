// SPDX-License-Identifier: MIT
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>

#include "chaosplane_version.h"
#include "ui/application.h"
#include "ui/main_window.h"
#include "ui/pulse_tone.h"

namespace {

constexpr const char* kUsage =
    "Usage: chaosplane [FILE.png | FILE.json]\n"
    "Opens the window; with a FILE, replays the picture's or recipe's work in it.\n"
    "  -h, --help     show this help and exit\n"
    "  --version      show the version and exit\n";

// --help and --version are answered on the terminal before any window opens.
// Returns the exit code when the program should end now.
std::optional<int> AnswerOnTerminal(int argc, char** argv) {
  if (argc != 2) {
    return std::nullopt;
  }
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (std::strcmp(argv[1], "--version") == 0) {
    std::printf("chaosplane %s\n", CHAOSPLANE_VERSION);
    return 0;
  }
  return std::nullopt;
}

// `chaosplane FILE` opens a picture or recipe once the window shows.
void OpenFromCommandLine(chaosplane::PlotForm& form) {
  const QStringList arguments = chaosplane::Application::arguments();
  if (arguments.size() > 2) {
    chaosplane::ShowException(QStringLiteral("Usage: chaosplane [FILE.png | FILE.json]"));
  } else if (arguments.size() == 2) {
    const QString path = arguments[1];
    QTimer::singleShot(0, &form, [&form, path] { form.OpenFile(path); });
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (const std::optional<int> code = AnswerOnTerminal(argc, argv)) {
    return *code;
  }
  chaosplane::Application application(argc, argv);
  try {
    chaosplane::PulseTone tone;
    chaosplane::MainWindow window(tone);
    window.show();
    OpenFromCommandLine(window.Form());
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
