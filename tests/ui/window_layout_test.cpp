// SPDX-License-Identifier: MIT
#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "counting_tone.h"
#include "ui/locale_separators.h"
#include "ui/paint_box.h"
#include "ui/track_bar.h"
#include "window_test_support.h"

namespace chaosplane {

class WindowLayoutTest final : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void OpensGrayFramedWithStartReadouts();
  void StartsWithoutAnyHandler();
  void ControlsSitAtTheirPlaces();
  void SlidersHaveTheirRanges();
  void SchemeItemsInTwoColumns();
  void NoTextIsClipped();
  void TabOrderFollowsTheLayout();
  void ControlsKeepPlaceWhenResized();
  void TypingIntoEditsChangesNothing();
  void SeparatorsFollowTheLocale();
  void ReadoutsUseTheDefaultLocale();

 private:
  std::unique_ptr<CountingTone> tone_;
  std::unique_ptr<PlotForm> form_;
};

void WindowLayoutTest::init() {
  tone_ = std::make_unique<CountingTone>();
  form_ = std::make_unique<PlotForm>(*tone_);
  form_->show();
  QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
}

void WindowLayoutTest::cleanup() {
  form_.reset();
  tone_.reset();
  QLocale::setDefault(QLocale::system());
}

void WindowLayoutTest::OpensGrayFramedWithStartReadouts() {
  QCOMPARE(form_->windowTitle(), QStringLiteral("chaosplane"));
  QCOMPARE(form_->size(), QSize(857, 539));
  QCOMPARE(form_->palette().color(QPalette::Window), QColor(0x80, 0x80, 0x80));
  const QImage picture = PlotPicture(*form_);
  QVERIFY(HasBlackFrame(picture));
  QVERIFY(InsideIsAll(picture, qRgb(0x80, 0x80, 0x80)));
  QCOMPARE(Controls(*form_).EditIterations->text(), QStringLiteral("0"));
  QCOMPARE(Controls(*form_).EditMaxHits->text(), QStringLiteral("0"));
  QCOMPARE(Controls(*form_).EditProbe->text(), QStringLiteral("0"));
  QCOMPARE(Controls(*form_).EditColorScale->text(), QStringLiteral("1"));
  QCOMPARE(Controls(*form_).EditFrom->text(), QStringLiteral("0.50"));
  QCOMPARE(Controls(*form_).EditTo->text(), QStringLiteral("0.50"));
  QCOMPARE(Controls(*form_).EditStep->text(), QStringLiteral("0.001"));
  QCOMPARE(Controls(*form_).RadioGroupColorItems->checkedId(), 0);
  QCOMPARE(Controls(*form_).progressBar->value(), 0);
  QCOMPARE(form_->font().pixelSize(), 11);
}

void WindowLayoutTest::StartsWithoutAnyHandler() {
  QSignalSpy renders(form_.get(), &PlotForm::PlaneRendered);
  QVERIFY(!Controls(*form_).redrawTimer->isActive());
  QCOMPARE(Controls(*form_).redrawTimer->interval(), 1000);
  QVERIFY(Controls(*form_).redrawTimer->isSingleShot());
  const PlaneState& state = form_->State();
  QCOMPARE(state.ColorScheme, std::string("Blue to Red"));
  QCOMPARE(state.TravelFrom, 0.5);
  QCOMPARE(state.TravelTo, 0.5);
  QCOMPARE(state.TravelStep, 0.001);
  QCOMPARE(state.ColorMultiplier, 1);
  QTest::qWait(50);
  QCOMPARE(renders.count(), 0);
  QVERIFY(tone_->Calls().empty());
  QVERIFY(form_->Session().History().actions.empty());
}

