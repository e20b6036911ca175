// SPDX-License-Identifier: MIT
#include "ui/paint_box.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>

namespace chaosplane {
namespace {

std::int32_t PlotCoordinate(double position) {
  return static_cast<std::int32_t>(std::floor(position));
}

}  // namespace

PaintBox::PaintBox(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

// The toolkit hands a widget its event's position rounded to a whole logical
// pixel; under a scale factor a device pixel can lie half-way, and rounding
// would name the pixel to its right. The position in the window keeps the
// fraction, so the pixel under the pointer is the one it falls in. An event
// sent to the plot itself, not through its window, has no such position:
// one more than the rounding away is not the same point.
QPointF PaintBox::LogicalPosition(const QMouseEvent& event) const {
  const QPointF inWindow = mapFrom(window(), event.scenePosition());
  const QPointF away = inWindow - event.position();
  return std::abs(away.x()) <= 0.5 && std::abs(away.y()) <= 0.5 ? inWindow : event.position();
}

void PaintBox::paintEvent(QPaintEvent* /*event*/) {
  if (paintHandler_) {
    QPainter painter(this);
    paintHandler_(painter);
  }
}

// The second press of a double-click arrives as a double-click event, which
// QWidget hands on to this handler: a double-click places two vertices.
void PaintBox::mousePressEvent(QMouseEvent* event) {
  const QPointF point = LogicalPosition(*event);
  emit MouseDown(event->button(), event->modifiers(), PlotCoordinate(point.x()),
                 PlotCoordinate(point.y()));
}

void PaintBox::mouseMoveEvent(QMouseEvent* event) {
  const QPointF point = LogicalPosition(*event);
  emit MouseMove(event->modifiers(), PlotCoordinate(point.x()), PlotCoordinate(point.y()));
  emit PointerMoved(point, event->buttons(), event->modifiers());
}

void PaintBox::mouseReleaseEvent(QMouseEvent* event) {
  emit PointerReleased(event->position(), event->button());
}

void PaintBox::wheelEvent(QWheelEvent* event) {
  emit WheelTurned(event->position(), event->angleDelta().y(), event->modifiers());
  event->accept();
}

}  // namespace chaosplane
