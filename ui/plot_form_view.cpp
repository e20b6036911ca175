// SPDX-License-Identifier: MIT
// Zoom and pan: the wheel zooms about the pointer, a drag with Shift pans, a
// drag with Ctrl draws the square to zoom into, and Whole Plane returns. The
// view is --view's square: the plot counts in a grid of its own side, and a
// change of it replays the work with the new view (in Live it walks again),
// so the picture is the renderer's --replay --view of the work.
#include <QAction>
#include <QPainter>
#include <QPen>
#include <cmath>

#include "render/scheme_renderer.h"
#include "ui/paint_box.h"
#include "ui/plot_form.h"
#include "ui/plot_view_control.h"

namespace chaosplane {

void PlotForm::CreateView() {
  ActionWholePlane =
      MakeAction(QStringLiteral("&Whole Plane"), QKeySequence(QStringLiteral("Ctrl+0")));
  connect(ActionWholePlane, &QAction::triggered, this, &PlotForm::ActionWholePlaneExecute);
  ActionWatchWalk = MakeAction(QStringLiteral("&Watch the Walk…"), QKeySequence());
  connect(ActionWatchWalk, &QAction::triggered, this, &PlotForm::ActionWatchWalkExecute);
  watchWalk_ = new WatchWalk(this);
  connect(watchWalk_, &WatchWalk::Stepped, plot, qOverload<>(&QWidget::update));
  connect(plot, &PaintBox::WheelTurned, this,
          [this](QPointF point, std::int32_t angle, Qt::KeyboardModifiers) {
            WheelZoom(point, angle);
          });
  connect(plot, &PaintBox::PointerMoved, this,
          [this](QPointF point, Qt::MouseButtons buttons, Qt::KeyboardModifiers) {
            FollowGesture(point, buttons);
          });
  connect(plot, &PaintBox::PointerReleased, this,
          [this](QPointF point, Qt::MouseButton) { EndGesture(point); });
}

// A walk's result replaces the work only if the work is still the one it
// went on from.
void PlotForm::StartWalk(session::SessionModel from, std::vector<session::Action> actions) {
  if (JobRunning()) {
    return;
  }
  const auto& done = model_.History().actions;
  walkBaseSize_ = done.size();
  walkBaseLast_ = done.empty() ? std::nullopt : std::optional<session::Action>(done.back());
  liveWalk_->Start(std::move(from), std::move(actions), view_);
}

void PlotForm::ShowView(std::optional<PlotView> view) {
  if (JobRunning()) {
    emit StatusMessage(
        QStringLiteral("%1 is under way: Stop it to change the view").arg(jobLabel_));
    return;
  }
  if (view && view->IsWholePlot()) {
    view.reset();
  }
  view_ = view;
  if (Live()) {
    WalkLive();
  } else {
    StartWalk(session::SessionModel(), model_.History().actions);
  }
  plot->update();
}

void PlotForm::ShowOpenedView() {
  view_.reset();
  viewGrid_.reset();
  if (const std::optional<PlotView> view = model_.History().view) {
    ShowView(view);
  }
  TellVertices();
}

void PlotForm::ActionWholePlaneExecute() {
  if (view_) {
    ShowView(std::nullopt);
  }
}

// The view's counts in the session's scheme, every cell, then the frame.
const ImageSurface& PlotForm::ShownPicture() const {
  if (!viewGrid_) {
    return model_.Picture();
  }
  const PlaneState& state = model_.State();
  RenderCounts({viewGrid_->Cells(), viewGrid_->Side(), viewGrid_->MaxHits, state.ColorMultiplier},
               viewPicture_, state.ColorScheme);
  return viewPicture_;
}

// A click in a view places the point of plot units at the pixel's corner.
bool PlotForm::PlaceVertexInView(std::int32_t x, std::int32_t y) {
  const QPointF units = UnitsAt(ShownView(), QPointF(x, y));
  return model_.PlaceExactVertex(units.x(), units.y());
}

void PlotForm::WheelZoom(QPointF point, std::int32_t angle) {
  if (angle == 0) {
    return;
  }
  const double factor = std::pow(kZoomPerNotch, static_cast<double>(angle) / kNotchAngle);
  const PlotView zoomed = ZoomedView(ShownView(), point, factor);
  if (zoomed == ShownView()) {
    emit StatusMessage(QStringLiteral("The view is as far as it goes"));
    return;
  }
  ShowView(zoomed);
}

// A left press with Shift starts a pan, with Ctrl a square.
bool PlotForm::StartGesture(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, std::int32_t x,
                            std::int32_t y) {
  if (button != Qt::LeftButton) {
    return false;
  }
  if (modifiers == Qt::ShiftModifier) {
    gesture_ = Gesture::Pan;
  } else if (modifiers == Qt::ControlModifier) {
    gesture_ = Gesture::Square;
  } else {
    return false;
  }
  gestureFrom_ = gestureTo_ = QPointF(x, y);
  gestureView_ = ShownView();
  return true;
}

void PlotForm::FollowGesture(QPointF point, Qt::MouseButtons buttons) {
  if (gesture_ == Gesture::None || !buttons.testFlag(Qt::LeftButton)) {
    return;
  }
  gestureTo_ = point;
  if (gesture_ == Gesture::Pan) {
    const PlotView panned = PannedView(gestureView_, point - gestureFrom_);
    if (panned != ShownView()) {
      ShowView(panned);
    }
  }
  plot->update();
}

void PlotForm::EndGesture(QPointF point) {
  const Gesture gesture = std::exchange(gesture_, Gesture::None);
  if (gesture == Gesture::Square) {
    if (const std::optional<PlotView> square = SquareView(gestureView_, gestureFrom_, point)) {
      ShowView(square);
    }
    plot->update();
  }
}

bool PlotForm::WatchTheWalk(std::int32_t steps, std::int32_t rate) {
  if (!watchWalk_->Start(model_.State(), model_.Generator(), steps, rate)) {
    emit StatusMessage(QStringLiteral("Nothing to watch: ") + watchWalk_->Refusal());
    return false;
  }
  return true;
}

void PlotForm::ActionWatchWalkExecute() {
  if (const std::optional<WatchSettings> settings = AskWatch(*this, lastWatch_)) {
    lastWatch_ = *settings;
    WatchTheWalk(settings->steps, settings->rate);
  }
}

void PlotForm::PaintGesture(QPainter& painter) const {
  watchWalk_->Paint(painter, model_.State(), ShownView());
  if (gesture_ == Gesture::Square) {
    painter.setPen(QPen(Qt::white, 1.0, Qt::DashLine));
    painter.drawRect(SquareOnPlot(gestureFrom_, gestureTo_));
  }
}

}  // namespace chaosplane
