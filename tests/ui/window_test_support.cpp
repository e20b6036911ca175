// SPDX-License-Identifier: MIT
#include "window_test_support.h"

#include <QEvent>
#include <QProgressBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWidget>
#include <QWindow>

#include "ui/paint_box.h"

namespace chaosplane {

QImage PlotPicture(PlotForm& form) {
  // grab() paints the widget afresh. RGB32 gives pixels with full alpha, matching the qRgb values
  // the checks compare against.
  return Controls(form).plot->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

bool ShowsSurface(const QImage& picture, const ImageSurface& surface) {
  // A picture of another size never matches; otherwise the first differing pixel ends the walk.
  if (picture.width() != ImageSurface::Size || picture.height() != ImageSurface::Size) {
    return false;
  }
  for (int y = 0; y < ImageSurface::Size; ++y) {
    for (int x = 0; x < ImageSurface::Size; ++x) {
      const TColor color = surface.Pixel(x, y);
      // qRgb sets alpha to 255, as every RGB32 pixel has.
      const QRgb expected = qRgb(static_cast<int>(RedOf(color)), static_cast<int>(GreenOf(color)),
                                 static_cast<int>(BlueOf(color)));
      if (picture.pixel(x, y) != expected) {
        return false;
      }
    }
  }
  return true;
}

bool HasBlackFrame(const QImage& picture) {
  // The width serves for both sides, so the ring checked is that of a square picture; a width of 0
  // makes the loop empty and the result true.
  const int last = picture.width() - 1;
  for (int i = 0; i <= last; ++i) {
    // Each step checks one pixel on each of the top, bottom, left and right edges.
    for (const QPoint point : {QPoint(i, 0), QPoint(i, last), QPoint(0, i), QPoint(last, i)}) {
      if (picture.pixel(point) != qRgb(0, 0, 0)) {
        return false;
      }
    }
  }
  return true;
}

bool InsideIsAll(const QImage& picture, QRgb color) {
  // Starting at 1 and stopping one short of each edge skips the ring; a picture two pixels wide or
  // narrower has no inside and gives true.
  for (int y = 1; y < picture.height() - 1; ++y) {
    for (int x = 1; x < picture.width() - 1; ++x) {
      if (picture.pixel(x, y) != color) {
        return false;
      }
    }
  }
  return true;
}

QPoint ThumbCenter(const QSlider& slider) {
  // The option is filled from the slider's current state so that the style places the handle where
  // it is drawn.
  QStyleOptionSlider option;
  option.initFrom(&slider);
  option.orientation = slider.orientation();
  option.minimum = slider.minimum();
  option.maximum = slider.maximum();
  option.sliderPosition = slider.sliderPosition();
  option.sliderValue = slider.value();
  option.tickPosition = slider.tickPosition();
  option.tickInterval = slider.tickInterval();
  option.singleStep = slider.singleStep();
  option.pageStep = slider.pageStep();
  option.subControls = QStyle::SC_All;
  return slider.style()
      ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider)
      .center();
}

// The recorder filters the widget's events from construction on.
PaintRecorder::PaintRecorder(QWidget& watched) { watched.installEventFilter(this); }

bool PaintRecorder::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Paint) {
    // The cast takes the watched widget to be a QProgressBar; each paint appends its value at that
    // moment.
    values_.push_back(static_cast<QProgressBar*>(watched)->value());
  }
  // Returning false lets the paint go on as usual.
  return false;
}

QString ScriptedDialogs::AskSaveFile(QWidget& /*parent*/, const QString& start) {
  // Every suggested path is recorded, and savePath is returned whatever was suggested.
  suggested.push_back(start);
  return savePath;
}

QString ScriptedDialogs::AskSaveRecipe(QWidget& /*parent*/, const QString& start) {
  suggested.push_back(start);
  return savePath;
}

QString ScriptedDialogs::AskOpenFile(QWidget& /*parent*/, const QString& folder) {
  // The folder is recorded; openPath is the answer.
  folders.push_back(folder);
  return openPath;
}

UnsavedWorkAnswer ScriptedDialogs::AskUnsavedWork(QWidget& /*parent*/) {
  // Counted, so tests can tell whether the question was asked and how often.
  ++unsavedAsked;
  return unsavedAnswer;
}

std::optional<ExportRequest> ScriptedDialogs::AskExportPicture(QWidget& /*parent*/,
                                                               const session::ExportSettings& start,
                                                               const QString& path,
                                                               const ExportWork& work) {
  exportStart = start;
  exportWork = work;
  suggested.push_back(path);
  // An empty exportRequest answers as a cancelled dialog.
  return exportRequest;
}

std::optional<VideoRequest> ScriptedDialogs::AskExportVideo(QWidget& /*parent*/,
                                                            const session::VideoSettings& start,
                                                            const QString& path,
                                                            const ExportWork& work,
                                                            const QString& suffix) {
  videoStart = start;
  exportWork = work;
  videoSuffix = suffix;
  suggested.push_back(path);
  // Like the picture export, the settings, work, format ending and path are recorded before the
  // scripted answer is returned.
  return videoRequest;
}

std::optional<ChoiceSettings> ScriptedDialogs::AskChoiceRule(QWidget& /*parent*/,
                                                             const PlaneState& /*state*/) {
  return choice;
}

std::optional<LayoutSettings> ScriptedDialogs::AskLayout(QWidget& /*parent*/) { return layout; }

void ScriptedDialogs::ShowError(QWidget& parent, const QString& title, const QString& message) {
  // Recorded as "title: message" in place of showing a box.
  errors.push_back(title + ": " + message);
  const QWindow* window = parent.window()->windowHandle();
  // Records whether the top-level window was on screen when the error came.
  errorsOverExposedWindow.push_back(window != nullptr && window->isExposed());
}

bool ScriptedDialogs::AskReplace(QWidget& /*parent*/, const QString& path, const QString& /*why*/) {
  // The path is recorded; replaceAnswer decides.
  replaceAsked.push_back(path);
  return replaceAnswer;
}

std::optional<SweepValues> ScriptedDialogs::AskSweepValues(QWidget& /*parent*/,
                                                           const PlaneState& /*state*/) {
  return sweep;
}

bool ScriptedDialogs::AskStopJob(QWidget& /*parent*/, const QString& what) {
  // The job is recorded; stopAnswer decides.
  stopAsked.push_back(what);
  return stopAnswer;
}

std::optional<MapsSettings> ScriptedDialogs::AskMaps(QWidget& /*parent*/,
                                                     const PlaneState& /*state*/,
                                                     const std::optional<MapWindow>& window) {
  ++mapsAsked;
  // The window given is kept for tests to inspect; maps is the answer.
  mapsWindow = window;
  return maps;
}

bool ScriptedDialogs::AskReplaceMaps(QWidget& /*parent*/) {
  // Counted; replaceMapsAnswer decides.
  ++replaceMapsAsked;
  return replaceMapsAnswer;
}

}  // namespace chaosplane
