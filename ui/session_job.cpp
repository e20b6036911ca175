// SPDX-License-Identifier: MIT
#include "ui/session_job.h"

#include <QtConcurrent/QtConcurrentRun>
#include <utility>

namespace chaosplane {
namespace {

constexpr int kPollMs = 50;

}  // namespace

SessionJob::SessionJob(QObject* parent) : QObject(parent) {
  poll_.setInterval(kPollMs);
  // The timer fires on the window's thread and only reads the atomic counters.
  connect(&poll_, &QTimer::timeout, this, [this] { emit Progressed(Done(), Total()); });
  connect(&watcher_, &QFutureWatcher<void>::finished, this, &SessionJob::Conclude);
}

// The worker holds references to the members: it is waited for.
SessionJob::~SessionJob() {
  // Setting stop lets work that checks it return sooner, so the wait is shorter.
  progress_.stop = true;
  watcher_.waitForFinished();
}

bool SessionJob::Start(Work work, EndHandler end) {
  if (running_) {
    return false;
  }
  running_ = true;
  work_ = std::move(work);
  end_ = std::move(end);
  // Everything the previous job left is reset, so an earlier Stop or failure does not carry into
  // this one.
  failure_ = nullptr;
  progress_.done = 0;
  progress_.total = 0;
  progress_.stop = false;
  // The catch keeps any exception inside the task. failure_ is written on the worker and read in
  // Conclude only after the future has finished.
  watcher_.setFuture(QtConcurrent::run([this] {
    try {
      work_(progress_);
    } catch (...) {
      failure_ = std::current_exception();
    }
  }));
  poll_.start();
  return true;
}

void SessionJob::Finish() {
  if (running_) {
    watcher_.waitForFinished();
    Conclude();
  }
}

// The watcher's signal after a Finish finds the job ended already.
void SessionJob::Conclude() {
  if (!running_) {
    return;
  }
  running_ = false;
  // The final Progressed reports the counters as the work left them.
  poll_.stop();
  emit Progressed(Done(), Total());
  // end_ and work_ are emptied before the handler runs. This lets the handler Start another job
  // without its new work or handler being cleared afterwards.
  const EndHandler end = std::move(end_);
  end_ = {};
  work_ = {};
  if (end) {
    end(failure_, progress_.stop.load());
  }
  emit Ended();
}

}  // namespace chaosplane
