// SPDX-License-Identifier: MIT
#pragma once

#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "counting_tone.h"
#include "ui/export_job.h"
#include "window_test_support.h"

namespace chaosplane {

// The window of an export test, made afresh for each test: shown, with
// scripted dialogs, a counting tone and an empty folder for the files.
struct ExportTestWindow {
  std::unique_ptr<QTemporaryDir> folder;
  std::unique_ptr<CountingTone> tone;
  ScriptedDialogs dialogs;
  std::unique_ptr<PlotForm> form;

  void Open() {
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    tone = std::make_unique<CountingTone>();
    dialogs = ScriptedDialogs();
    form = std::make_unique<PlotForm>(*tone);
    form->SetDialogs(dialogs);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
  }
  void Close() {
    form.reset();
    tone.reset();
    folder.reset();
  }
  QString Path(const QString& name) const { return folder->filePath(name); }

  // Clicks the vertices of the triangle that the exports paint and film.
  void PlaceTriangle() {
    form->PlotMouseDown(Qt::LeftButton, {}, 250, 20);
    form->PlotMouseDown(Qt::LeftButton, {}, 20, 480);
    form->PlotMouseDown(Qt::LeftButton, {}, 480, 480);
  }
  // Clicks Cancel in the progress dialog of the export under way.
  void CancelExport() {
    QVERIFY(form->RunningExport() != nullptr);
    auto* cancel = form->RunningExport()->Dialog().findChild<QPushButton*>();
    QVERIFY(cancel != nullptr);
    cancel->click();
  }
};

}  // namespace chaosplane
