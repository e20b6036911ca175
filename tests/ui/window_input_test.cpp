// SPDX-License-Identifier: MIT
// Keyboard and mouse input as the window system delivers it: every event goes to
// the window and the toolkit routes it to the focused or pressed control.
#include <QButtonGroup>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "counting_tone.h"
#include "render/scheme_renderer.h"
#include "ui/paint_box.h"
#include "ui/track_bar.h"
#include "window_test_support.h"

namespace chaosplane {

// Drives the form through its window with keyboard and mouse, with the same fresh form and tone
// per slot as the handler tests.
class WindowInputTest final : public QObject {
  Q_OBJECT

 private slots:
  // Waits for the window to be active rather than only exposed, since key events sent to the
  // window reach only the focus widget of an active window.
  void init();
  void cleanup();

  void SliderNotifiesOnlyForItsOwnInteractions_data();
  void SliderNotifiesOnlyForItsOwnInteractions();
  void TabIntoColorSliderLeavesThePlotAlone();
  void SchemeGroupIsOneTabStopAtItsCheckedItem();
  void ArrowKeysSelectSchemesAsTheyMove();
  void OtherButtonsOnThePlotDoNotHoldThePointer_data();
  void OtherButtonsOnThePlotDoNotHoldThePointer();
  void LeftButtonOnThePlotHoldsThePointer();
  void OtherButtonDoubleClickPlacesTwoVerticesAndFreesThePointer();
  void CopyPutsThePictureOnTheClipboard_data();
  void CopyPutsThePictureOnTheClipboard();
  void ReadoutWithSelectedTextCopiesItsText();

 private:
  TrackBar* Slider(const QString& name) const;
  QWidget* ControlBefore(const QString& slider) const;
  QPoint InWindow(QWidget* widget, QPoint point) const;
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {});
  void KeyDown(Qt::Key key, Qt::KeyboardModifiers modifiers = {});
  void KeyUp(Qt::Key key, Qt::KeyboardModifiers modifiers = {});
  void Mouse(QTest::MouseAction action, Qt::MouseButton button, QWidget* widget, QPoint point);

  std::unique_ptr<CountingTone> tone_;
  std::unique_ptr<PlotForm> form_;
};

void WindowInputTest::init() {
  tone_ = std::make_unique<CountingTone>();
  form_ = std::make_unique<PlotForm>(*tone_);
  form_->show();
  QVERIFY(QTest::qWaitForWindowActive(form_.get()));
}

// The form was built from the tone, so it is destroyed first.
void WindowInputTest::cleanup() {
  form_.reset();
  tone_.reset();
}

// Any name other than "color", "from" or "to" gives the step slider.
TrackBar* WindowInputTest::Slider(const QString& name) const {
  if (name == "color") {
    return Controls(*form_).TrackBarColorMultiplier;
  }
  if (name == "from") {
    return Controls(*form_).TrackBarFrom;
  }
  return name == "to" ? Controls(*form_).TrackBarTo : Controls(*form_).TrackBarStep;
}

// The control from which Tab moves into the slider.
QWidget* WindowInputTest::ControlBefore(const QString& slider) const {
  if (slider == "color") {
    return Controls(*form_).ButtonReset;
  }
  if (slider == "from") {
    return Controls(*form_).EditColorScale;
  }
  return slider == "to" ? static_cast<QWidget*>(Controls(*form_).TrackBarFrom)
                        : Controls(*form_).TrackBarTo;
}

// Converts a point in a control's own coordinates to window coordinates, because every event here
// is sent to the window handle.
QPoint WindowInputTest::InWindow(QWidget* widget, QPoint point) const {
  return widget->mapTo(form_.get(), point);
}

// Key events go to the window, so the toolkit delivers them to whichever control has focus, as a
// real keyboard would.
void WindowInputTest::KeyDown(Qt::Key key, Qt::KeyboardModifiers modifiers) {
  QTest::keyPress(form_->windowHandle(), key, modifiers);
}

void WindowInputTest::KeyUp(Qt::Key key, Qt::KeyboardModifiers modifiers) {
  QTest::keyRelease(form_->windowHandle(), key, modifiers);
}

void WindowInputTest::Key(Qt::Key key, Qt::KeyboardModifiers modifiers) {
  KeyDown(key, modifiers);
  KeyUp(key, modifiers);
}

