// SPDX-License-Identifier: MIT
// Zoom and pan: the wheel zooms about the pointer, a right-drag or a drag
// with Shift pans, a drag with Ctrl draws the square to zoom into, and Whole
// Plane returns. The view is --view's square: the plot counts in a grid of its own side, and a
// change of it replays the work with the new view (in Live it walks again),
// so the picture is the renderer's --replay --view of the work. With maps
// placed the gestures move the maps' window instead: the session records
// the window, and the Runs since the last Reset are walked again from a Reset
// in it, so the picture is the renderer's --replay of the work.
#include <QAction>
#include <QApplication>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <utility>

#include "render/scheme_renderer.h"
#include "session/look_picture.h"
#include "ui/paint_box.h"
#include "ui/plot_form.h"
#include "ui/plot_pointer_hold.h"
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
// went on from (see TakeLiveWalk).
void PlotForm::StartWalk(session::SessionModel from, std::vector<session::Action> actions) {
  if (JobRunning()) {
    return;
  }
  liveWalk_->Start(std::move(from), std::move(actions), view_, BaseOf(model_));
}

// A view change is a change of the work that Undo takes back.
void PlotForm::ShowView(std::optional<PlotView> view) {
  if (JobRunning()) {
    emit StatusMessage(
        QStringLiteral("%1 is under way: Stop it to change the view").arg(jobLabel_));
    return;
  }
  BeginViewChange();
  ChangeView(view);
}

// A pan is one change however far it goes.
void PlotForm::BeginViewChange() {
  if (gesture_ == Gesture::Pan && std::exchange(panBegun_, true)) {
    return;
  }
  BeginChange(session::ViewChange);
}

void PlotForm::ChangeView(std::optional<PlotView> view) {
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
    ChangeView(view);
  }
  TellVertices();
}

void PlotForm::ActionWholePlaneExecute() {
  if (MapsShown()) {
    const std::optional<MapWindow> whole = WholeMapWindow();
    if (whole && *whole != model_.State().Affine.Window) {
      ShowMapWindow(*whole);
    }
  } else if (view_) {
    ShowView(std::nullopt);
  }
}

bool PlotForm::MapsShown() const { return HasMaps(model_.State()) && !view_; }

// The first window since the maps were placed: the one fitted at their first
// Run, or the one given before it.
std::optional<MapWindow> PlotForm::WholeMapWindow() const {
  const auto& actions = model_.History().actions;
  const auto placed = std::find_if(actions.rbegin(), actions.rend(), [](const auto& action) {
    return std::holds_alternative<session::PlaceMaps>(action);
  });
  for (auto action = placed.base(); action != actions.end(); ++action) {
    if (const auto* window = std::get_if<session::SetMapWindow>(&*action)) {
      return window->window;
    }
  }
  return std::nullopt;
}

bool PlotForm::ShowMapWindow(const MapWindow& window) {
  if (JobRunning()) {
    emit StatusMessage(
        QStringLiteral("%1 is under way: Stop it to change the view").arg(jobLabel_));
    return false;
  }
  const std::optional<MapWindow> whole = WholeMapWindow();
  if (!whole) {
    emit StatusMessage(QStringLiteral("The maps' window is fitted at their first Run"));
    return false;
  }
  if (!WindowWithinZoom(window, *whole) || window == model_.State().Affine.Window) {
    emit StatusMessage(QStringLiteral("The view is as far as it goes"));
    return false;
  }
  BeginViewChange();
  model_.SetMapWindow(window);
  NoteWork();
  const std::int32_t runs = model_.RunsSinceReset();
  if (Live()) {
    WalkLive();
  } else if (runs > 0) {
    std::vector<session::Action> again{session::Reset{}};
    again.insert(again.end(), static_cast<std::size_t>(runs), session::Run{});
    StartWalk(model_.Fork(), std::move(again));
  }
  plot->update();
  return true;
}

// The view's counts in the session's look (by density: the view's walk
// keeps no colour sums), or in its scheme, every cell, then the frame.
const ImageSurface& PlotForm::ShownPicture() const {
  if (!viewGrid_) {
    return model_.Picture();
  }
  if (model_.Look()) {
    session::PaintLookOnPlot(*model_.Look(), viewGrid_->Cells(), nullptr, viewPicture_);
    return viewPicture_;
  }
  const PlaneState& state = model_.State();
  RenderCounts({viewGrid_->Cells(), viewGrid_->Side(), viewGrid_->MaxHits, state.ColorMultiplier},
               viewPicture_, state.ColorScheme);
  return viewPicture_;
}

