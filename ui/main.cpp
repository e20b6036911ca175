#include <exception>

#include "ui/application.h"
#include "ui/main_window.h"
#include "ui/pulse_tone.h"

int main(int argc, char** argv) {
  chaosplane::Application application(argc, argv);
  try {
    chaosplane::PulseTone tone;
    chaosplane::MainWindow window(tone);
    window.show();
    chaosplane::Application::exec();
  } catch (const std::exception& error) {
    chaosplane::ShowException(QString::fromLocal8Bit(error.what()));
  } catch (...) {
    chaosplane::ShowException(QString());
  }
  return 0;
}