void WindowLayoutTest::ControlsSitAtTheirPlaces() {
  struct Place {
    QWidget* widget;
    QRect rect;
  };
  const std::vector<Place> places = {
      {Controls(*form_).plot, {16, 16, 500, 500}},
      {Controls(*form_).ButtonRun, {545, 24, 75, 25}},
      {Controls(*form_).ButtonReset, {546, 64, 75, 25}},
      {Controls(*form_).progressBar, {545, 104, 288, 17}},
      {Controls(*form_).EditIterations, {702, 26, 130, 21}},
      {Controls(*form_).EditMaxHits, {702, 66, 76, 21}},
      {Controls(*form_).EditFrom, {586, 163, 40, 21}},
      {Controls(*form_).TrackBarFrom, {632, 166, 200, 30}},
      {Controls(*form_).EditTo, {586, 199, 40, 21}},
      {Controls(*form_).TrackBarTo, {632, 202, 200, 30}},
      {Controls(*form_).EditStep, {586, 238, 40, 21}},
      {Controls(*form_).TrackBarStep, {632, 238, 200, 30}},
      {Controls(*form_).EditProbe, {702, 289, 121, 21}},
      {Controls(*form_).TrackBarColorMultiplier, {550, 351, 243, 27}},
      {Controls(*form_).EditColorScale, {799, 351, 33, 21}},
      {Controls(*form_).RadioGroupColor, {554, 378, 278, 138}},
  };
  for (const auto& [widget, rect] : places) {
    QCOMPARE(widget->geometry(), rect);
  }
  // Labels start at their places and grow with their text.
  const std::vector<Place> labels = {
      {Controls(*form_).iterationsLabel, {649, 32, 47, 13}},
      {Controls(*form_).maxHitsLabel, {649, 69, 41, 13}},
      {Controls(*form_).travelMultiplierLabel, {550, 135, 79, 13}},
      {Controls(*form_).fromLabel, {550, 183, 22, 13}},
      {Controls(*form_).toLabel, {550, 219, 10, 13}},
      {Controls(*form_).stepLabel, {550, 258, 21, 13}},
      {Controls(*form_).probeLabel, {658, 292, 32, 13}},
      {Controls(*form_).colorMultiplierLabel, {550, 332, 232, 13}},
  };
  for (const auto& [widget, rect] : labels) {
    QCOMPARE(widget->pos(), rect.topLeft());
    QVERIFY(widget->width() >= rect.width());
  }
  QCOMPARE(Controls(*form_).ButtonRun->text(), QStringLiteral("Run"));
  QCOMPARE(Controls(*form_).ButtonReset->text(), QStringLiteral("Reset"));
  QCOMPARE(Controls(*form_).colorMultiplierLabel->text(),
           QStringLiteral("Color Multiplier:  (not for Faux Shadows or Logs)"));
  QCOMPARE(Controls(*form_).RadioGroupColor->title(), QStringLiteral(" Color "));
}

void WindowLayoutTest::SlidersHaveTheirRanges() {
  struct Range {
    TrackBar* slider;
    int minimum;
    int maximum;
    int position;
    int tick;
  };
  const std::vector<Range> ranges = {
      {Controls(*form_).TrackBarFrom, 1, 200, 50, 10},
      {Controls(*form_).TrackBarTo, 1, 200, 50, 10},
      {Controls(*form_).TrackBarStep, 1, 500, 1, 50},
      {Controls(*form_).TrackBarColorMultiplier, 1, 1000, 1, 50},
  };
  for (const auto& [slider, minimum, maximum, position, tick] : ranges) {
    QCOMPARE(slider->minimum(), minimum);
    QCOMPARE(slider->maximum(), maximum);
    QCOMPARE(slider->value(), position);
    QCOMPARE(slider->tickInterval(), tick);
  }
  QCOMPARE(Controls(*form_).progressBar->minimum(), 0);
  QCOMPARE(Controls(*form_).progressBar->maximum(), 100);
}

void WindowLayoutTest::SchemeItemsInTwoColumns() {
  const QStringList captions = {"Blue to Red",        "Red to Blue",        "Black to White",
                                "White to Black",     "Faux Shadows",       "Log Blue to Red",
                                "Log Red to Blue",    "Log Black to White", "Log White to Black",
                                "Gray Nabor Shadows", "Color Nabor Shadows"};
  QCOMPARE(Controls(*form_).RadioGroupColorItems->buttons().size(), captions.size());
  const int leftColumn = Controls(*form_).RadioGroupColorItems->button(0)->x();
  const int rightColumn = Controls(*form_).RadioGroupColorItems->button(6)->x();
  QVERIFY(rightColumn > leftColumn);
  for (int index = 0; index < captions.size(); ++index) {
    QAbstractButton* item = Controls(*form_).RadioGroupColorItems->button(index);
    QCOMPARE(item->text(), captions[index]);
    QCOMPARE(item->x(), index < 6 ? leftColumn : rightColumn);
    if (index != 0 && index != 6) {
      QVERIFY(item->y() > Controls(*form_).RadioGroupColorItems->button(index - 1)->y());
    }
  }
}

