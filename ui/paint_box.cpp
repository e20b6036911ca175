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

void PaintBox::paintEvent(QPaintEvent* /*event*/) {
  if (paintHandler_) {
    QPainter painter(this);
    paintHandler_(painter);
  }
}

// The second press of a double-click arrives as a double-click event, which
// QWidget hands on to this handler: a double-click places two vertices.
void PaintBox::mousePressEvent(QMouseEvent* event) {
  const QPointF point = event->position();
  emit MouseDown(event->button(), event->modifiers(), PlotCoordinate(point.x()),
                 PlotCoordinate(point.y()));
}

void PaintBox::mouseMoveEvent(QMouseEvent* event) {
  const QPointF point = event->position();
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