// Moves carry no button; presses and releases are sent at the mapped window point, so a control
// holding the pointer can receive events aimed at another.
void WindowInputTest::Mouse(QTest::MouseAction action, Qt::MouseButton button, QWidget* widget,
                            QPoint point) {
  const QPoint at = InWindow(widget, point);
  if (action == QTest::MouseMove) {
    QTest::mouseMove(form_->windowHandle(), at);
  } else {
    QTest::mouseEvent(action, form_->windowHandle(), button, {}, at);
  }
}

// Twelve actions for each of four sliders give 48 rows; the first four actions expect no
// end-of-interaction notification and the remaining eight expect one.
void WindowInputTest::SliderNotifiesOnlyForItsOwnInteractions_data() {
  QTest::addColumn<QString>("slider");
  QTest::addColumn<QString>("action");
  QTest::addColumn<int>("endNotifications");
  const QStringList actions = {"tab into",
                               "shift tap",
                               "right click on groove",
                               "arrow pressed elsewhere",
                               "thumb click",
                               "thumb drag",
                               "right click during drag",
                               "right arrow",
                               "left arrow",
                               "page up",
                               "home",
                               "end"};
  const QList<int> ends = {0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1};
  for (const char* slider : {"color", "from", "to", "step"}) {
    for (qsizetype i = 0; i < actions.size(); ++i) {
      QTest::addRow("%s, %s", slider, qPrintable(actions[i]))
          << QString::fromLatin1(slider) << actions[i] << ends[i];
    }
  }
}

// Every notification beyond those of a new position is an end-of-interaction one.
void WindowInputTest::SliderNotifiesOnlyForItsOwnInteractions() {
  QFETCH(QString, slider);
  QFETCH(QString, action);
  QFETCH(int, endNotifications);
  TrackBar* bar = Slider(slider);
  // Focus starts on the control before the slider for Tab, on the From edit for the arrow pressed
  // elsewhere, and on the slider itself otherwise.
  if (action == "tab into") {
    ControlBefore(slider)->setFocus();
  } else if (action == "arrow pressed elsewhere") {
    Controls(*form_).EditFrom->setFocus();
  } else {
    bar->setFocus();
  }
  // Focus changes can be applied asynchronously, so the test waits until some control has focus
  // before counting signals.
  QVERIFY(QTest::qWaitFor([&] { return QApplication::focusWidget() != nullptr; }));
  // Change counts every notification and valueChanged counts only new positions, so their
  // difference isolates end notifications.
  QSignalSpy changes(bar, &TrackBar::Change);
  QSignalSpy moves(bar, &QSlider::valueChanged);
  const QPoint thumb = ThumbCenter(*bar);
  // A point on the groove 6 pixels in from the right end, at mid height, well away from the thumb.
  const QPoint groove(bar->width() - 6, bar->height() / 2);

  if (action == "tab into") {
    // The press moves the focus; its release arrives at the slider.
    Key(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), bar);
  } else if (action == "shift tap") {
    // The release carries the Shift modifier, as the keyboard reports a Shift key coming up.
    KeyDown(Qt::Key_Shift);
    KeyUp(Qt::Key_Shift, Qt::ShiftModifier);
  } else if (action == "right click on groove") {
    Mouse(QTest::MousePress, Qt::RightButton, bar, groove);
    Mouse(QTest::MouseRelease, Qt::RightButton, bar, groove);
  } else if (action == "arrow pressed elsewhere") {
    // The arrow goes down while the From edit has focus and comes up at the slider, so only its
    // release reaches the slider.
    KeyDown(Qt::Key_Right);
    bar->setFocus();
    KeyUp(Qt::Key_Right);
  } else if (action == "thumb click") {
    Mouse(QTest::MousePress, Qt::LeftButton, bar, thumb);
    Mouse(QTest::MouseRelease, Qt::LeftButton, bar, thumb);
  } else if (action == "thumb drag") {
    Mouse(QTest::MousePress, Qt::LeftButton, bar, thumb);
    Mouse(QTest::MouseMove, Qt::NoButton, bar, thumb + QPoint(40, 0));
    Mouse(QTest::MouseRelease, Qt::LeftButton, bar, thumb + QPoint(40, 0));
    // The drag must really move the value, or the thumb drag row would test nothing.
    QVERIFY(moves.count() > 0);
  } else if (action == "right click during drag") {
    // A right press and release in the middle of a left drag on the thumb.
    Mouse(QTest::MousePress, Qt::LeftButton, bar, thumb);
    Mouse(QTest::MousePress, Qt::RightButton, bar, thumb);
    Mouse(QTest::MouseRelease, Qt::RightButton, bar, thumb);
    Mouse(QTest::MouseRelease, Qt::LeftButton, bar, thumb);
  } else {
    const Qt::Key key = action == "right arrow"  ? Qt::Key_Right
                        : action == "left arrow" ? Qt::Key_Left
                        : action == "page up"    ? Qt::Key_PageUp
                        : action == "home"       ? Qt::Key_Home
                                                 : Qt::Key_End;
    Key(key);
  }
  // For example, a drag giving three new positions and four Change signals leaves 4 - 3 = 1 end
  // notification.
  QCOMPARE(changes.count() - moves.count(), endNotifications);
  // The colour slider's notifications are what start the redraw timer.
  QCOMPARE(Controls(*form_).redrawTimer->isActive(), slider == "color" && changes.count() > 0);
}

