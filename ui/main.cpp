// SPDX-License-Identifier: MIT
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string>

#include "chaosplane_version.h"
#include "files/printable_text.h"
#include "session/out_of_memory.h"
#include "ui/application.h"
#include "ui/main_window.h"
#include "ui/pulse_tone.h"

namespace {

constexpr const char* kUsage =
    "Usage: chaosplane [FILE.png | FILE.json]\n"
    "Opens the window; with a FILE, replays the picture's or recipe's work in it.\n"
    "  -h, --help     show this help and exit\n"
    "  --version      show the version and exit\n";

constexpr int kExitWriteFailure = 1;
constexpr int kExitBadUsage = 2;

bool IsHelp(const char* word) {
  return std::strcmp(word, "--help") == 0 || std::strcmp(word, "-h") == 0;
}
bool IsVersion(const char* word) { return std::strcmp(word, "--version") == 0; }

// The text on standard output; exit 1 with a message when it cannot take it.
int Show(const std::string& text) {
  errno = 0;
  if (std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0) {
    return 0;
  }
  std::fprintf(stderr, "chaosplane: cannot write to standard output: %s\n",
               errno != 0 ? std::strerror(errno) : "write error");
  return kExitWriteFailure;
}

int RefuseExtraWords(const std::string& words) {
  std::fprintf(stderr, "chaosplane: unknown option or stray argument: %s (see --help)\n",
               chaosplane::files::PrintableText(words).c_str());
  return kExitBadUsage;
}

// --help and --version are answered on the terminal before any window opens,
// and refused there (exit 2) beside any other word. Returns the exit code
// when the program should end now.
std::optional<int> AnswerOnTerminal(int argc, char** argv) {
  const auto end = argv + argc;
  const auto asked =
      std::find_if(argv + 1, end, [](const char* word) { return IsHelp(word) || IsVersion(word); });
  if (asked == end) {
    return std::nullopt;
  }
  if (argc != 2) {
    std::string others;
    for (auto word = argv + 1; word != end; ++word) {
      if (word != asked) {
        others.append(others.empty() ? "" : " ").append(*word);
      }
    }
    return RefuseExtraWords(others);
  }
  return Show(IsHelp(*asked) ? std::string(kUsage)
                             : std::string("chaosplane ") + CHAOSPLANE_VERSION + "\n");
}

// `chaosplane FILE` opens a picture or recipe once the window shows; more
// than one FILE is refused on the terminal before the window opens.
std::optional<int> RefusedFiles() {
  const QStringList arguments = chaosplane::Application::arguments();
  if (arguments.size() <= 2) {
    return std::nullopt;
  }
  return RefuseExtraWords(arguments.mid(2).join(QLatin1Char(' ')).toLocal8Bit().toStdString());
}

// Once the window is on the screen, so that a box about the file shows over it.
void OpenFromCommandLine(chaosplane::PlotForm& form) {
  const QStringList arguments = chaosplane::Application::arguments();
  if (arguments.size() == 2) {
    chaosplane::OpenOnceShown(form, arguments[1]);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (const std::optional<int> code = AnswerOnTerminal(argc, argv)) {
    return *code;
  }
  chaosplane::Application application(argc, argv);
  if (const std::optional<int> code = RefusedFiles()) {
    return *code;
  }
  try {
    chaosplane::PulseTone tone;
    chaosplane::MainWindow window(tone);
    window.show();
    OpenFromCommandLine(window.Form());
    chaosplane::Application::exec();
  } catch (const std::bad_alloc& error) {
    std::fprintf(stderr, "chaosplane: %s\n",
                 chaosplane::session::OutOfMemoryText(
                     error, "out of memory: no room for the window's working data"));
    return 1;
  } catch (const std::exception& error) {
    chaosplane::ShowException(QString::fromLocal8Bit(error.what()));
    return 1;
  } catch (...) {
    chaosplane::ShowException(QString());
    return 1;
  }
  return 0;
}
