// SPDX-License-Identifier: MIT
#include "ui/plot_view_control.h"

#include <QRectF>
#include <algorithm>
#include <cmath>
#include <optional>

#include "core/plane_state.h"
#include "session/controls.h"

namespace chaosplane {
namespace {

constexpr double kPlot = PlaneSize;

// The square of that side at (x, y), moved inside the plot.
PlotView Inside(double x, double y, double side) {
  // The side is clamped first, then the corner, so the square always lies inside the plot: a
  // corner at kPlot - 20 with side 50 moves to kPlot - 50.
  side = std::clamp(side, session::MinViewSide, kPlot);
  return {std::clamp(x, 0.0, kPlot - side), std::clamp(y, 0.0, kPlot - side), side};
}

}  // namespace

QPointF UnitsAt(const PlotView& view, QPointF point) {
  // Plot units per plot pixel; at the whole plot this is 1 and units equal pixels.
  const double scale = view.Side / kPlot;
  return {view.X + point.x() * scale, view.Y + point.y() * scale};
}

QPointF PixelOf(const PlotView& view, QPointF units) {
  const double scale = kPlot / view.Side;
  return {(units.x() - view.X) * scale, (units.y() - view.Y) * scale};
}

PlotView ZoomedView(const PlotView& view, QPointF pointer, double factor) {
  const QPointF held = UnitsAt(view, pointer);
  // The unit point under the pointer is held: taking pointer × new scale from it gives the corner,
  // so on the whole 500 plot, pointer (250, 250) and factor 2 give side 250 and corner (125, 125);
  // Inside may shift it at the edges.
  const double side = std::clamp(view.Side / factor, session::MinViewSide, kPlot);
  const double scale = side / kPlot;
  return Inside(held.x() - pointer.x() * scale, held.y() - pointer.y() * scale, side);
}

PlotView PannedView(const PlotView& view, QPointF shift) {
  const double scale = view.Side / kPlot;
  // The view moves against the drag, so the plane follows the pointer.
  return Inside(view.X - shift.x() * scale, view.Y - shift.y() * scale, view.Side);
}

QRectF SquareOnPlot(QPointF press, QPointF pointer) {
  const double side =
      std::max(std::abs(pointer.x() - press.x()), std::abs(pointer.y() - press.y()));
  // The corner sits on the press's side away from the pointer, so a drag up or left still gives a
  // square reaching back to the press.
  const double x = pointer.x() < press.x() ? press.x() - side : press.x();
  const double y = pointer.y() < press.y() ? press.y() - side : press.y();
  return {x, y, side, side};
}

std::optional<PlotView> SquareView(const PlotView& view, QPointF press, QPointF pointer) {
  const QRectF square = SquareOnPlot(press, pointer);
  if (square.width() <= 0.0) {
    return std::nullopt;
  }
  const QPointF corner = UnitsAt(view, square.topLeft());
  return Inside(corner.x(), corner.y(), square.width() * view.Side / kPlot);
}

MapWindow WindowOfView(const MapWindow& window, const PlotView& square) {
  const double scale = window.Side / kPlot;
  const double side = square.Side * scale;
  // The square's top edge in map units, since the plot's y grows downward.
  const double top = window.Y0 + window.Side - square.Y * scale;
  return {window.X0 + square.X * scale, top - side, side};
}

MapWindow ZoomedWindow(const MapWindow& window, QPointF pointer, double factor) {
  const double side = kPlot / factor;
  // At pixel pointer the corner plus pointer/factor lands back on pointer, so that point stays
  // put; nothing is clamped here, and ShowMapWindow checks WindowWithinZoom.
  return WindowOfView(
      window, {pointer.x() - pointer.x() / factor, pointer.y() - pointer.y() / factor, side});
}

MapWindow PannedWindow(const MapWindow& window, QPointF shift) {
  return WindowOfView(window, {-shift.x(), -shift.y(), kPlot});
}

bool WindowWithinZoom(const MapWindow& window, const MapWindow& whole) {
  const double zoom = whole.Side / window.Side;
  // The zoom is bounded both ways: a window half the whole's side gives zoom 2.
  const double most = kPlot / session::MinViewSide;
  return std::isfinite(window.X0) && std::isfinite(window.Y0) && window.Side > 0.0 &&
         zoom <= most && zoom >= 1.0 / most;
}

}  // namespace chaosplane