void WindowLayoutTest::NoTextIsClipped() {
  for (QLabel* label : form_->findChildren<QLabel*>()) {
    const QFontMetrics metrics(label->font());
    QVERIFY2(label->width() >= metrics.horizontalAdvance(label->text()), qPrintable(label->text()));
    QVERIFY2(label->height() >= metrics.height(), qPrintable(label->text()));
  }
  const QRect group = Controls(*form_).RadioGroupColor->contentsRect();
  for (QAbstractButton* item : Controls(*form_).RadioGroupColorItems->buttons()) {
    QVERIFY2(item->width() >= item->sizeHint().width(), qPrintable(item->text()));
    QVERIFY2(item->height() >= item->minimumSizeHint().height(), qPrintable(item->text()));
    QVERIFY2(group.contains(item->geometry()), qPrintable(item->text()));
  }
  for (QPushButton* button : {Controls(*form_).ButtonRun, Controls(*form_).ButtonReset}) {
    QVERIFY(button->width() >= QFontMetrics(button->font()).horizontalAdvance(button->text()));
  }
}

// Tab goes once round the controls: the progress bar takes no focus, and the
// scheme group is one stop at its checked item.
void WindowLayoutTest::TabOrderFollowsTheLayout() {
  QVERIFY(QTest::qWaitForWindowActive(form_.get()));
  const std::vector<QWidget*> order = {Controls(*form_).ButtonRun,
                                       Controls(*form_).ButtonReset,
                                       Controls(*form_).TrackBarColorMultiplier,
                                       Controls(*form_).EditMaxHits,
                                       Controls(*form_).EditColorScale,
                                       Controls(*form_).TrackBarFrom,
                                       Controls(*form_).TrackBarTo,
                                       Controls(*form_).TrackBarStep,
                                       Controls(*form_).EditFrom,
                                       Controls(*form_).EditTo,
                                       Controls(*form_).EditStep,
                                       Controls(*form_).RadioGroupColorItems->button(0),
                                       Controls(*form_).EditIterations,
                                       Controls(*form_).EditProbe,
                                       Controls(*form_).ButtonRun};
  QCOMPARE(QApplication::focusWidget(), order.front());
  for (std::size_t i = 1; i < order.size(); ++i) {
    QTest::keyClick(form_->windowHandle(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), order[i]);
  }
}

void WindowLayoutTest::ControlsKeepPlaceWhenResized() {
  form_->resize(1100, 700);
  QTest::qWait(20);
  QCOMPARE(Controls(*form_).plot->geometry(), QRect(16, 16, 500, 500));
  QCOMPARE(Controls(*form_).RadioGroupColor->geometry(), QRect(554, 378, 278, 138));
}

void WindowLayoutTest::TypingIntoEditsChangesNothing() {
  QTest::keyClicks(Controls(*form_).EditFrom, "1.9");
  QTest::keyClicks(Controls(*form_).EditColorScale, "77");
  QCOMPARE(form_->State().TravelFrom, 0.5);
  QCOMPARE(form_->State().ColorMultiplier, 1);
  QVERIFY(!Controls(*form_).redrawTimer->isActive());
}

void WindowLayoutTest::SeparatorsFollowTheLocale() {
  const ReadoutSeparators c = LocaleSeparators(QLocale::c());
  QCOMPARE(c.Thousands, std::string(","));
  QCOMPARE(c.Decimal, std::string("."));
  const ReadoutSeparators german = LocaleSeparators(QLocale(QLocale::German, QLocale::Germany));
  QCOMPARE(german.Thousands, std::string("."));
  QCOMPARE(german.Decimal, std::string(","));
  const ReadoutSeparators english =
      LocaleSeparators(QLocale(QLocale::English, QLocale::UnitedStates));
  QCOMPARE(english.Thousands, std::string(","));
  QCOMPARE(english.Decimal, std::string("."));
}

void WindowLayoutTest::ReadoutsUseTheDefaultLocale() {
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  PlotForm form(*tone_);
  Controls(form).ButtonRun->click();
  QCOMPARE(Controls(form).EditIterations->text(), QStringLiteral("100.000"));
  Controls(form).TrackBarFrom->setValue(125);
  QCOMPARE(Controls(form).EditFrom->text(), QStringLiteral("1,30"));
}

}  // namespace chaosplane

QTEST_MAIN(chaosplane::WindowLayoutTest)
#include "window_layout_test.moc"
