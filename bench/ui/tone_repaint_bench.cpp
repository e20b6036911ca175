// SPDX-License-Identifier: MIT
// Time from a tone change in the Colour dialog to the repainted plot at 500²:
// the session paints the look from the counts it holds (and the colour sums,
// under colour by vertex) and the plot is painted at once. Run with
// QT_QPA_PLATFORM=offscreen, or under Xvfb to include the flush.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPushButton>
#include <algorithm>
#include <vector>

#include "plot_form_probe.h"
#include "ui/live_walk.h"
#include "ui/paint_box.h"
#include "ui/track_bar.h"

namespace chaosplane {
namespace {

class SilentTone final : public Tone {
 public:
  void Play(std::int32_t /*frequencyHz*/, std::int32_t /*durationMs*/) override {}
};

// A window after a Run of 200 passes on a triangle, in the palette look.
struct LookWindow {
  SilentTone tone;
  PlotForm form{tone};
  session::LookValues look;

  explicit LookWindow(session::LookColorBy colorBy) {
    form.show();
    QApplication::processEvents();
    form.PlotMouseDown(Qt::LeftButton, {}, 250, 20);
    form.PlotMouseDown(Qt::LeftButton, {}, 20, 480);
    form.PlotMouseDown(Qt::LeftButton, {}, 480, 480);
    Controls(form).TrackBarFrom->setValue(40);
    Controls(form).TrackBarTo->setValue(60);
    Controls(form).ButtonRun->click();
    form.FinishJob();
    look.palette = "inferno";
    look.colorBy = colorBy;
    form.ChangeLook(look);
    while (form.LiveWalker().Busy()) {
      QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    QApplication::processEvents();
  }
};

void ChangeToneAndRepaint(benchmark::State& state, session::LookColorBy colorBy) {
  LookWindow window(colorBy);
  const session::LookTone tones[] = {session::LookTone::Linear, session::LookTone::Log,
                                     session::LookTone::EqHist};
  std::size_t next = 0;
  for (auto _ : state) {
    window.look.tone = tones[next];
    window.form.ChangeLook(window.look);
    Controls(window.form).plot->repaint();
    next = (next + 1) % 3;
  }
}

void BM_ToneChangeDensity(benchmark::State& state) {
  ChangeToneAndRepaint(state, session::LookColorBy::Density);
}
void BM_ToneChangeVertex(benchmark::State& state) {
  ChangeToneAndRepaint(state, session::LookColorBy::Vertex);
}

double Fastest(const std::vector<double>& times) {
  return *std::min_element(times.begin(), times.end());
}

BENCHMARK(BM_ToneChangeDensity)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);
BENCHMARK(BM_ToneChangeVertex)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);

}  // namespace
}  // namespace chaosplane

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
