// SPDX-License-Identifier: MIT
#include "ui/plot_pointer_hold.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

namespace chaosplane {
namespace {

bool IsPress(QEvent::Type type) {
  return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
}

bool IsMouse(QEvent::Type type) {
  return IsPress(type) || type == QEvent::MouseButtonRelease || type == QEvent::MouseMove;
}

// A mouse event has no setter for the buttons it reports as held. A pointer to
// that protected member, named through a derived class, changes them in place
// and keeps everything else about the event (such as its double-click mark).
struct HeldButtonsAccess final : QMouseEvent {
  static constexpr Qt::MouseButtons QSinglePointEvent::*Member = &HeldButtonsAccess::m_mouseState;
};

void SetHeldButtons(QMouseEvent& event, Qt::MouseButtons buttons) {
  event.*HeldButtonsAccess::Member = buttons;
}

}  // namespace

PlotPointerHold::PlotPointerHold(QWidget& plot, QObject* parent) : QObject(parent), plot_(plot) {}

void PlotPointerHold::Watch(QWindow* window) {
  if (window == window_) {
    return;
  }
  if (window_ != nullptr) {
    window_->removeEventFilter(this);
  }
  window_ = window;
  freeButtons_ = {};
  if (window_ != nullptr) {
    window_->installEventFilter(this);
  }
}

bool PlotPointerHold::OverPlot(const QMouseEvent& event) const {
  return plot_.window()->childAt(event.position().toPoint()) == &plot_;
}

// Delivers the press as usual, so the plot places its vertex and takes the
// hold, then ends the hold with a release of that button.
void PlotPointerHold::PressWithoutHold(QMouseEvent& press) {
  resending_ = true;
  QCoreApplication::sendEvent(window_, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, press.position(), press.scenePosition(),
                      press.globalPosition(), press.button(), Qt::NoButton, press.modifiers(),
                      press.pointingDevice());
  release.setTimestamp(press.timestamp());
  QCoreApplication::sendEvent(window_, &release);
  resending_ = false;
}

bool PlotPointerHold::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (resending_ || watched != window_ || !IsMouse(type)) {
    return false;
  }
  auto& mouse = static_cast<QMouseEvent&>(*event);
  const Qt::MouseButton button = mouse.button();
  if (IsPress(type)) {
    freeButtons_.setFlag(button, false);  // a button going down is not held yet
  } else if (type == QEvent::MouseButtonRelease && freeButtons_.testFlag(button)) {
    freeButtons_.setFlag(button, false);  // the plot let go of it at its press
    return true;
  }
  const Qt::MouseButtons held = mouse.buttons() & ~freeButtons_;
  if (held != mouse.buttons()) {
    SetHeldButtons(mouse, held);
  }
  if (IsPress(type) && button != Qt::LeftButton && held == button && OverPlot(mouse)) {
    PressWithoutHold(mouse);
    freeButtons_.setFlag(button, true);
    return true;
  }
  return false;
}

}  // namespace chaosplane
