// SPDX-License-Identifier: MIT
// Affine maps in place of vertices: Place -> Maps… and the presets, the
// question before a click replaces the maps, and the maps' coordinates under
// the pointer.
#include <QAction>
#include <algorithm>
#include <cmath>

#include "session/ifs_presets.h"
#include "session/map_placement.h"
#include "session/undo_history.h"
#include "ui/paint_box.h"
#include "ui/plot_form.h"
#include "ui/window_text.h"

namespace chaosplane {
namespace {

QString Name(std::string_view name) {
  return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

}  // namespace

void PlotForm::CreateMaps() {
  ActionPlaceMaps = MakeAction(QStringLiteral("&Maps…"), QKeySequence());
  connect(ActionPlaceMaps, &QAction::triggered, this, &PlotForm::ActionPlaceMapsExecute);
  for (const session::IfsPreset& preset : session::IfsPresets()) {
    QAction* action = MakeAction(Name(preset.name), QKeySequence());
    action->setStatusTip(Name(preset.source));
    connect(action, &QAction::triggered, this,
            [this, name = preset.name] { PlaceIfsPreset(name); });
    ActionIfsPresets.push_back(action);
  }
  // A job has the session: the maps wait, and the pointer reads the window
  // the job started from.
  connect(this, &PlotForm::JobRunningChanged, this, [this](bool running) {
    jobMapWindow_ = running && model_.MapWindowSet()
                        ? std::optional<MapWindow>(model_.State().Affine.Window)
                        : std::nullopt;
    ActionPlaceMaps->setEnabled(!running);
    for (QAction* preset : ActionIfsPresets) {
      preset->setEnabled(!running);
    }
  });
}

std::optional<MapWindow> PlotForm::ShownMapWindow() const {
  if (JobRunning()) {
    return jobMapWindow_;
  }
  if (!model_.MapWindowSet()) {
    return std::nullopt;
  }
  return model_.State().Affine.Window;
}

// Decimals enough to tell one pixel's centre from the next.
QString PlotForm::MapPointText(std::int32_t x, std::int32_t y) const {
  const std::optional<MapWindow> window = ShownMapWindow();
  if (!window || x < 0 || y < 0 || x >= PlaneSize || y >= PlaneSize) {
    return {};
  }
  const double cell = window->Side / PlaneSize;
  const double mapX = window->X0 + (x + 0.5) * cell;
  const double mapY = window->Y0 + window->Side - (y + 0.5) * cell;
  const int decimals = std::clamp(static_cast<int>(std::ceil(-std::log10(cell))) + 1, 0, 15);
  const auto number = [&](double value) {
    return QString::number(value, 'f', decimals)
        .replace(QLatin1Char('.'), Text(separators_.Decimal));
  };
  return QStringLiteral("maps x %1, y %2").arg(number(mapX), number(mapY));
}

void PlotForm::ActionPlaceMapsExecute() {
  const std::optional<MapsSettings> settings =
      dialogs_->AskMaps(*this, model_.State(), ShownMapWindow());
  if (!settings) {
    return;
  }
  PlaceMapsOf(*settings, settings->maps.size() == 1
                             ? QStringLiteral("Placed 1 map")
                             : QStringLiteral("Placed %1 maps").arg(settings->maps.size()));
}

// A preset is placed as the renderer's --ifs-preset places it, with both
// sweep ends at 1.00.
void PlotForm::PlaceIfsPreset(std::string_view name) {
  const std::optional<session::IfsPreset> preset = session::FindIfsPreset(name);
  if (!preset) {
    return;
  }
  const session::PlaceMaps placed = session::MapsOf(preset->maps);
  PlaceMapsOf({placed.Maps(), placed.Weights(), std::nullopt, true},
              QStringLiteral("Placed the %1's %2 maps").arg(Name(name)).arg(placed.maps.size()));
}

// One change for Undo: the maps, their window and the sweep's ends.
void PlotForm::PlaceMapsOf(const MapsSettings& settings, const QString& note) {
  BeginChange(session::MapsChange);
  model_.PlaceMaps(settings.maps, settings.weights);
  if (settings.window) {
    model_.SetMapWindow(*settings.window);
  }
  if (settings.sweepAtOne) {
    SetSweepEnds(1.0);
  }
  plot->update();
  TellVertices();
  NoteWork();
  WalkLive();
  emit StatusMessage(note);
}

// The snapshot takes the vertex back with the maps, in one Undo.
bool PlotForm::MayReplaceMaps() {
  if (!HasMaps(model_.State())) {
    return true;
  }
  if (!dialogs_->AskReplaceMaps(*this)) {
    emit StatusMessage(QStringLiteral("The maps stay"));
    return false;
  }
  BeginChange(session::VertexChange);
  return true;
}

}  // namespace chaosplane
