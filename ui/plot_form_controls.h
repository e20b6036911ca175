// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

class QAction;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace chaosplane {

class PaintBox;
class TrackBar;

// The form's controls, each named as its handlers are (ButtonRun,
// ButtonRunClick). The form makes them and keeps them to itself.
struct PlotFormControls {
  PaintBox* plot = nullptr;
  QPushButton* ButtonRun = nullptr;
  QPushButton* ButtonReset = nullptr;
  TrackBar* TrackBarColorMultiplier = nullptr;
  QLineEdit* EditMaxHits = nullptr;
  QLineEdit* EditColorScale = nullptr;
  QLabel* travelMultiplierLabel = nullptr;
  QLabel* fromLabel = nullptr;
  QLabel* toLabel = nullptr;
  TrackBar* TrackBarFrom = nullptr;
  TrackBar* TrackBarTo = nullptr;
  TrackBar* TrackBarStep = nullptr;
  QLabel* stepLabel = nullptr;
  QLineEdit* EditFrom = nullptr;
  QLineEdit* EditTo = nullptr;
  QLineEdit* EditStep = nullptr;
  QLabel* colorMultiplierLabel = nullptr;
  QGroupBox* RadioGroupColor = nullptr;
  QButtonGroup* RadioGroupColorItems = nullptr;
  QLabel* maxHitsLabel = nullptr;
  QLabel* iterationsLabel = nullptr;
  QLineEdit* EditIterations = nullptr;
  QProgressBar* progressBar = nullptr;
  QTimer* redrawTimer = nullptr;
  QLineEdit* EditProbe = nullptr;
  QLabel* probeLabel = nullptr;
};

// The form's commands, with their shortcuts; the window's menus show them.
struct PlotFormActions {
  QAction* ActionCopy = nullptr;
  QAction* ActionSave = nullptr;
  QAction* ActionSaveAs = nullptr;
  QAction* ActionSaveRecipe = nullptr;
  QAction* ActionOpen = nullptr;
  QAction* ActionUndo = nullptr;
  QAction* ActionRedo = nullptr;
  QAction* ActionExportPicture = nullptr;
  QAction* ActionExportVideo = nullptr;
  QAction* ActionChoiceRule = nullptr;
  QAction* ActionPlaceVertices = nullptr;
  // Live, the vertex overlay and its edits (ui/plot_form_live.cpp).
  QAction* ActionLive = nullptr;
  QAction* ActionShowVertices = nullptr;
  QAction* ActionDeleteVertex = nullptr;
  QAction* ActionWholePlane = nullptr;  // zoom and pan (ui/plot_form_view.cpp)
  QAction* ActionWatchWalk = nullptr;
  QAction* ActionRun = nullptr;  // the Run menu's, as the buttons
  QAction* ActionReset = nullptr;
  QAction* ActionStop = nullptr;  // ends the job under way (Escape)
  QAction* ActionSweepValues = nullptr;
  QAction* ActionColour = nullptr;  // the Colour dialog (ui/plot_form_look.cpp)
  // Place -> Maps… and the presets, each placing its maps (ui/plot_form_maps.cpp).
  QAction* ActionPlaceMaps = nullptr;
  std::vector<QAction*> ActionIfsPresets;
};

}  // namespace chaosplane
