// SPDX-License-Identifier: MIT
// Time from a change in Live to its repainted plot: 50 changes of the sweep's
// end (one Run of several passes each) and 50 of the colour multiplier at one
// pass (the quality's 50 Runs), then a drag of 100 moves of a vertex. Each
// change waits for its repaint before the next, so every time is one change's
// whole way: the fork, the walk on the worker and the paint. Last, a drag of
// 100 moves that come as a hand gives them, one every 8 ms whatever the
// walks do: each move's time runs to the first repaint that shows it or a
// later move, so a walk that a newer move cancels too late shows here.
// Prints one line a series: median and worst in milliseconds.
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "plot_form_probe.h"
#include "ui/paint_box.h"
#include "ui/track_bar.h"

namespace chaosplane {
namespace {

class SilentTone final : public Tone {
 public:
  void Play(std::int32_t /*frequencyHz*/, std::int32_t /*durationMs*/) override {}
};

void Move(PlotForm& form, QEvent::Type type, QPointF point, Qt::MouseButtons buttons) {
  QWidget& plot = *Controls(form).plot;
  QMouseEvent event(type, point, plot.mapToGlobal(point), Qt::LeftButton, buttons, Qt::NoModifier);
  QCoreApplication::sendEvent(&plot, &event);
}

// Makes the change and waits in the event loop for the walk's picture, which
// it paints at once; returns the milliseconds taken.
double TimeToRepaint(PlotForm& form, const std::function<void()>& change) {
  QEventLoop loop;
  const auto shown = QObject::connect(&form, &PlotForm::PlaneRendered, &loop, [&] {
    Controls(form).plot->repaint();
    loop.quit();
  });
  QElapsedTimer timer;
  timer.start();
  change();
  QTimer::singleShot(10000, &loop, &QEventLoop::quit);
  loop.exec();
  const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
  QObject::disconnect(shown);
  return ms;
}

// Moves the vertex from start by step each interval, count times, without
// waiting for the walks; returns each move's time to the repaint that first
// shows it or a later one.
std::vector<double> PacedDrag(PlotForm& form, QPointF start, QPointF step, int count,
                              std::chrono::milliseconds interval) {
  std::vector<QPointF> points;
  std::vector<qint64> sent;
  std::vector<double> times(static_cast<std::size_t>(count), -1.0);
  QElapsedTimer clock;
  clock.start();
  std::size_t shownUpTo = 0;  // the moves before this one are shown
  QEventLoop loop;
  const auto shown = QObject::connect(&form, &PlotForm::PlaneRendered, &loop, [&] {
    Controls(form).plot->repaint();
    const qint64 now = clock.nsecsElapsed();
    const QPointF vertex(form.State().ExactX[1], form.State().ExactY[1]);
    const auto newest = std::find(points.rbegin(), points.rend(), vertex);
    if (newest == points.rend()) {
      return;
    }
    const auto upTo = static_cast<std::size_t>(points.rend() - newest);
    for (; shownUpTo < upTo; ++shownUpTo) {
      times[shownUpTo] = static_cast<double>(now - sent[shownUpTo]) / 1e6;
    }
    if (shownUpTo == static_cast<std::size_t>(count)) {
      loop.quit();
    }
  });
  QTimer pace;
  pace.setTimerType(Qt::PreciseTimer);
  pace.setInterval(interval);
  QObject::connect(&pace, &QTimer::timeout, &loop, [&] {
    const QPointF point = start + step * static_cast<double>(points.size() + 1);
    points.push_back(point);
    sent.push_back(clock.nsecsElapsed());
    Move(form, QEvent::MouseMove, point, Qt::LeftButton);
    if (points.size() == static_cast<std::size_t>(count)) {
      pace.stop();
    }
  });
  Move(form, QEvent::MouseButtonPress, start, Qt::LeftButton);
  pace.start();
  QTimer::singleShot(30000, &loop, &QEventLoop::quit);
  loop.exec();
  QObject::disconnect(shown);
  Move(form, QEvent::MouseButtonRelease, points.empty() ? start : points.back(), Qt::NoButton);
  return times;
}

void Report(const char* series, std::vector<double> times) {
  std::sort(times.begin(), times.end());
  std::printf("%-34s median %7.2f ms  worst %7.2f ms  (%zu changes)\n", series,
              times[times.size() / 2], times.back(), times.size());
}

}  // namespace
}  // namespace chaosplane

int main(int argc, char** argv) {
  using namespace chaosplane;
  QApplication app(argc, argv);
  SilentTone tone;
  PlotForm form(tone);
  form.show();
  form.PlotMouseDown(Qt::LeftButton, {}, 250, 20);
  form.PlotMouseDown(Qt::LeftButton, {}, 20, 480);
  form.PlotMouseDown(Qt::LeftButton, {}, 480, 480);
  form.SetLive(true);

  std::vector<double> sweep;
  for (int i = 0; i < 50; ++i) {  // To from 0.51 to 0.60 and back: 2 to 11 passes
    const int to = 51 + (i % 10);
    sweep.push_back(TimeToRepaint(form, [&] { Controls(form).TrackBarTo->setValue(to); }));
  }
  Controls(form).TrackBarTo->setValue(50);  // one pass again: the quality's Runs
  std::vector<double> quality;
  for (int i = 0; i < 50; ++i) {
    quality.push_back(
        TimeToRepaint(form, [&] { Controls(form).TrackBarColorMultiplier->setValue(1 + i % 5); }));
  }
  std::vector<double> drag;
  Move(form, QEvent::MouseButtonPress, {20.5, 480.5}, Qt::LeftButton);
  for (int i = 1; i <= 100; ++i) {
    const QPointF point(20.5 + 2.25 * i, 480.5 - 3.5 * i);
    drag.push_back(
        TimeToRepaint(form, [&] { Move(form, QEvent::MouseMove, point, Qt::LeftButton); }));
  }
  Move(form, QEvent::MouseButtonRelease, {245.5, 130.5}, Qt::NoButton);
  const std::vector<double> paced =
      PacedDrag(form, {245.5, 130.5}, {-1.75, 2.5}, 100, std::chrono::milliseconds(8));
  Report("sweep end (one Run, 2-11 passes)", sweep);
  Report("colour multiplier (Q = 20)", quality);
  Report("drag of 100 moves (Q = 20)", drag);
  Report("drag, a move every 8 ms (Q = 20)", paced);
  return 0;
}
