// SPDX-License-Identifier: MIT
#pragma once

#include <QPointF>
#include <QRectF>
#include <cstdint>
#include <optional>

#include "core/affine_maps.h"
#include "core/count_grid.h"

namespace chaosplane {

// The plot's view as the wheel, a pan and a drawn square change it. A view is
// --view's square of plot units, shown on the 500 plot pixels; every view made
// here lies inside the plot with a side from the smallest --view takes to 500.

// One notch of the wheel zooms by this factor.
inline constexpr double kZoomPerNotch = 1.25;
// The wheel's angle of one notch.
inline constexpr std::int32_t kNotchAngle = 120;

// The point of plot units under plot pixel position point, and back.
QPointF UnitsAt(const PlotView& view, QPointF point);
QPointF PixelOf(const PlotView& view, QPointF units);

// The view zoomed in by factor (out for a factor below 1) about the point
// under the pointer, which stays where it is on the plot as far as the plot's
// edges allow.
PlotView ZoomedView(const PlotView& view, QPointF pointer, double factor);
// The view after the pointer has moved by the plot pixels shift while
// holding the plane.
PlotView PannedView(const PlotView& view, QPointF shift);
// The square drawn from the press to the pointer, the longer side counting,
// as a view; nothing when it is a point.
std::optional<PlotView> SquareView(const PlotView& view, QPointF press, QPointF pointer);
// The square's corners on the plot, for the drawing of it.
QRectF SquareOnPlot(QPointF press, QPointF pointer);

// With maps placed the plot always shows the whole of the maps' window, and
// the same gestures move the window instead of a view.

// The part of the window that the square of plot units shows, which may
// reach outside the plot (the window's y grows upward, the plot's downward).
MapWindow WindowOfView(const MapWindow& window, const PlotView& square);
// The window zoomed by factor about the pointer, and panned by shift plot
// pixels, with the point under the pointer held.
MapWindow ZoomedWindow(const MapWindow& window, QPointF pointer, double factor);
MapWindow PannedWindow(const MapWindow& window, QPointF shift);
// Whether a window of that side lies within the zoom of --view's smallest
// side from the whole window: no smaller than it, and no larger than the
// inverse of it.
bool WindowWithinZoom(const MapWindow& window, const MapWindow& whole);

}  // namespace chaosplane
