// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QSlider>
#include <QStringList>
#include <chrono>
#include <vector>

#include "plot_form_probe.h"
#include "render/image_surface.h"
#include "ui/plot_form.h"
#include "ui/window_dialogs.h"

namespace chaosplane {

// The colour slider's redraw delay for tests that wait for it or past it.
inline constexpr std::chrono::milliseconds kShortRedrawDelay{100};

// What the plot shows on screen, painted afresh.
QImage PlotPicture(PlotForm& form);

// Whether the picture equals the surface pixel by pixel.
bool ShowsSurface(const QImage& picture, const ImageSurface& surface);

// Whether every pixel of the one-pixel ring is black.
bool HasBlackFrame(const QImage& picture);

// Whether every pixel inside the ring has the colour.
bool InsideIsAll(const QImage& picture, QRgb color);

// The centre of a slider's thumb, in the slider's coordinates.
QPoint ThumbCenter(const QSlider& slider);

// Answers the file dialogs with set paths and the unsaved-work question with
// a set answer, and records what was asked and the error boxes.
class ScriptedDialogs final : public WindowDialogs {
 public:
  QString savePath;
  QString openPath;
  UnsavedWorkAnswer unsavedAnswer = UnsavedWorkAnswer::Discard;
  QStringList errors;
  std::vector<bool> errorsOverExposedWindow;  // whether each box's window was on the screen
  QStringList suggested;                      // the paths the save dialogs started at
  QStringList folders;                        // the folders the open dialog started in
  int unsavedAsked = 0;
  std::optional<ExportRequest> exportRequest;
  std::optional<session::ExportSettings> exportStart;  // what the export dialog was given
  std::optional<VideoRequest> videoRequest;
  std::optional<session::VideoSettings> videoStart;  // what the video dialog was given
  std::optional<ExportWork> exportWork;              // the work an export dialog was given
  QString videoSuffix;                               // the format the video dialog started at
  std::optional<ChoiceSettings> choice;              // the vertex-choice dialog's answer
  std::optional<LayoutSettings> layout;              // the layout dialog's answer
  bool replaceAnswer = true;                         // Replace, or Cancel
  QStringList replaceAsked;                          // the files asked about
  bool stopAnswer = true;                            // whether to stop a job to close
  std::optional<SweepValues> sweep;                  // the sweep dialog's answer
  QStringList stopAsked;                             // the jobs asked about
  std::optional<MapsSettings> maps;                  // the maps dialog's answer
  std::optional<MapWindow> mapsWindow;               // the window the maps dialog was given
  int mapsAsked = 0;
  bool replaceMapsAnswer = true;  // whether a click may replace the maps
  int replaceMapsAsked = 0;

  QString AskSaveFile(QWidget& parent, const QString& start) override;
  QString AskSaveRecipe(QWidget& parent, const QString& start) override;
  QString AskOpenFile(QWidget& parent, const QString& folder) override;
  UnsavedWorkAnswer AskUnsavedWork(QWidget& parent) override;
  std::optional<ExportRequest> AskExportPicture(QWidget& parent,
                                                const session::ExportSettings& start,
                                                const QString& suggested,
                                                const ExportWork& work) override;
  std::optional<VideoRequest> AskExportVideo(QWidget& parent, const session::VideoSettings& start,
                                             const QString& suggested, const ExportWork& work,
                                             const QString& suffix) override;
  std::optional<ChoiceSettings> AskChoiceRule(QWidget& parent, const PlaneState& state) override;
  std::optional<LayoutSettings> AskLayout(QWidget& parent) override;
  void ShowError(QWidget& parent, const QString& title, const QString& message) override;
  bool AskReplace(QWidget& parent, const QString& path, const QString& why) override;
  bool AskStopJob(QWidget& parent, const QString& what) override;
  std::optional<SweepValues> AskSweepValues(QWidget& parent, const PlaneState& state) override;
  std::optional<MapsSettings> AskMaps(QWidget& parent, const PlaneState& state,
                                      const std::optional<MapWindow>& window) override;
  bool AskReplaceMaps(QWidget& parent) override;
};

// Records the progress bar's value at each of its paints.
class PaintRecorder final : public QObject {
 public:
  explicit PaintRecorder(QWidget& watched);
  const std::vector<int>& Values() const { return values_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::vector<int> values_;
};

}  // namespace chaosplane
