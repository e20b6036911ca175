// SPDX-License-Identifier: MIT
#pragma once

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

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  QPointF LogicalPosition(const QMouseEvent& event) const;

  PaintHandler paintHandler_;
};

}  // namespace chaosplane
