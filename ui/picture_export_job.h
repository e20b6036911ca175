// SPDX-License-Identifier: MIT
#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>

#include "files/file_writer.h"
#include "session/picture_export.h"

class QProgressDialog;
class QWidget;

namespace chaosplane {

// One export of a large picture on a worker thread, with a window-modal
// progress dialog whose Cancel stops it; the window keeps painting meanwhile.
// Finished is emitted once with the error, empty when the file was written.
class PictureExportJob final : public QObject {
  Q_OBJECT

 public:
  PictureExportJob(QWidget& parent, session::Recipe recipe, std::int32_t side, QString path);
  ~PictureExportJob() override;
  PictureExportJob(const PictureExportJob&) = delete;
  PictureExportJob& operator=(const PictureExportJob&) = delete;

  void Start();
  void Cancel() { progress_.cancelled = true; }
  bool Running() const { return watcher_.isRunning(); }
  QProgressDialog& Dialog() { return *dialog_; }

 signals:
  void Finished(const QString& error, bool cancelled);

 private:
  void ShowProgress();
  void Done();

  session::Recipe recipe_;
  std::int32_t side_;
  QString path_;
  session::ExportProgress progress_;
  QFutureWatcher<files::WriteError> watcher_;
  QTimer poll_;
  std::unique_ptr<QProgressDialog> dialog_;
};

}  // namespace chaosplane