// Start, click three vertices, press Tab twice, wait: the plot keeps its gray
// background and the dots, and nothing is rendered.
void WindowInputTest::TabIntoColorSliderLeavesThePlotAlone() {
  form_->SetRedrawDelay(kShortRedrawDelay);
  QSignalSpy renders(form_.get(), &PlotForm::PlaneRendered);
  // Plot clicks do not take the focus, so Run keeps the initial focus and two Tabs lead through
  // Reset to the colour slider.
  const std::array<QPoint, 3> vertices = {QPoint(250, 20), QPoint(20, 480), QPoint(480, 480)};
  for (const QPoint vertex : vertices) {
    Mouse(QTest::MousePress, Qt::LeftButton, Controls(*form_).plot, vertex);
    Mouse(QTest::MouseRelease, Qt::LeftButton, Controls(*form_).plot, vertex);
  }
  QCOMPARE(form_->State().VertexCount, 3);
  QCOMPARE(QApplication::focusWidget(), Controls(*form_).ButtonRun);
  Key(Qt::Key_Tab);
  Key(Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), Controls(*form_).TrackBarColorMultiplier);
  // Three delays give a timer started by either Tab time to fire before the render count is
  // checked.
  QTest::qWait(3 * kShortRedrawDelay.count());
  QCOMPARE(renders.count(), 0);
  ImageSurface expected(WindowColor);
  DrawFrame(expected);
  for (const QPoint vertex : vertices) {
    expected.SetPixel(vertex.x(), vertex.y(), Black);
  }
  QVERIFY(ShowsSurface(PlotPicture(*form_), expected));
}

// After item 3 is clicked, Tab from the Step edit enters the group at item 3 rather than item 0,
// the next Tab leaves the group, and Shift+Tab retraces both steps.
void WindowInputTest::SchemeGroupIsOneTabStopAtItsCheckedItem() {
  QAbstractButton* whiteToBlack = Controls(*form_).RadioGroupColorItems->button(3);
  Mouse(QTest::MousePress, Qt::LeftButton, whiteToBlack, QPoint(5, 5));
  Mouse(QTest::MouseRelease, Qt::LeftButton, whiteToBlack, QPoint(5, 5));
  QCOMPARE(Controls(*form_).RadioGroupColorItems->checkedId(), 3);
  Controls(*form_).EditStep->setFocus();
  Key(Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), whiteToBlack);
  Key(Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), Controls(*form_).EditIterations);
  Key(Qt::Key_Backtab, Qt::ShiftModifier);
  QCOMPARE(QApplication::focusWidget(), whiteToBlack);
  Key(Qt::Key_Backtab, Qt::ShiftModifier);
  QCOMPARE(QApplication::focusWidget(), Controls(*form_).EditStep);
  // Moving focus through the group never changes its selection.
  QCOMPARE(Controls(*form_).RadioGroupColorItems->checkedId(), 3);
}

