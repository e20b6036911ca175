#include "ui/track_bar.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace chaosplane {

TrackBar::TrackBar(int minimum, int maximum, int position, int tickInterval, QWidget* parent)
    : QSlider(Qt::Horizontal, parent) {
  setRange(minimum, maximum);
  setValue(position);
  setTickInterval(tickInterval);
  setTickPosition(QSlider::TicksBelow);
  setPageStep(tickInterval);
  connect(this, &QSlider::valueChanged, this, &TrackBar::Change);
}

void TrackBar::mouseReleaseEvent(QMouseEvent* event) {
  QSlider::mouseReleaseEvent(event);
  emit Change();
}

void TrackBar::keyReleaseEvent(QKeyEvent* event) {
  QSlider::keyReleaseEvent(event);
  if (!event->isAutoRepeat()) {
    emit Change();
  }
}

}  // namespace chaosplane
