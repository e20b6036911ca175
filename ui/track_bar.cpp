// SPDX-License-Identifier: MIT
#include "ui/track_bar.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace chaosplane {
namespace {

bool IsSliderKey(int key) {
  switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
      return true;
    default:
      return false;
  }
}

}  // namespace

TrackBar::TrackBar(int minimum, int maximum, int position, int tickInterval, QWidget* parent)
    : QSlider(Qt::Horizontal, parent) {
  setRange(minimum, maximum);
  setValue(position);
  setTickInterval(tickInterval);
  setTickPosition(QSlider::TicksBelow);
  setPageStep(tickInterval);
  connect(this, &QSlider::valueChanged, this, &TrackBar::Change);
}

// The slider accepts the presses it acts on (the buttons that move or drag the
// thumb) and ignores the others.
void TrackBar::mousePressEvent(QMouseEvent* event) {
  QSlider::mousePressEvent(event);
  if (event->isAccepted()) {
    pressedButtons_ |= event->button();
  }
}

void TrackBar::mouseReleaseEvent(QMouseEvent* event) {
  QSlider::mouseReleaseEvent(event);
  if (pressedButtons_.testFlag(event->button())) {
    pressedButtons_.setFlag(event->button(), false);
    emit Change();
  }
}

void TrackBar::keyPressEvent(QKeyEvent* event) {
  QSlider::keyPressEvent(event);
  if (event->isAccepted() && IsSliderKey(event->key())) {
    pressedKeys_.insert(event->key());
  }
}

void TrackBar::keyReleaseEvent(QKeyEvent* event) {
  QSlider::keyReleaseEvent(event);
  if (!event->isAutoRepeat() && pressedKeys_.remove(event->key())) {
    emit Change();
  }
}

// A key released after the focus has left arrives elsewhere; forget it.
void TrackBar::focusOutEvent(QFocusEvent* event) {
  QSlider::focusOutEvent(event);
  pressedKeys_.clear();
}

}  // namespace chaosplane
