// SPDX-License-Identifier: MIT
// The plot under a scale factor of 2: a pointer on a device pixel half-way
// into a logical pixel names that logical pixel, for the probe and a click.
#include <QApplication>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

#include "counting_tone.h"
#include "ui/main_window.h"
#include "ui/paint_box.h"
#include "window_test_support.h"

namespace chaosplane {

class WindowScaleTest final : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void ThePointerNamesTheLogicalPixelItIsIn_data();
  void ThePointerNamesTheLogicalPixelItIsIn();

 private:
  // Sends the event as the window system would, at a device pixel of the window.
  void SendAtDevicePixel(QEvent::Type type, QPoint device, Qt::MouseButton button);

  std::unique_ptr<CountingTone> tone_;
  std::unique_ptr<MainWindow> window_;
};

void WindowScaleTest::init() {
  QCOMPARE(window_ == nullptr, true);
  tone_ = std::make_unique<CountingTone>();
  window_ = std::make_unique<MainWindow>(*tone_);
  window_->show();
  QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  QCOMPARE(window_->windowHandle()->devicePixelRatio(), 2.0);
}

void WindowScaleTest::cleanup() {
  window_.reset();
  tone_.reset();
}

void WindowScaleTest::SendAtDevicePixel(QEvent::Type type, QPoint device, Qt::MouseButton button) {
  QWindow& window = *window_->windowHandle();
  const QPointF local = QPointF(device) / 2.0;
  const QPointF global = local + QPointF(window.mapToGlobal(QPoint(0, 0)));
  const Qt::MouseButtons held =
      type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::MouseButtons(Qt::NoButton);
  static int timestamp = 0;
  timestamp += 1000;
  qt_handleMouseEvent(&window, local, global, held, button, type, {}, timestamp);
}

void WindowScaleTest::ThePointerNamesTheLogicalPixelItIsIn_data() {
  QTest::addColumn<int>("x");
  QTest::addColumn<int>("y");
  QTest::addColumn<int>("halfX");  // 0: on the pixel's first device column, 1: on its second
  QTest::addColumn<int>("halfY");
  QTest::newRow("first device pixel") << 100 << 200 << 0 << 0;
  QTest::newRow("second device column") << 100 << 200 << 1 << 0;
  QTest::newRow("second device row") << 37 << 411 << 0 << 1;
  QTest::newRow("second of both") << 0 << 0 << 1 << 1;
  QTest::newRow("last pixel") << 499 << 499 << 0 << 0;
}

void WindowScaleTest::ThePointerNamesTheLogicalPixelItIsIn() {
  QFETCH(int, x);
  QFETCH(int, y);
  QFETCH(int, halfX);
  QFETCH(int, halfY);
  PlotForm& form = window_->Form();
  const QPoint origin = Controls(form).plot->mapTo(window_.get(), QPoint(0, 0));
  const QPoint device((origin.x() + x) * 2 + halfX, (origin.y() + y) * 2 + halfY);
  QSignalSpy moved(&form, &PlotForm::PointerMoved);
  SendAtDevicePixel(QEvent::MouseMove, device, Qt::NoButton);
  QCOMPARE(moved.size(), 1);
  QCOMPARE(moved.front().at(0).toInt(), x);
  QCOMPARE(moved.front().at(1).toInt(), y);
  SendAtDevicePixel(QEvent::MouseButtonPress, device, Qt::LeftButton);
  SendAtDevicePixel(QEvent::MouseButtonRelease, device, Qt::LeftButton);
  QCOMPARE(form.State().VertexCount, 1);
  QCOMPARE(form.State().VertexX[0], x);
  QCOMPARE(form.State().VertexY[0], y);
}

}  // namespace chaosplane

// The scale factor is read when the application starts.
int main(int argc, char** argv) {
  qputenv("QT_SCALE_FACTOR", "2");
  QApplication application(argc, argv);
  chaosplane::WindowScaleTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "window_scale_test.moc"