// Items 0-5 fill the first column and 6-10 the second; each arrow moves to the
// neighbouring item, selects it and renders it.
void WindowInputTest::ArrowKeysSelectSchemesAsTheyMove() {
  QSignalSpy renders(form_.get(), &PlotForm::PlaneRendered);
  Controls(*form_).EditStep->setFocus();
  Key(Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), Controls(*form_).RadioGroupColorItems->button(0));
  struct Move {
    Qt::Key key;
    int item;
    const char* scheme;
  };
  // Right from item 2 goes to item 8 and Left from item 7 to item 1, six items apart, the offset
  // between the columns.
  const std::array<Move, 5> moves = {{{Qt::Key_Down, 1, "Red to Blue"},
                                      {Qt::Key_Down, 2, "Black to White"},
                                      {Qt::Key_Right, 8, "Log White to Black"},
                                      {Qt::Key_Up, 7, "Log Black to White"},
                                      {Qt::Key_Left, 1, "Red to Blue"}}};
  int rendered = 0;
  for (const Move& move : moves) {
    Key(move.key);
    QAbstractButton* item = Controls(*form_).RadioGroupColorItems->button(move.item);
    QCOMPARE(QApplication::focusWidget(), item);
    QCOMPARE(Controls(*form_).RadioGroupColorItems->checkedId(), move.item);
    QCOMPARE(form_->State().ColorScheme, std::string(move.scheme));
    QCOMPARE(renders.count(), ++rendered);
  }
  // The new selection is now the group's one tab stop.
  Key(Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), Controls(*form_).EditIterations);
  Key(Qt::Key_Backtab, Qt::ShiftModifier);
  QCOMPARE(QApplication::focusWidget(), Controls(*form_).RadioGroupColorItems->button(1));
}

void WindowInputTest::OtherButtonsOnThePlotDoNotHoldThePointer_data() {
  QTest::addColumn<Qt::MouseButton>("button");
  QTest::newRow("right") << Qt::RightButton;
  QTest::newRow("middle") << Qt::MiddleButton;
}

// While the button stays down, Run takes a left click, and the pointer over the
// plot still probes it.
void WindowInputTest::OtherButtonsOnThePlotDoNotHoldThePointer() {
  QFETCH(Qt::MouseButton, button);
  const QPoint vertex(100, 100);
  // Run's centre in its own coordinates, mapped to the window by Mouse.
  const QPoint run = Controls(*form_).ButtonRun->rect().center();
  // A right or middle press on the plot places a vertex at once.
  Mouse(QTest::MousePress, button, Controls(*form_).plot, vertex);
  QCOMPARE(form_->State().VertexCount, 1);
  Mouse(QTest::MouseMove, Qt::NoButton, Controls(*form_).ButtonRun, run);
  Mouse(QTest::MousePress, Qt::LeftButton, Controls(*form_).ButtonRun, run);
  Mouse(QTest::MouseRelease, Qt::LeftButton, Controls(*form_).ButtonRun, run);
  // The left click reaches Run and performs a run while the other button is still down.
  QCOMPARE(Controls(*form_).EditIterations->text(), QStringLiteral("100,000"));
  QCOMPARE(form_->State().VertexCount, 1);
  Mouse(QTest::MouseMove, Qt::NoButton, Controls(*form_).plot, vertex);
  const std::int32_t count = form_->State().Hits[100][100];
  QVERIFY(count > 0);
  QCOMPARE(Controls(*form_).EditProbe->text(), QString::fromStdString(FormatCount(count, {})));
  // Releasing that button places no further vertex, and the single beep comes from the run.
  Mouse(QTest::MouseRelease, button, Controls(*form_).plot, vertex);
  QCOMPARE(form_->State().VertexCount, 1);
  QCOMPARE(tone_->Calls().size(), 1U);
}

