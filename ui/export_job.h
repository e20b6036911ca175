// SPDX-License-Identifier: MIT
#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

#include "files/file_writer.h"
#include "session/picture_export.h"

class QProgressDialog;
class QWidget;

namespace chaosplane {

// One export (a large picture or a video) on a worker thread, with a
// window-modal progress dialog whose Cancel stops it; the window keeps
// painting meanwhile. Finished is emitted once with the error, empty when the
// file was written.
class ExportJob final : public QObject {
  Q_OBJECT

 public:
  // What runs on the worker: writes the file, following and telling progress.
  using Work = std::function<files::WriteError(session::ExportProgress&)>;

  // title names the dialog, text says what is being written.
  ExportJob(QWidget& parent, const QString& title, const QString& text, Work work);
  ~ExportJob() override;
  ExportJob(const ExportJob&) = delete;
  ExportJob& operator=(const ExportJob&) = delete;

  void Start();
  void Cancel() { progress_.cancelled = true; }
  bool Running() const { return watcher_.isRunning(); }
  QProgressDialog& Dialog() { return *dialog_; }

 signals:
  void Finished(const QString& error, bool cancelled);

 private:
  void ShowProgress();
  void Done();

  Work work_;
  session::ExportProgress progress_;
  QFutureWatcher<files::WriteError> watcher_;
  QTimer poll_;
  std::unique_ptr<QProgressDialog> dialog_;
};

}  // namespace chaosplane
