#include "ui/paint_box.h"

#include <QMouseEvent>
#include <QPainter>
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

// A double-click arrives as a second press (QWidget's default double-click
// handling calls this again), so it places a second vertex at the same point.
void PaintBox::mousePressEvent(QMouseEvent* event) {
  const QPointF point = event->position();
  emit MouseDown(event->button(), event->modifiers(), PlotCoordinate(point.x()),
                 PlotCoordinate(point.y()));
}

void PaintBox::mouseMoveEvent(QMouseEvent* event) {
  const QPointF point = event->position();
  emit MouseMove(event->modifiers(), PlotCoordinate(point.x()), PlotCoordinate(point.y()));
}

}  // namespace chaosplane