// A press of any button while the left one holds the pointer places a vertex,
// wherever it happens.
void WindowInputTest::LeftButtonOnThePlotHoldsThePointer() {
  const QPoint run = Controls(*form_).ButtonRun->rect().center();
  // Run's centre expressed in plot coordinates, because the presses taken by the plot while it
  // holds the pointer are stored there.
  const QPoint runOnPlot =
      Controls(*form_).plot->mapFrom(form_.get(), InWindow(Controls(*form_).ButtonRun, run));
  Mouse(QTest::MousePress, Qt::LeftButton, Controls(*form_).plot, QPoint(10, 10));
  Mouse(QTest::MouseMove, Qt::NoButton, Controls(*form_).ButtonRun, run);
  Mouse(QTest::MousePress, Qt::RightButton, Controls(*form_).ButtonRun, run);
  Mouse(QTest::MouseRelease, Qt::RightButton, Controls(*form_).ButtonRun, run);
  Mouse(QTest::MousePress, Qt::MiddleButton, Controls(*form_).ButtonRun, run);
  Mouse(QTest::MouseRelease, Qt::MiddleButton, Controls(*form_).ButtonRun, run);
  Mouse(QTest::MouseRelease, Qt::LeftButton, Controls(*form_).ButtonRun, run);
  // The left press and the right and middle presses over Run give three vertices, while Run itself
  // sees no click: iterations stay at 0 and no beep sounds.
  QCOMPARE(form_->State().VertexCount, 3);
  QCOMPARE(form_->State().VertexX[1], runOnPlot.x());
  QCOMPARE(form_->State().VertexY[1], runOnPlot.y());
  QCOMPARE(Controls(*form_).EditIterations->text(), QStringLiteral("0"));
  QVERIFY(tone_->Calls().empty());
}

// A right double-click places two vertices at one point, and the next left click reaches Reset,
// which shows the plot no longer holds the pointer.
void WindowInputTest::OtherButtonDoubleClickPlacesTwoVerticesAndFreesThePointer() {
  QTest::mouseDClick(form_->windowHandle(), Qt::RightButton, {},
                     InWindow(Controls(*form_).plot, QPoint(40, 60)));
  QCOMPARE(form_->State().VertexCount, 2);
  QCOMPARE(form_->State().VertexX[1], 40);
  QCOMPARE(form_->State().VertexY[1], 60);
  QTest::mouseClick(
      form_->windowHandle(), Qt::LeftButton, {},
      InWindow(Controls(*form_).ButtonReset, Controls(*form_).ButtonReset->rect().center()));
  QCOMPARE(form_->State().VertexCount, 0);
}

void WindowInputTest::CopyPutsThePictureOnTheClipboard_data() {
  QTest::addColumn<QString>("focus");
  QTest::newRow("Run focused") << "run";
  QTest::newRow("read-out focused, nothing selected") << "readout";
}

void WindowInputTest::CopyPutsThePictureOnTheClipboard() {
  QFETCH(QString, focus);
  // Emptying the clipboard first ensures the image found afterwards comes from Ctrl+C.
  QGuiApplication::clipboard()->clear();
  for (const QPoint vertex : {QPoint(250, 20), QPoint(20, 480), QPoint(480, 480)}) {
    form_->PlotMouseDown(Qt::LeftButton, {}, vertex.x(), vertex.y());
  }
  Controls(*form_).ButtonRun->click();
  // A right press places the vertex whose dot at (300, 300) must show in the copied picture.
  form_->PlotMouseDown(Qt::RightButton, {}, 300, 300);
  // A read-out that has focus but no selected text must still let Ctrl+C copy the picture.
  if (focus == "readout") {
    Controls(*form_).EditIterations->setFocus();
    Controls(*form_).EditIterations->deselect();
  }
  Key(Qt::Key_C, Qt::ControlModifier);
  const QImage copied = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
  QCOMPARE(copied.size(), QSize(500, 500));
  QVERIFY(HasBlackFrame(copied));
  QCOMPARE(copied.pixel(300, 300), qRgb(0, 0, 0));
  // The copy must equal the picture shown in the plot, pixel for pixel.
  QCOMPARE(copied, PlotPicture(*form_));
}

// With all of the iterations read-out selected, Ctrl+C copies its text and puts no image on the
// clipboard.
void WindowInputTest::ReadoutWithSelectedTextCopiesItsText() {
  Controls(*form_).ButtonRun->click();
  QGuiApplication::clipboard()->clear();
  Controls(*form_).EditIterations->setFocus();
  Controls(*form_).EditIterations->selectAll();
  Key(Qt::Key_C, Qt::ControlModifier);
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("100,000"));
  QVERIFY(QGuiApplication::clipboard()->image().isNull());
}

}  // namespace chaosplane

QTEST_MAIN(chaosplane::WindowInputTest)
#include "window_input_test.moc"
