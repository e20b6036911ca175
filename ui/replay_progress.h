// SPDX-License-Identifier: MIT
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <cstdint>
#include <memory>

class QProgressDialog;
class QWidget;

namespace chaosplane {

// The progress of a replay. A replay that is still going after half a second
// shows a window-modal progress dialog whose Cancel stops it; while it shows,
// the window keeps painting and the dialog takes its clicks.
class ReplayProgress final {
 public:
  ReplayProgress(QWidget& parent, QString label);
  ~ReplayProgress();
  ReplayProgress(const ReplayProgress&) = delete;
  ReplayProgress& operator=(const ReplayProgress&) = delete;

  // Told the work done of the total; false once the user has cancelled.
  bool Report(std::int64_t done, std::int64_t total);

 private:
  QWidget& parent_;
  QString label_;
  QElapsedTimer sinceStart_;
  QElapsedTimer sinceUpdate_;
  std::unique_ptr<QProgressDialog> dialog_;
};

}  // namespace chaosplane
