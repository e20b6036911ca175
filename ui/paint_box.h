// SPDX-License-Identifier: MIT
#pragma once

#include <QPointF>
#include <QWidget>
#include <cstdint>
#include <functional>

class QPainter;

namespace chaosplane {

// The 500 x 500 plot area. It reports presses and pointer moves in plot
// coordinates: the logical pixel under the pointer at any scale, outside
// 0..499 while a press on it holds the pointer. It leaves its painting to the
// window.
class PaintBox final : public QWidget {
  Q_OBJECT

 public:
  using PaintHandler = std::function<void(QPainter&)>;

  explicit PaintBox(QWidget* parent);
  void SetPaintHandler(PaintHandler handler) { paintHandler_ = std::move(handler); }

 signals:
  void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, std::int32_t x,
                 std::int32_t y);
  void MouseMove(Qt::KeyboardModifiers modifiers, std::int32_t x, std::int32_t y);
  // The same moves and the releases and wheel turns at the pointer's exact
  // point, for drags and zooms.
  void PointerMoved(QPointF point, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
  void PointerReleased(QPointF point, Qt::MouseButton button);
  void WheelTurned(QPointF point, std::int32_t angleDelta, Qt::KeyboardModifiers modifiers);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  QPointF LogicalPosition(const QMouseEvent& event) const;

  PaintHandler paintHandler_;
};

}  // namespace chaosplane
