// SPDX-License-Identifier: MIT
#include <QButtonGroup>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <memory>

#include "counting_tone.h"
#include "render/scheme_renderer.h"
#include "ui/paint_box.h"
#include "ui/track_bar.h"
#include "window_test_support.h"

namespace chaosplane {

class WindowHandlersTest final : public QObject {
  Q_OBJECT

 private slots:
  // Builds a fresh CountingTone and a PlotForm made from it for every slot, then shows the form
  // and fails the slot unless the window is exposed, so checks that read the painted plot see a
  // real picture.
  void init();
  // The form is built from a reference to the tone, so it is destroyed first and never outlives
  // it.
  void cleanup();

  void RunWithoutVertexPaintsBlackAndBeeps();
  void TwoRunsAccumulate();
  void RunRepaintsProgressDuringSweep();
  void RunShowsBusyCursorUntilItEnds();
  void FromAboveToStillBeepsAndRenders();
  void ResetClearsPlotAndCounters();
  void RepaintKeepsThePicture();

  void AnyButtonPlacesVertexWithDot();
  void PointsOutsideAreStoredAndClipped();
  void DoubleClickPlacesTwoVertices();
  void VertexPastCapacityIsIgnored();
  void ProbeShowsCountAndZeroOutside();

  // Supplies one row per slider position: the slider name, the position to set, the text its echo
  // field must show and the value the state must store.
  void TravelSlidersStoreAndEcho_data();
  void TravelSlidersStoreAndEcho();
  void ColorSliderBurstRendersOnce();
  void FurtherColorChangesDoNotRestartTimer();
  void ColorSliderRepaintsASecondLater();
  void ClickOnColorThumbStillRenders();
  void SameSchemeDoesNotRender();
  void OtherSchemeRendersAtOnceWithTableName();

 private:
  // Each helper acts on form_, so it is valid only between init and cleanup.
  void PlaceTriangle();
  void Press(Qt::MouseButton button, QPoint point, Qt::KeyboardModifiers modifiers = {});
  void MovePointer(QPointF point);
  ImageSurface Expected() const;

