// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <optional>

#include "core/plane_state.h"
#include "session/picture_export.h"
#include "session/sweep_video.h"
#include "ui/choice_rule_dialog.h"
#include "ui/export_estimate.h"
#include "ui/layout_dialog.h"
#include "ui/maps_dialog.h"
#include "ui/sweep_values_dialog.h"

class QWidget;

namespace chaosplane {

// A large picture to export: its settings and the file (empty when the file
// chooser was cancelled after the settings were accepted: they are kept).
struct ExportRequest {
  session::ExportSettings settings;
  QString path;
};

// A video of the sweep to export: its settings and the file.
struct VideoRequest {
  session::VideoSettings settings;
  QString path;
  QString suffix{};  // the format chosen, as its ending; empty: the path's
};

// What to do with unsaved work before it would be lost.
enum class UnsavedWorkAnswer { Save, Discard, Cancel };

// The questions and messages the window puts to the user. Tests answer them
// without opening anything.
class WindowDialogs {
 public:
  virtual ~WindowDialogs() = default;
  // The file to save the picture in, starting at the suggested path; empty
  // when the user cancels. The window asks about replacing the file it will
  // actually write (with ".png" added) itself.
  virtual QString AskSaveFile(QWidget& parent, const QString& suggested) = 0;
  // The file to save the recipe in, starting at the suggested path.
  virtual QString AskSaveRecipe(QWidget& parent, const QString& suggested) = 0;
  // The picture or recipe to open, starting in the folder; empty when the
  // user cancels.
  virtual QString AskOpenFile(QWidget& parent, const QString& folder) = 0;
  // Save / Discard / Cancel for work that has not been saved.
  virtual UnsavedWorkAnswer AskUnsavedWork(QWidget& parent) = 0;
  // The settings and file of a large picture, checked against the work
  // before the file is asked for; nothing when the user cancels the settings.
  virtual std::optional<ExportRequest> AskExportPicture(QWidget& parent,
                                                        const session::ExportSettings& start,
                                                        const QString& suggested,
                                                        const ExportWork& work) = 0;
  // The settings and file of a video of the sweep, starting at the format of
  // the suffix; the file starts at the suggested path with the format's
  // ending (empty when the file chooser was cancelled). Nothing when the user
  // cancels the settings.
  virtual std::optional<VideoRequest> AskExportVideo(QWidget& parent,
                                                     const session::VideoSettings& start,
                                                     const QString& suggested,
                                                     const ExportWork& work,
                                                     const QString& suffix) = 0;
  // The vertex-choice rule and weights, starting from the state's; nothing
  // when the user cancels.
  virtual std::optional<ChoiceSettings> AskChoiceRule(QWidget& parent, const PlaneState& state) = 0;
  // Vertices to place exactly; nothing when the user cancels.
  virtual std::optional<LayoutSettings> AskLayout(QWidget& parent) = 0;
  // A modal message box with the error and an OK button.
  virtual void ShowError(QWidget& parent, const QString& title, const QString& message) = 0;
  // Whether the file at path may be replaced, and why it is asked; true for Replace.
  virtual bool AskReplace(QWidget& parent, const QString& path, const QString& why) = 0;
  // Whether to stop the job under way (what names it: "Run", "Opening") so
  // that the window can close; false keeps both.
  virtual bool AskStopJob(QWidget& parent, const QString& what) = 0;
  // The travel sweep's values as typed, starting from the state's; nothing
  // when the user cancels.
  virtual std::optional<SweepValues> AskSweepValues(QWidget& parent, const PlaneState& state) = 0;
  // The maps to place, starting from the state's and from window, the maps'
  // window in force (if any); nothing when the user cancels.
  virtual std::optional<MapsSettings> AskMaps(QWidget& parent, const PlaneState& state,
                                              const std::optional<MapWindow>& window) = 0;
  // Whether a vertex clicked may replace the maps placed; false keeps them.
  virtual bool AskReplaceMaps(QWidget& parent) = 0;

 protected:
  WindowDialogs() = default;
  WindowDialogs(const WindowDialogs&) = default;
  WindowDialogs& operator=(const WindowDialogs&) = default;
};

// The toolkit's file dialogs and message boxes.
class StandardDialogs final : public WindowDialogs {
 public:
  QString AskSaveFile(QWidget& parent, const QString& suggested) override;
  QString AskSaveRecipe(QWidget& parent, const QString& suggested) override;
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

}  // namespace chaosplane
