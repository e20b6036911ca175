// SPDX-License-Identifier: MIT
#pragma once

#include <QSet>
#include <QSlider>

namespace chaosplane {

// A horizontal slider that reports a change on every notification: each new
// position, and also the end of an interaction it handled, even when the
// position stayed the same (such as a click on the thumb that does not move it).
// An interaction ends with the release of the mouse button that pressed on this
// slider, or of a key the slider acts on (arrows, Page Up/Down, Home, End) whose
// press reached it. Other releases (Tab arriving from another control, a
// modifier, a button the slider ignores) report nothing.
class TrackBar final : public QSlider {
  Q_OBJECT

 public:
  TrackBar(int minimum, int maximum, int position, int tickInterval, QWidget* parent);

 signals:
  void Change();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  Qt::MouseButtons pressedButtons_;
  QSet<int> pressedKeys_;
};

}  // namespace chaosplane
