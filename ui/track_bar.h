#pragma once

#include <QSlider>

namespace chaosplane {

// A horizontal slider that reports a change on every notification: each new
// position, and also the end of a drag, a click or a key press, even when the
// position stayed the same (such as a click on the thumb that does not move it).
class TrackBar final : public QSlider {
  Q_OBJECT

 public:
  TrackBar(int minimum, int maximum, int position, int tickInterval, QWidget* parent);

 signals:
  void Change();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
};

}  // namespace chaosplane
