// SPDX-License-Identifier: MIT
#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>

namespace chaosplane {

// What a job and the window share while it runs: how far it is, and whether
// it was asked to stop. The job writes done and total, the window reads them.
struct JobProgress {
  std::atomic<std::int64_t> done{0};
  std::atomic<std::int64_t> total{0};
  std::atomic<bool> stop{false};
};

// Work of the window on a worker thread, one job at a time, that can be asked
// to stop: a Run, an open's replay, a live walk. The window's thread never
// waits in an event loop of its own for it: it polls the progress on a timer,
// and the job's end comes back to it as a call of the end handler, where the
// result is taken over. What the work throws is kept for the end handler.
class SessionJob final : public QObject {
  Q_OBJECT

 public:
  using Work = std::function<void(JobProgress&)>;
  // Told on the window's thread once the work has returned or thrown.
  using EndHandler = std::function<void(std::exception_ptr failure, bool stopped)>;

  explicit SessionJob(QObject* parent = nullptr);
  // Asks a job still running to stop and waits for it; its end handler is
  // not called then.
  ~SessionJob() override;
  SessionJob(const SessionJob&) = delete;
  SessionJob& operator=(const SessionJob&) = delete;

  // Starts the work unless a job is under way (then false).
  bool Start(Work work, EndHandler end);
  // Asks the job to stop; the work sees it where it looks.
  void Stop() { progress_.stop = true; }
  bool Running() const { return running_; }
  bool StopAsked() const { return progress_.stop.load(); }
  std::int64_t Done() const { return progress_.done.load(); }
  std::int64_t Total() const { return progress_.total.load(); }
  // Waits for the job under way, without an event loop, and calls its end
  // handler at once (a Close that stopped the job goes on from there).
  void Finish();

 signals:
  // Every 50 ms while a job runs, and once at its end.
  void Progressed(std::int64_t done, std::int64_t total);
  // After the end handler of a job.
  void Ended();

 private:
  void Conclude();

  Work work_;
  EndHandler end_;
  JobProgress progress_;
  std::exception_ptr failure_;
  QFutureWatcher<void> watcher_;
  QTimer poll_;
  bool running_ = false;
};

}  // namespace chaosplane
