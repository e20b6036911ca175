// SPDX-License-Identifier: MIT
#pragma once

#include <QMainWindow>
#include <QStringList>

#include "ui/plot_form.h"

class QLabel;
class QMenu;
class QMimeData;

namespace chaosplane {

// The program's window: the form with its plot and controls, unchanged, with
// a menu bar above it and a status bar below, so that the window is taller
// by their heights. It shows the document's name and whether the work is
// saved in its title, keeps unsaved work from being closed away unasked, and
// opens files dropped onto it.
class MainWindow final : public QMainWindow {
  Q_OBJECT

 public:
  explicit MainWindow(Tone& tone, QWidget* parent = nullptr);
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  PlotForm& Form() { return *form_; }
  QLabel& PointerReadout() { return *pointerReadout_; }
  // The vertex count, shown with the vertex overlay.
  QLabel& VerticesReadout() { return *verticesReadout_; }
  // The maps' coordinates under the pointer, while maps with a window are placed.
  QLabel& MapsReadout() { return *mapsReadout_; }
  QMenu& RecentMenu() { return *recentMenu_; }
  // The pictures and recipes last opened or saved, newest first.
  const QStringList& RecentFiles() const { return recent_; }
  // The shortcuts of the menus' commands, one "keys: command" a line.
  QString ShortcutsText() const;
  // How long a note stays in the status bar (tests shorten it).
  static constexpr int DefaultNoteMs = 5000;
  void SetNoteDuration(int milliseconds) { noteMs_ = milliseconds; }

  QAction* ActionQuit;
  QAction* ActionShortcuts;
  QAction* ActionAbout;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void CreateMenus();
  void ShowDocument();
  void ShowPointer(std::int32_t x, std::int32_t y, const QString& count);
  void ShowVertexCount(bool shown, std::int32_t count);
  void Remember(const QString& path);
  void FillRecentMenu();
  void ClearRecent();
  void ShowShortcuts();
  void ShowAbout();

  PlotForm* form_;
  QLabel* pointerReadout_;
  QLabel* verticesReadout_ = nullptr;
  QLabel* mapsReadout_ = nullptr;  // the maps' coordinates under the pointer
  QMenu* recentMenu_ = nullptr;
  QStringList recent_;
  int noteMs_ = DefaultNoteMs;
};

// The local file of a drop holding exactly one, or empty.
QString DroppedFile(const QMimeData& data);
// Why a drop cannot be opened (not one local file, a folder, a file that is
// gone or unreadable), or empty when it can.
QString DropRefusal(const QMimeData& data);

}  // namespace chaosplane
