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
  side = std::clamp(side, session::MinViewSide, kPlot);
  return {std::clamp(x, 0.0, kPlot - side), std::clamp(y, 0.0, kPlot - side), side};
}

}  // namespace

QPointF UnitsAt(const PlotView& view, QPointF point) {
  const double scale = view.Side / kPlot;
  return {view.X + point.x() * scale, view.Y + point.y() * scale};
}

QPointF PixelOf(const PlotView& view, QPointF units) {
  const double scale = kPlot / view.Side;
  return {(units.x() - view.X) * scale, (units.y() - view.Y) * scale};
}

PlotView ZoomedView(const PlotView& view, QPointF pointer, double factor) {
  const QPointF held = UnitsAt(view, pointer);
  const double side = std::clamp(view.Side / factor, session::MinViewSide, kPlot);
  const double scale = side / kPlot;
  return Inside(held.x() - pointer.x() * scale, held.y() - pointer.y() * scale, side);
}

PlotView PannedView(const PlotView& view, QPointF shift) {
  const double scale = view.Side / kPlot;
  return Inside(view.X - shift.x() * scale, view.Y - shift.y() * scale, view.Side);
}

QRectF SquareOnPlot(QPointF press, QPointF pointer) {
  const double side =
      std::max(std::abs(pointer.x() - press.x()), std::abs(pointer.y() - press.y()));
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

}  // namespace chaosplane
