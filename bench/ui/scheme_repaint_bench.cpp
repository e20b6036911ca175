// SPDX-License-Identifier: MIT
// Time from a scheme choice to the repainted plot: the handler renders the plane
// and the plot is painted at once. Run under Xvfb (QT_QPA_PLATFORM=xcb) to include
// the flush to the X server, or under QT_QPA_PLATFORM=offscreen.
#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QPushButton>
#include <memory>

#include "plot_form_probe.h"
#include "ui/paint_box.h"

namespace chaosplane {
namespace {

class SilentTone final : public Tone {
 public:
  void Play(std::int32_t /*frequencyHz*/, std::int32_t /*durationMs*/) override {}
};

// A window after one Run on a triangle, as a user would have it.
struct RunWindow {
  SilentTone tone;
  PlotForm form{tone};

  RunWindow() {
    form.show();
    QApplication::processEvents();
    form.PlotMouseDown(Qt::LeftButton, {}, 250, 20);
    form.PlotMouseDown(Qt::LeftButton, {}, 20, 480);
    form.PlotMouseDown(Qt::LeftButton, {}, 480, 480);
    Controls(form).ButtonRun->click();
    QApplication::processEvents();
  }
};

void ChooseSchemeAndRepaint(benchmark::State& state, int first, int second) {
  RunWindow window;
  int next = first;
  for (auto _ : state) {
    Controls(window.form).RadioGroupColorItems->button(next)->click();
    Controls(window.form).plot->repaint();
    next = next == first ? second : first;
  }
}

void BM_SchemeChangeRainbow(benchmark::State& state) { ChooseSchemeAndRepaint(state, 0, 1); }
void BM_SchemeChangeLog(benchmark::State& state) { ChooseSchemeAndRepaint(state, 5, 7); }
void BM_SchemeChangeNeighbor(benchmark::State& state) { ChooseSchemeAndRepaint(state, 9, 10); }
void BM_RepaintOnly(benchmark::State& state) {
  RunWindow window;
  for (auto _ : state) {
    Controls(window.form).plot->repaint();
  }
}

BENCHMARK(BM_SchemeChangeRainbow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SchemeChangeLog)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SchemeChangeNeighbor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintOnly)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace chaosplane

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
