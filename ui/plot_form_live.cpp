// SPDX-License-Identifier: MIT
// Live and the vertex overlay: in Live every change of the work starts from a
// Reset and walks its budget on a worker, so that the picture follows the
// hand; the overlay shows the vertices with their indices, and in Live a ring
// can be dragged. Delete removes the vertex under the pointer.
#include <QAction>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "ui/paint_box.h"
#include "ui/plot_form.h"
#include "ui/plot_view_control.h"

namespace chaosplane {
namespace {

// The works that walks made last, remembered to tell where a walk went on from.
constexpr std::size_t kWalksRemembered = 16;
// A ring's radius in plot pixels; a press within it takes its vertex.
constexpr double kRingRadius = 5.0;
// A dragged vertex stays on the plot, where its ring can be taken again.
const double kHighestPoint = std::nextafter(static_cast<double>(PlaneSize), 0.0);

double OnPlot(double coordinate) { return std::clamp(coordinate, 0.0, kHighestPoint); }

}  // namespace

void PlotForm::CreateLive() {
  liveWalk_ = new LiveWalk(this);
  connect(liveWalk_, &LiveWalk::Finished, this, &PlotForm::TakeLiveWalk);
  ActionLive = MakeAction(QStringLiteral("&Live"), QKeySequence());
  ActionLive->setCheckable(true);
  ActionShowVertices = MakeAction(QStringLiteral("Show &Vertices"), QKeySequence());
  ActionShowVertices->setCheckable(true);
  ActionDeleteVertex =
      MakeAction(QStringLiteral("&Delete Vertex"), QKeySequence(QKeySequence::Delete));
  // Turning Live on changes nothing by itself: the next change walks.
  connect(ActionLive, &QAction::toggled, this, [this](bool on) {
    if (!on) {
      liveWalk_->Cancel();
      dragged_.reset();
    }
  });
  connect(ActionShowVertices, &QAction::toggled, this, [this] {
    plot->update();
    TellVertices();
  });
  connect(ActionDeleteVertex, &QAction::triggered, this, &PlotForm::ActionDeleteVertexExecute);
  connect(plot, &PaintBox::PointerMoved, this,
          [this](QPointF point, Qt::MouseButtons buttons, Qt::KeyboardModifiers) {
            DragVertex(point, buttons);
          });
  connect(plot, &PaintBox::PointerReleased, this, [this] { dragged_.reset(); });
  CreateView();
}

bool PlotForm::Live() const { return ActionLive->isChecked(); }
void PlotForm::SetLive(bool on) { ActionLive->setChecked(on); }
bool PlotForm::ShowsVertices() const { return ActionShowVertices->isChecked(); }
void PlotForm::SetShowVertices(bool on) { ActionShowVertices->setChecked(on); }

void PlotForm::WalkLive() {
  if (Live()) {
    WalkLive(VerticesOf(model_.State()));
  }
}

// A rule that leaves a step no vertex walks nothing, as Run refuses it.
void PlotForm::WalkLive(const std::vector<LivePoint>& vertices) {
  if (!Live() || JobRunning()) {
    return;
  }
  redrawTimer->stop();
  if (ForbidsEveryVertex(model_.State().Rule, static_cast<std::int32_t>(vertices.size()))) {
    liveWalk_->Cancel();
    emit StatusMessage(QStringLiteral("Live: the choice rule forbids every vertex"));
    return;
  }
  StartWalk(model_.Fork(), LiveActions(vertices, LiveRuns(model_.State(), liveQuality_)));
}

// The walked session becomes the work: its recipe is that of the picture.
// It replaces the work only if nothing but walks has changed the work since
// the walk started: a walk asked for while another ran goes on from the same
// work, or from one that such a walk made.
void PlotForm::TakeLiveWalk() {
  std::optional<LiveWalk::Result> walked = liveWalk_->TakeResult();
  if (!walked || JobRunning()) {
    return;
  }
  const WalkBase root = WalkRoot(walked->base);
  if (WalkRoot(BaseOf(model_)) != root) {
    return;
  }
  model_ = std::move(walked->model);
  walkMade_.emplace_back(BaseOf(model_), root);
  if (walkMade_.size() > kWalksRemembered) {
    walkMade_.erase(walkMade_.begin());
  }
  viewGrid_ = std::move(walked->grid);
  ShowCounts();
  RenderToPlot();
  TellVertices();
  NoteWork();
}

WalkBase PlotForm::WalkRoot(const WalkBase& work) const {
  const auto made = std::find_if(walkMade_.rbegin(), walkMade_.rend(),
                                 [&work](const auto& walk) { return walk.first == work; });
  return made == walkMade_.rend() ? work : made->second;
}

std::optional<std::int32_t> PlotForm::VertexAt(QPointF point) const {
  const std::vector<LivePoint> vertices = dragged_ ? dragVertices_ : VerticesOf(model_.State());
  std::optional<std::int32_t> nearest;
  double nearestDistance = kRingRadius;
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    const QPointF ring = PixelOf(ShownView(), {vertices[i].x, vertices[i].y});
    const double distance = std::hypot(ring.x() - point.x(), ring.y() - point.y());
    if (distance <= nearestDistance) {
      nearest = static_cast<std::int32_t>(i);
      nearestDistance = distance;
    }
  }
  return nearest;
}