  // Records each beep the form asks for, with its frequency, duration and whether the busy cursor
  // was showing.
  std::unique_ptr<CountingTone> tone_;
  std::unique_ptr<PlotForm> form_;
};

void WindowHandlersTest::init() {
  tone_ = std::make_unique<CountingTone>();
  form_ = std::make_unique<PlotForm>(*tone_);
  form_->show();
  QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
}

void WindowHandlersTest::cleanup() {
  form_.reset();
  tone_.reset();
}

// Press and release go straight to the plot widget at one point rather than through the window, so
// each call acts as one click there and places one vertex.
void WindowHandlersTest::Press(Qt::MouseButton button, QPoint point,
                               Qt::KeyboardModifiers modifiers) {
  QTest::mousePress(Controls(*form_).plot, button, modifiers, point);
  QTest::mouseRelease(Controls(*form_).plot, button, modifiers, point);
}

// Three left clicks at (250, 20), (20, 480) and (480, 480) give the tests a triangle of vertices
// inside the plot.
void WindowHandlersTest::PlaceTriangle() {
  Press(Qt::LeftButton, QPoint(250, 20));
  Press(Qt::LeftButton, QPoint(20, 480));
  Press(Qt::LeftButton, QPoint(480, 480));
}

// Scans column by column, x outer and y inner, and returns the first cell with a positive count;
// with no hits it returns QPoint(0, 0), which cannot be told apart from a hit at the origin.
QPoint FirstHitCell(const PlaneState& state) {
  for (int x = 0; x < PlaneSize; ++x) {
    for (int y = 0; y < PlaneSize; ++y) {
      if (state.Hits[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] > 0) {
        return {x, y};
      }
    }
  }
  return {};
}

// A button-less move is sent synchronously to the plot with both local and global positions, so
// the probe read-out is already updated when the call returns; a QPointF allows fractional
// positions such as (10.7, 400.2).
void WindowHandlersTest::MovePointer(QPointF point) {
  QMouseEvent move(QEvent::MouseMove, point, Controls(*form_).plot->mapToGlobal(point),
                   Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(Controls(*form_).plot, &move);
}

// The plane rendered from the window's state in its current scheme.
ImageSurface WindowHandlersTest::Expected() const {
  // Renders a separate surface from the form's state in the form's own scheme, so a test can
  // compare the shown picture with an independent render.
  ImageSurface surface;
  RenderPlane(form_->State(), surface, form_->State().ColorScheme);
  return surface;
}

void WindowHandlersTest::RunWithoutVertexPaintsBlackAndBeeps() {
  // The spy is attached before the click so the render emitted by the run is counted.
  QSignalSpy renders(form_.get(), &PlotForm::PlaneRendered);
  QTest::mouseClick(Controls(*form_).ButtonRun, Qt::LeftButton);
  // Even with no vertices a run performs its iterations and updates both read-outs.
  QCOMPARE(Controls(*form_).EditIterations->text(), QStringLiteral("100,000"));
  QCOMPARE(Controls(*form_).EditMaxHits->text(), QStringLiteral("89,994"));
  QCOMPARE(tone_->Calls().size(), 1U);
  QCOMPARE(tone_->Calls()[0].FrequencyHz, 1000);
  QCOMPARE(tone_->Calls()[0].DurationMs, 50);
  QCOMPARE(renders.count(), 1);
  // The progress bar is emptied again once the run returns.
  QCOMPARE(Controls(*form_).progressBar->value(), 0);
  const QImage picture = PlotPicture(*form_);
  QVERIFY(HasBlackFrame(picture));
  QVERIFY(InsideIsAll(picture, qRgb(0, 0, 0)));
}

// Runs add to the same hit grid rather than starting over: after two runs the iterations read
// 200,000, and both the maximum and the count at the first vertex's cell have grown.
void WindowHandlersTest::TwoRunsAccumulate() {
  PlaceTriangle();
  Controls(*form_).ButtonRun->click();
  const double firstMaxHits = form_->State().MaxHits;
  const std::int32_t firstCorner = form_->State().Hits[250][20];
  Controls(*form_).ButtonRun->click();
  QCOMPARE(Controls(*form_).EditIterations->text(), QStringLiteral("200,000"));
  QVERIFY(form_->State().MaxHits > firstMaxHits);
  QVERIFY(form_->State().Hits[250][20] > firstCorner);
  QCOMPARE(tone_->Calls().size(), 2U);
  QVERIFY(ShowsSurface(PlotPicture(*form_), Expected()));
}

void WindowHandlersTest::RunRepaintsProgressDuringSweep() {
  Controls(*form_).TrackBarFrom->setValue(50);
  Controls(*form_).TrackBarTo->setValue(60);
  Controls(*form_).TrackBarStep->setValue(10);
  // The recorder notes the bar's value at each paint; one value can be painted several times, so
  // runs of equal values are collapsed with std::unique before comparing.
  PaintRecorder recorder(*Controls(*form_).progressBar);
  Controls(*form_).ButtonRun->click();
  // Ten passes report 0, 10, ... 90; each new value is painted before the run returns,
  // and the bar is emptied after it.
  const std::vector<int> expected = {10, 20, 30, 40, 50, 60, 70, 80, 90, 0};
  std::vector<int> painted = recorder.Values();
  painted.erase(std::unique(painted.begin(), painted.end()), painted.end());
  // Any values painted after the ten expected ones are cut off by resize, so only the first ten
  // distinct paints are checked.
  QVERIFY(painted.size() >= expected.size());
  painted.resize(expected.size());
  QCOMPARE(painted, expected);
  QCOMPARE(Controls(*form_).EditIterations->text(), QStringLiteral("1,000,000"));
  QCOMPARE(Controls(*form_).progressBar->value(), 0);
}

// The tone records whether the busy cursor was up when it sounded, so BusyCursor being set shows
// the cursor is still on at the beep; no override cursor before or after the two runs shows it is
// taken down each time.
void WindowHandlersTest::RunShowsBusyCursorUntilItEnds() {
  Controls(*form_).TrackBarTo->setValue(52);
  Controls(*form_).TrackBarStep->setValue(10);
  QVERIFY(QGuiApplication::overrideCursor() == nullptr);
  Controls(*form_).ButtonRun->click();
  Controls(*form_).ButtonRun->click();
  QCOMPARE(tone_->Calls().size(), 2U);
  QVERIFY(tone_->Calls()[0].BusyCursor);
  QVERIFY(tone_->Calls()[1].BusyCursor);
  QVERIFY(QGuiApplication::overrideCursor() == nullptr);
}

// With From above To no pass runs, yet the run still beeps once and renders once; the max-hits
// read-out shows "1" while iterations stay at 0.
void WindowHandlersTest::FromAboveToStillBeepsAndRenders() {
  PlaceTriangle();
  Controls(*form_).TrackBarFrom->setValue(60);
  Controls(*form_).TrackBarTo->setValue(50);
  QSignalSpy renders(form_.get(), &PlotForm::PlaneRendered);
  Controls(*form_).ButtonRun->click();
  QCOMPARE(form_->State().Iterations, 0);
  QCOMPARE(Controls(*form_).EditIterations->text(), QStringLiteral("0"));
  QCOMPARE(Controls(*form_).EditMaxHits->text(), QStringLiteral("1"));
  QCOMPARE(tone_->Calls().size(), 1U);
  QCOMPARE(renders.count(), 1);
  // The empty plane in "Blue to Red" is black, vertex dots included.
  QVERIFY(InsideIsAll(PlotPicture(*form_), qRgb(0, 0, 0)));
}

// After a run with From at 0.45 and one more vertex, the pointer is placed on a hit cell so the
// probe reads a nonzero count before Reset.
void WindowHandlersTest::ResetClearsPlotAndCounters() {
  PlaceTriangle();
  Controls(*form_).TrackBarFrom->setValue(45);
  Controls(*form_).ButtonRun->click();
  Press(Qt::LeftButton, QPoint(100, 100));
  const QPoint hit = FirstHitCell(form_->State());
  MovePointer(QPointF(hit));
  const QString probe = Controls(*form_).EditProbe->text();
  QVERIFY(probe != QStringLiteral("0"));

  // Reset must gray the inside, zero the read-outs, progress and hits and drop all vertices, while
  // the probe text and the From setting are left as they were; MaxHits goes back to 1.0 although
  // its read-out shows "0".
  Controls(*form_).ButtonReset->click();
  const QImage picture = PlotPicture(*form_);
  QVERIFY(HasBlackFrame(picture));
  QVERIFY(InsideIsAll(picture, qRgb(0x80, 0x80, 0x80)));
  QCOMPARE(Controls(*form_).EditIterations->text(), QStringLiteral("0"));
  QCOMPARE(Controls(*form_).EditMaxHits->text(), QStringLiteral("0"));
  QCOMPARE(Controls(*form_).progressBar->value(), 0);
  QCOMPARE(Controls(*form_).EditProbe->text(), probe);
  QCOMPARE(Controls(*form_).EditFrom->text(), QStringLiteral("0.45"));
  QCOMPARE(form_->State().VertexCount, 0);
  QCOMPARE(form_->State().MaxHits, 1.0);
  QCOMPARE(
      form_->State().Hits[static_cast<std::size_t>(hit.x())][static_cast<std::size_t>(hit.y())], 0);
}

// The vertex placed after the run draws its dot over the render, so the expected picture is a
// fresh render with that one pixel blackened by hand.
void WindowHandlersTest::RepaintKeepsThePicture() {
  PlaceTriangle();
  Controls(*form_).ButtonRun->click();
  Press(Qt::LeftButton, QPoint(30, 40));
  ImageSurface expected = Expected();
  expected.SetPixel(30, 40, Black);
  // A forced repaint and a hide, minimize and restore cycle must all redraw the same picture.
  Controls(*form_).plot->repaint();
  form_->hide();
  form_->showMinimized();
  form_->showNormal();
  QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
  QVERIFY(ShowsSurface(PlotPicture(*form_), expected));
}

// Every mouse button places a vertex whatever modifiers are held, and each dot is one black pixel:
// its neighbour at (101, 200) keeps the gray background.
void WindowHandlersTest::AnyButtonPlacesVertexWithDot() {
  Press(Qt::LeftButton, QPoint(100, 200));
  Press(Qt::RightButton, QPoint(300, 50), Qt::ShiftModifier);
  Press(Qt::MiddleButton, QPoint(499, 499), Qt::ControlModifier);
  const PlaneState& state = form_->State();
  QCOMPARE(state.VertexCount, 3);
  QCOMPARE(state.VertexX[0], 100);
  QCOMPARE(state.VertexY[0], 200);
  QCOMPARE(state.VertexX[1], 300);
  QCOMPARE(state.VertexY[1], 50);
  QCOMPARE(state.VertexX[2], 499);
  const QImage picture = PlotPicture(*form_);
  QCOMPARE(picture.pixel(100, 200), qRgb(0, 0, 0));
  QCOMPARE(picture.pixel(300, 50), qRgb(0, 0, 0));
  QCOMPARE(picture.pixel(101, 200), qRgb(0x80, 0x80, 0x80));
}

void WindowHandlersTest::PointsOutsideAreStoredAndClipped() {
  // While the left button holds the pointer, presses elsewhere arrive here.
  QTest::mousePress(Controls(*form_).plot, Qt::LeftButton, {}, QPoint(10, 10));
  // The right-button press lands outside the widget at (-30, 620); it is stored as a vertex with
  // those coordinates but draws no dot.
  QTest::mousePress(Controls(*form_).plot, Qt::RightButton, {}, QPoint(-30, 620));
  QTest::mouseRelease(Controls(*form_).plot, Qt::RightButton, {}, QPoint(-30, 620));
  QTest::mouseRelease(Controls(*form_).plot, Qt::LeftButton, {}, QPoint(-30, 620));
  QCOMPARE(form_->State().VertexCount, 2);
  QCOMPARE(form_->State().VertexX[1], -30);
  QCOMPARE(form_->State().VertexY[1], 620);
  // The expected picture is the background colour, the frame and only the dot of the first vertex
  // at (10, 10).
  ImageSurface expected(WindowColor);
  DrawFrame(expected);
  expected.SetPixel(10, 10, Black);
  QVERIFY(ShowsSurface(PlotPicture(*form_), expected));
}

void WindowHandlersTest::DoubleClickPlacesTwoVertices() {
  // Through the window, as the window system delivers it: the second press arrives as a
  // double-click event.
  QTest::mouseDClick(form_->windowHandle(), Qt::LeftButton, {},
                     Controls(*form_).plot->mapTo(form_.get(), QPoint(40, 60)));
  // The double-click gives two presses at one point, so the second vertex has the same coordinates
  // as the first.
  QCOMPARE(form_->State().VertexCount, 2);
  QCOMPARE(form_->State().VertexX[1], 40);
  QCOMPARE(form_->State().VertexY[1], 60);
}

// Calls the handler directly, bypassing mouse events, to fill every vertex slot along row 100
// starting at x = 100.
void WindowHandlersTest::VertexPastCapacityIsIgnored() {
  for (int i = 0; i < MaxVertices; ++i) {
    form_->PlotMouseDown(Qt::LeftButton, {}, 100 + i, 100);
  }
  // One press past capacity must neither add a vertex nor draw a dot, so (300, 300) stays gray.
  form_->PlotMouseDown(Qt::LeftButton, {}, 300, 300);
  QCOMPARE(form_->State().VertexCount, MaxVertices);
  const QImage picture = PlotPicture(*form_);
  QCOMPARE(picture.pixel(199, 100), qRgb(0, 0, 0));
  QCOMPARE(picture.pixel(300, 300), qRgb(0x80, 0x80, 0x80));
}

// With a single vertex, most iterations land on its cell, so its count must exceed 80,000.
void WindowHandlersTest::ProbeShowsCountAndZeroOutside() {
  Press(Qt::LeftButton, QPoint(10, 400));
  Controls(*form_).ButtonRun->click();
  const std::int32_t count = form_->State().Hits[10][400];
  QVERIFY(count > 80000);
  // The position (10.7, 400.2) must read the count of cell (10, 400), so fractional positions are
  // truncated; rounding would have picked column 11.
  MovePointer(QPointF(10.7, 400.2));
  QCOMPARE(Controls(*form_).EditProbe->text(), QString::fromStdString(FormatCount(count, {})));
  // An inside cell with no hits and points left of or below the plot all read "0".
  MovePointer(QPointF(125, 125));
  QCOMPARE(Controls(*form_).EditProbe->text(), QStringLiteral("0"));
  MovePointer(QPointF(-4, 400));
  QCOMPARE(Controls(*form_).EditProbe->text(), QStringLiteral("0"));
  MovePointer(QPointF(10, 900));
  QCOMPARE(Controls(*form_).EditProbe->text(), QStringLiteral("0"));
}

void WindowHandlersTest::TravelSlidersStoreAndEcho_data() {
  QTest::addColumn<QString>("slider");
  QTest::addColumn<int>("position");
  QTest::addColumn<QString>("text");
  QTest::addColumn<double>("stored");
  QTest::newRow("from 125") << "from" << 125 << "1.30" << 1.25;
  QTest::newRow("from 115") << "from" << 115 << "1.10" << 1.15;
  QTest::newRow("from 1") << "from" << 1 << "0.01" << 0.01;
  QTest::newRow("to 200") << "to" << 200 << "2.00" << 2.0;
  QTest::newRow("to 55") << "to" << 55 << "0.55" << 0.55;
  // The echoed text need not match the stored value: position 125 of the step slider shows "0.130"
  // while the state holds 0.125.
  QTest::newRow("step 125") << "step" << 125 << "0.130" << 0.125;
  QTest::newRow("step 500") << "step" << 500 << "0.500" << 0.5;
  QTest::newRow("step 12") << "step" << 12 << "0.012" << 0.012;
}

// Each row moves one travel slider and checks both its echo field and the stored setting.
void WindowHandlersTest::TravelSlidersStoreAndEcho() {
  QFETCH(QString, slider);
  QFETCH(int, position);
  QFETCH(QString, text);
  QFETCH(double, stored);
  const PlaneState& state = form_->State();
  if (slider == "from") {
    Controls(*form_).TrackBarFrom->setValue(position);
    QCOMPARE(Controls(*form_).EditFrom->text(), text);
    QCOMPARE(state.TravelFrom, stored);
  } else if (slider == "to") {
    Controls(*form_).TrackBarTo->setValue(position);
    QCOMPARE(Controls(*form_).EditTo->text(), text);
    QCOMPARE(state.TravelTo, stored);
  } else {
    Controls(*form_).TrackBarStep->setValue(position);
    QCOMPARE(Controls(*form_).EditStep->text(), text);
    QCOMPARE(state.TravelStep, stored);
  }
  // Unlike the colour slider, the travel sliders never start the redraw timer.
  QVERIFY(!Controls(*form_).redrawTimer->isActive());
}

// A short redraw delay keeps the wait brief; five quick colour changes must store only the last
// value, 20, and render nothing at once.
void WindowHandlersTest::ColorSliderBurstRendersOnce() {
  form_->SetRedrawDelay(kShortRedrawDelay);
  PlaceTriangle();
  Controls(*form_).ButtonRun->click();
  QSignalSpy renders(form_.get(), &PlotForm::PlaneRendered);
  for (int position : {2, 5, 9, 14, 20}) {
    Controls(*form_).TrackBarColorMultiplier->setValue(position);
  }
  QCOMPARE(Controls(*form_).EditColorScale->text(), QStringLiteral("20"));
  QCOMPARE(form_->State().ColorMultiplier, 20);
  QCOMPARE(renders.count(), 0);
  QVERIFY(renders.wait(5000));
  // Waiting three delays after the first render shows no second render was still pending from the
  // burst.
  QTest::qWait(3 * kShortRedrawDelay.count());
  QCOMPARE(renders.count(), 1);
  QVERIFY(!Controls(*form_).redrawTimer->isActive());
  QVERIFY(ShowsSurface(PlotPicture(*form_), Expected()));

  // A change after that render starts a new interval.
  Controls(*form_).TrackBarColorMultiplier->setValue(3);
  QVERIFY(renders.wait(5000));
  QCOMPARE(renders.count(), 2);
}

// The first change starts the timer; 400 ms later a second change leaves it running with at most
// 650 ms remaining, whereas a restart with the one-second delay would leave about 1000 ms.
void WindowHandlersTest::FurtherColorChangesDoNotRestartTimer() {
  Controls(*form_).TrackBarColorMultiplier->setValue(10);
  QVERIFY(Controls(*form_).redrawTimer->isActive());
  QTest::qWait(400);
  Controls(*form_).TrackBarColorMultiplier->setValue(11);
  QVERIFY(Controls(*form_).redrawTimer->isActive());
  QVERIFY(Controls(*form_).redrawTimer->remainingTime() <= 650);
}

// The colour slider's repaint comes a second after its first move, not before.
void WindowHandlersTest::ColorSliderRepaintsASecondLater() {
  QSignalSpy renders(form_.get(), &PlotForm::PlaneRendered);
  QElapsedTimer clock;
  clock.start();
  Controls(*form_).TrackBarColorMultiplier->setValue(4);
  QVERIFY(renders.wait(5000));
  const qint64 elapsed = clock.elapsed();
  // The toolkit's coarse timers may fire up to a twentieth early.
  QVERIFY2(elapsed >= 950, qPrintable(QString::number(elapsed)));
  QCOMPARE(renders.count(), 1);
}

// A click on the thumb leaves the value at 1, yet it still starts the redraw timer and leads to
// one render.
void WindowHandlersTest::ClickOnColorThumbStillRenders() {
  form_->SetRedrawDelay(kShortRedrawDelay);
  QSignalSpy renders(form_.get(), &PlotForm::PlaneRendered);
  TrackBar* slider = Controls(*form_).TrackBarColorMultiplier;
  QTest::mouseClick(slider, Qt::LeftButton, {}, ThumbCenter(*slider));
  QCOMPARE(slider->value(), 1);
  QVERIFY(Controls(*form_).redrawTimer->isActive());
  QVERIFY(renders.wait(5000));
  QCOMPARE(renders.count(), 1);
}

// Item 0 is the checked scheme at start, so clicking it renders nothing; item 3 renders once, and
// clicking it again renders nothing.
void WindowHandlersTest::SameSchemeDoesNotRender() {
  QSignalSpy renders(form_.get(), &PlotForm::PlaneRendered);
  QTest::mouseClick(Controls(*form_).RadioGroupColorItems->button(0), Qt::LeftButton);
  QTest::mouseClick(Controls(*form_).RadioGroupColorItems->button(3), Qt::LeftButton);
  QTest::mouseClick(Controls(*form_).RadioGroupColorItems->button(3), Qt::LeftButton);
  QCOMPARE(renders.count(), 1);
  QCOMPARE(form_->State().ColorScheme, std::string("White to Black"));
}

// Picking another scheme renders before the click returns and stores the scheme's name in the
// state.
void WindowHandlersTest::OtherSchemeRendersAtOnceWithTableName() {
  PlaceTriangle();
  Controls(*form_).ButtonRun->click();
  QSignalSpy renders(form_.get(), &PlotForm::PlaneRendered);
  QTest::mouseClick(Controls(*form_).RadioGroupColorItems->button(9), Qt::LeftButton);
  QCOMPARE(renders.count(), 1);
  QCOMPARE(form_->State().ColorScheme, std::string("Gray Neighbor Shadows"));
  QTest::mouseClick(Controls(*form_).RadioGroupColorItems->button(7), Qt::LeftButton);
  QCOMPARE(renders.count(), 2);
  QCOMPARE(form_->State().ColorScheme, std::string("Log Black to White"));
  QVERIFY(ShowsSurface(PlotPicture(*form_), Expected()));
}

}  // namespace chaosplane

QTEST_MAIN(chaosplane::WindowHandlersTest)
#include "window_handlers_test.moc"