std::int32_t PlotForm::ProbeCount(std::int32_t x, std::int32_t y) const {
  const CountGrid* grid = JobRunning() ? shownGrid_.get() : viewGrid_.get();
  if (grid == nullptr) {
    return ProbeHits(ShownState(), x, y);
  }
  if (x < 0 || x >= grid->Side() || y < 0 || y >= grid->Side()) {
    return 0;
  }
  return grid->At(x, y);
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
  if (MapsShown()) {
    ShowMapWindow(ZoomedWindow(model_.State().Affine.Window, point, factor));
    return;
  }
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
  gestureButton_ = Qt::LeftButton;
  gestureFrom_ = gestureTo_ = QPointF(x, y);
  gestureView_ = ShownView();
  gestureWindow_ = model_.State().Affine.Window;
  panBegun_ = false;
  return true;
}

// A right press places its vertex; once the pointer moves a drag's distance
// with the button still down, and nothing but its live walk changed the work
// meanwhile, the press is a pan instead and its vertex is taken back as if
// never placed.
void PlotForm::PressedRight(Qt::MouseButton button, std::int32_t x, std::int32_t y) {
  rightPress_.reset();
  if (button == Qt::RightButton) {
    rightPress_ = RightPress{QPointF(x, y), BaseOf(model_), undo_.Size()};
  }
}

bool PlotForm::RightPressPans(QPointF point) {
  if (!rightPress_ || gesture_ != Gesture::None) {
    return false;
  }
  const RightPress press = *rightPress_;
  if (!pointerHold_->FreeButtons().testFlag(Qt::RightButton) ||
      WalkRoot(BaseOf(model_)) != WalkRoot(press.work) || undo_.Size() != press.changes ||
      undo_.CanRedo() || JobRunning()) {
    rightPress_.reset();
    return false;
  }
  if ((point - press.point).manhattanLength() < QApplication::startDragDistance()) {
    return false;
  }
  rightPress_.reset();
  liveWalk_->Cancel();
  undo_.Withdraw(model_, viewGrid_);
  ShowCounts();
  TellVertices();
  NoteWork();
  gesture_ = Gesture::Pan;
  gestureButton_ = Qt::RightButton;
  gestureFrom_ = gestureTo_ = press.point;
  gestureView_ = ShownView();
  gestureWindow_ = model_.State().Affine.Window;
  panBegun_ = false;
  return true;
}

// A pan with the right button follows while the button is down, which the
// plot learns from the pointer hold (the button's events are hidden from it).
bool PlotForm::GestureHeld(Qt::MouseButtons buttons) const {
  return gestureButton_ == Qt::RightButton ? pointerHold_->FreeButtons().testFlag(Qt::RightButton)
                                           : buttons.testFlag(gestureButton_);
}

void PlotForm::FollowGesture(QPointF point, Qt::MouseButtons buttons) {
  RightPressPans(point);
  if (gesture_ == Gesture::None) {
    return;
  }
  if (!GestureHeld(buttons)) {
    if (gestureButton_ == Qt::RightButton) {
      gesture_ = Gesture::None;
    }
    return;
  }
  gestureTo_ = point;
  if (gesture_ == Gesture::Pan && MapsShown()) {
    const MapWindow panned = PannedWindow(gestureWindow_, point - gestureFrom_);
    if (panned != model_.State().Affine.Window) {
      ShowMapWindow(panned);
    }
  } else if (gesture_ == Gesture::Pan) {
    const PlotView panned = PannedView(gestureView_, point - gestureFrom_);
    if (panned != ShownView()) {
      ShowView(panned);
    }
  }
  plot->update();
}

// The right button's pan ends with the button, not with a release the plot sees.
void PlotForm::EndGesture(QPointF point) {
  if (gestureButton_ == Qt::RightButton) {
    return;
  }
  const Gesture gesture = std::exchange(gesture_, Gesture::None);
  if (gesture == Gesture::Square && MapsShown()) {
    const QRectF square = SquareOnPlot(gestureFrom_, point);
    if (square.width() > 0.0) {
      ShowMapWindow(WindowOfView(gestureWindow_, {square.x(), square.y(), square.width()}));
    }
    plot->update();
  } else if (gesture == Gesture::Square) {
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