// A ring, outlined in black so that it shows on every scheme, and its index.
void PlotForm::PaintVertices(QPainter& painter) const {
  if (!ShowsVertices()) {
    return;
  }
  const std::vector<LivePoint> vertices = dragged_ ? dragVertices_ : VerticesOf(model_.State());
  painter.setRenderHint(QPainter::Antialiasing);
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    const QPointF centre = PixelOf(ShownView(), {vertices[i].x, vertices[i].y});
    const QString index = QString::number(i);
    const QPointF label = centre + QPointF(kRingRadius + 2.0, -kRingRadius - 1.0);
    for (const auto& [colour, width] : {std::pair{Qt::black, 3.0}, std::pair{Qt::white, 1.0}}) {
      painter.setPen(QPen(colour, width));
      painter.drawEllipse(centre, kRingRadius, kRingRadius);
    }
    painter.setPen(Qt::black);
    painter.drawText(label + QPointF(1.0, 1.0), index);
    painter.setPen(Qt::white);
    painter.drawText(label, index);
  }
}

// In Live a left press on a ring takes its vertex instead of placing one.
bool PlotForm::PressVertex(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, std::int32_t x,
                           std::int32_t y) {
  if (!Live() || button != Qt::LeftButton || modifiers != Qt::NoModifier) {
    return false;
  }
  const std::optional<std::int32_t> vertex = VertexAt(QPointF(x + 0.5, y + 0.5));
  if (!vertex) {
    return false;
  }
  BeginChange(session::DragChange);
  dragVertices_ = VerticesOf(model_.State());
  dragged_ = vertex;
  return true;
}

// The vertex goes to the exact point under the pointer, and the picture follows.
void PlotForm::DragVertex(QPointF point, Qt::MouseButtons buttons) {
  pointer_ = point;
  if (!dragged_ || !buttons.testFlag(Qt::LeftButton)) {
    return;
  }
  const QPointF units = UnitsAt(ShownView(), point);
  dragVertices_[static_cast<std::size_t>(*dragged_)] = {OnPlot(units.x()), OnPlot(units.y())};
  plot->update();
  WalkLive(dragVertices_);
}

// Outside Live the plane starts again from a Reset with the other vertices
// placed, since its counts hold the removed vertex's walk.
void PlotForm::ActionDeleteVertexExecute() {
  if (JobRunning()) {
    emit StatusMessage(
        QStringLiteral("%1 is under way: Stop it to remove vertices").arg(jobLabel_));
    return;
  }
  const std::optional<std::int32_t> vertex = VertexAt(pointer_);
  if (!vertex) {
    emit StatusMessage(QStringLiteral("No vertex under the pointer"));
    return;
  }
  std::vector<LivePoint> rest = VerticesOf(model_.State());
  rest.erase(rest.begin() + *vertex);
  dragged_.reset();
  BeginChange(session::DeleteChange);
  if (Live()) {
    WalkLive(rest);
  } else {
    redrawTimer->stop();
    model_.Reset();
    for (const LivePoint& point : rest) {
      model_.PlaceExactVertex(point.x, point.y);
    }
    ShowCounts();
    plot->update();
    TellVertices();
    NoteWork();
  }
  emit StatusMessage(QStringLiteral("Removed vertex %1").arg(*vertex));
}

void PlotForm::TellVertices() {
  emit VerticesShown(ShowsVertices(), dragged_ ? static_cast<std::int32_t>(dragVertices_.size())
                                               : model_.State().VertexCount);
}

}  // namespace chaosplane
