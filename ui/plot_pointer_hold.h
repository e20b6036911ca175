// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>

class QMouseEvent;
class QWidget;

namespace chaosplane {

// Lets only the left button, pressed on the plot, hold the pointer there.
//
// The toolkit sends every mouse event to the control that took the first press
// until all buttons are up. For another button pressed on the plot, this filter
// on the window lets the plot take the press, ends that hold at once and hides
// the button from the events that follow until it is released, so that a click
// on Run meanwhile presses Run. The left button, pressed on the plot, keeps the
// toolkit's hold: every press then arrives at the plot, wherever it happens.
class PlotPointerHold final : public QObject {
 public:
  PlotPointerHold(QWidget& plot, QObject* parent);

  // Filters the window's mouse events; call once the window exists.
  void Watch(QWindow* window);
  // The buttons pressed on the plot and still down whose hold it let go of.
  Qt::MouseButtons FreeButtons() const { return freeButtons_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool OverPlot(const QMouseEvent& event) const;
  void PressWithoutHold(QMouseEvent& press);

  QWidget& plot_;
  QPointer<QWindow> window_;
  Qt::MouseButtons freeButtons_;
  bool resending_ = false;
};

}  // namespace chaosplane
