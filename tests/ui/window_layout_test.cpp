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
#include <algorithm>
#include <functional>
#include <memory>

#include "counting_tone.h"
#include "render/scheme_names.h"
#include "ui/locale_separators.h"
#include "ui/paint_box.h"
#include "ui/track_bar.h"
#include "window_test_support.h"

namespace chaosplane {

// Declared ahead so that the class below can return it from Slider. Its fields are defined after
// the first test, and every use of them comes after that point.
struct SliderUnderTest;

// QtTest runs init before each private slot and cleanup after it, so every test gets a form built
// anew. Any change a test makes to sliders, locale or state is gone before the next test starts.
class WindowLayoutTest final : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void OpensGrayFramedWithZeroReadouts();
  void StartTextsAreWhatTheSlidersShow();
  void StartsWithoutAnyHandler();
  void ControlsSitInsideTheFormApart();
  void SlidersReachTheirDocumentedEnds_data();
  void SlidersReachTheirDocumentedEnds();
  void SchemeItemsInTwoColumns();
  void NoTextIsClipped();
  void TabOrderFollowsTheLayout();
  void ControlsKeepPlaceWhenResized();
  void TypingIntoEditsChangesNothing();
  void SeparatorsFollowTheLocale();
  void ReadoutsUseTheDefaultLocale();

 private:
  SliderUnderTest Slider(const QString& name) const;

  std::unique_ptr<CountingTone> tone_;
  std::unique_ptr<PlotForm> form_;
};

// The tone is made first because the form is built on a reference to it. The exposure wait makes
// geometry, focus and grabbed pictures those of a window really on screen.
void WindowLayoutTest::init() {
  tone_ = std::make_unique<CountingTone>();
  form_ = std::make_unique<PlotForm>(*tone_);
  form_->show();
  QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
}

void WindowLayoutTest::cleanup() {
  // The form is dropped before the tone it refers to. Member order gives the same order when the
  // test object itself is destroyed.
  form_.reset();
  tone_.reset();
  // ReadoutsUseTheDefaultLocale sets the default locale to German. Restoring it here keeps later
  // tests formatting with the system locale.
  QLocale::setDefault(QLocale::system());
}

void WindowLayoutTest::OpensGrayFramedWithZeroReadouts() {
  QCOMPARE(form_->windowTitle(), QStringLiteral("chaosplane"));
  QCOMPARE(form_->size(), QSize(857, 539));
  QCOMPARE(form_->palette().color(QPalette::Window), QColor(0x80, 0x80, 0x80));
  // The grab shows the plot as painted. A black frame around an inside that is entirely the
  // window's gray means nothing has been drawn yet.
  const QImage picture = PlotPicture(*form_);
  QVERIFY(HasBlackFrame(picture));
  QVERIFY(InsideIsAll(picture, qRgb(0x80, 0x80, 0x80)));
  QCOMPARE(Controls(*form_).EditIterations->text(), QStringLiteral("0"));
  QCOMPARE(Controls(*form_).EditMaxHits->text(), QStringLiteral("0"));
  QCOMPARE(Controls(*form_).EditProbe->text(), QStringLiteral("0"));
  QCOMPARE(Controls(*form_).progressBar->value(), 0);
  QCOMPARE(form_->font().pixelSize(), 11);
}

// A slider, its read-out and the value of the state it sets.
struct SliderUnderTest {
  TrackBar* bar;
  QLineEdit* readout;
  // A getter, not a copy, so each call reads the form's current state after a key click has
  // changed it.
  std::function<double()> stored;
};

// The lambdas capture the form's state by reference. They stay valid only while form_ lives, which
// covers each test body.
SliderUnderTest WindowLayoutTest::Slider(const QString& name) const {
  const PlotFormControls& controls = Controls(*form_);
  const PlaneState& state = form_->State();
  if (name == "from") {
    return {controls.TrackBarFrom, controls.EditFrom, [&state] { return state.TravelFrom; }};
  }
  if (name == "to") {
    return {controls.TrackBarTo, controls.EditTo, [&state] { return state.TravelTo; }};
  }
  if (name == "step") {
    return {controls.TrackBarStep, controls.EditStep, [&state] { return state.TravelStep; }};
  }
  // Any name other than "from", "to" or "step" lands here, "color" included. The integer
  // multiplier is widened so that all four sliders share one double getter.
  return {controls.TrackBarColorMultiplier, controls.EditColorScale,
          [&state] { return static_cast<double>(state.ColorMultiplier); }};
}

// Each slider's read-out starts with the text the slider itself writes at its
// start position, and the state holds the value the slider stands for: a step
// away and back leaves both as they were.
void WindowLayoutTest::StartTextsAreWhatTheSlidersShow() {
  for (const char* name : {"from", "to", "step", "color"}) {
    const auto [bar, readout, stored] = Slider(QString::fromLatin1(name));
    const QString startText = readout->text();
    const double startValue = stored();
    // One step right must change both the read-out text and the stored value. A step smaller than
    // the read-out's precision would fail here.
    QTest::keyClick(bar, Qt::Key_Right);
    QVERIFY2(readout->text() != startText, name);
    QVERIFY2(stored() != startValue, name);
    // Stepping back must restore the exact start text and value. That proves the opening text is
    // what the slider writes itself at that position.
    QTest::keyClick(bar, Qt::Key_Left);
    QCOMPARE(readout->text(), startText);
    QCOMPARE(stored(), startValue);
  }
  const std::string& scheme = form_->State().ColorScheme;
  // SchemeNames and SchemeCaptions are read as parallel lists: the index of the state's scheme
  // name selects the caption the checked radio item must carry.
  const auto named = std::find(SchemeNames.begin(), SchemeNames.end(), scheme);
  QVERIFY(named != SchemeNames.end());
  const auto index = static_cast<std::size_t>(named - SchemeNames.begin());
  QCOMPARE(Controls(*form_).RadioGroupColorItems->checkedButton()->text(),
           QString::fromLatin1(SchemeCaptions[index].data(),
                               static_cast<qsizetype>(SchemeCaptions[index].size())));
}

void WindowLayoutTest::StartsWithoutAnyHandler() {
  QSignalSpy renders(form_.get(), &PlotForm::PlaneRendered);
  QVERIFY(!Controls(*form_).redrawTimer->isActive());
  // The 50 ms wait gives any queued timer or deferred render a chance to fire before counting.
  QTest::qWait(50);
  QCOMPARE(renders.count(), 0);
  QVERIFY(tone_->Calls().empty());
  QVERIFY(form_->Session().History().actions.empty());
}

// Every control of the form lies wholly inside it, and no two overlap; the
// labels are measured at the size their text gives them.
void WindowLayoutTest::ControlsSitInsideTheFormApart() {
  std::vector<QWidget*> controls;
  // Only visible direct children are kept. Hidden widgets and widgets nested inside group boxes
  // are left out of the overlap check.
  for (QWidget* child : form_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (child->isVisible()) {
      controls.push_back(child);
    }
  }
  const PlotFormControls& form = Controls(*form_);
  for (const QWidget* control :
       {static_cast<QWidget*>(form.plot), static_cast<QWidget*>(form.RadioGroupColor)}) {
    // Guards the filter: both the plot and the colour group must be among the checked controls,
    // exactly once.
    QVERIFY(std::count(controls.begin(), controls.end(), control) == 1);
  }
  // Builds a failure message from the widget's class name plus, for labels, their text, so a
  // failing pair can be identified.
  const auto name = [](const QWidget* widget) {
    const auto* label = qobject_cast<const QLabel*>(widget);
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(widget->metaObject()->className()),
                                       label != nullptr ? label->text() : QString());
  };
  // Each pair is tested once, since j starts after i. Containment is tested against the form's own
  // rect, in the same parent coordinates as a child's geometry.
  for (std::size_t i = 0; i < controls.size(); ++i) {
    const QRect rect = controls[i]->geometry();
    QVERIFY2(form_->rect().contains(rect), qPrintable(name(controls[i])));
    for (std::size_t j = i + 1; j < controls.size(); ++j) {
      QVERIFY2(!rect.intersects(controls[j]->geometry()),
               qPrintable(name(controls[i]) + QStringLiteral(" over ") + name(controls[j])));
    }
  }
  QCOMPARE(form.ButtonRun->text(), QStringLiteral("Run"));
  QCOMPARE(form.ButtonReset->text(), QStringLiteral("Reset"));
  QCOMPARE(form.colorMultiplierLabel->text(),
           QStringLiteral("Color Multiplier:  (not for Faux Shadows or Logs)"));
  QCOMPARE(form.RadioGroupColor->title(), QStringLiteral(" Color "));
}

// Home and End take each slider to the ends of its documented range, and its
// read-out and the state follow.
void WindowLayoutTest::SlidersReachTheirDocumentedEnds_data() {
  QTest::addColumn<QString>("slider");
  QTest::addColumn<QString>("lowText");
  QTest::addColumn<QString>("highText");
  QTest::addColumn<double>("low");
  QTest::addColumn<double>("high");
  const struct {
    const char* slider;
    const char* lowText;
    const char* highText;
    double low;
    double high;
  } ends[] = {{"from", "0.01", "2.00", 0.01, 2.0},
              {"to", "0.01", "2.00", 0.01, 2.0},
              {"step", "0.001", "0.500", 0.001, 0.5},
              {"color", "1", "1000", 1.0, 1000.0}};
  // The row tag is the slider name, so a failing row names its slider.
  for (const auto& [slider, lowText, highText, low, high] : ends) {
    QTest::newRow(slider) << QString::fromLatin1(slider) << QString::fromLatin1(lowText)
                          << QString::fromLatin1(highText) << low << high;
  }
}

void WindowLayoutTest::SlidersReachTheirDocumentedEnds() {
  QFETCH(QString, slider);
  QFETCH(QString, lowText);
  QFETCH(QString, highText);
  QFETCH(double, low);
  QFETCH(double, high);
  const auto [bar, readout, stored] = Slider(slider);
  // End then PageUp: a further page past the top must leave the text unchanged, so the range
  // clamps at its maximum. Home then PageDown checks the bottom the same way.
  QTest::keyClick(bar, Qt::Key_End);
  QCOMPARE(readout->text(), highText);
  // QCOMPARE on doubles compares fuzzily, so a value computed from the slider position can match a
  // literal such as 0.01.
  QCOMPARE(stored(), high);
  QTest::keyClick(bar, Qt::Key_PageUp);
  QCOMPARE(readout->text(), highText);
  QTest::keyClick(bar, Qt::Key_Home);
  QCOMPARE(readout->text(), lowText);
  QCOMPARE(stored(), low);
  QTest::keyClick(bar, Qt::Key_PageDown);
  QCOMPARE(readout->text(), lowText);
}

void WindowLayoutTest::SchemeItemsInTwoColumns() {
  const QStringList captions = {"Blue to Red",        "Red to Blue",        "Black to White",
                                "White to Black",     "Faux Shadows",       "Log Blue to Red",
                                "Log Red to Blue",    "Log Black to White", "Log White to Black",
                                "Gray Nabor Shadows", "Color Nabor Shadows"};
  // button(index) looks items up by their id in the group, so ids 0 to 10 must follow the caption
  // order.
  QCOMPARE(Controls(*form_).RadioGroupColorItems->buttons().size(), captions.size());
  const int leftColumn = Controls(*form_).RadioGroupColorItems->button(0)->x();
  const int rightColumn = Controls(*form_).RadioGroupColorItems->button(6)->x();
  QVERIFY(rightColumn > leftColumn);
  for (int index = 0; index < captions.size(); ++index) {
    QAbstractButton* item = Controls(*form_).RadioGroupColorItems->button(index);
    QCOMPARE(item->text(), captions[index]);
    // Ids 0 to 5 share the left column's x and ids 6 to 10 the right one's. Ids 0 and 6 head a
    // column and have no item above them to compare.
    QCOMPARE(item->x(), index < 6 ? leftColumn : rightColumn);
    if (index != 0 && index != 6) {
      QVERIFY(item->y() > Controls(*form_).RadioGroupColorItems->button(index - 1)->y());
    }
  }
}

void WindowLayoutTest::NoTextIsClipped() {
  for (QLabel* label : form_->findChildren<QLabel*>()) {
    const QFontMetrics metrics(label->font());
    // A label must be at least as wide as its text's advance and as tall as one line of its font,
    // or part of the text is cut off.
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
  // Focus is only given to an active window; without this wait focusWidget can be null.
  QVERIFY(QTest::qWaitForWindowActive(form_.get()));
  // The list ends with ButtonRun again, so the last Tab must wrap round to the first stop. Only
  // one radio item appears, as the group is a single stop.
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
    // Sent to the window handle so that Qt's focus chain decides the next widget, not the widget
    // under test.
    QTest::keyClick(form_->windowHandle(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), order[i]);
  }
}

void WindowLayoutTest::ControlsKeepPlaceWhenResized() {
  form_->resize(1100, 700);
  // The short wait lets the resize events be processed before geometry is read.
  QTest::qWait(20);
  // Plot and colour group keep their opening place at a larger window size: the layout does not
  // stretch them.
  QCOMPARE(Controls(*form_).plot->geometry(), QRect(16, 16, 500, 500));
  QCOMPARE(Controls(*form_).RadioGroupColor->geometry(), QRect(554, 378, 278, 138));
}

void WindowLayoutTest::TypingIntoEditsChangesNothing() {
  QTest::keyClicks(Controls(*form_).EditFrom, "1.9");
  QTest::keyClicks(Controls(*form_).EditColorScale, "77");
  // Typed text is not taken into the state: the start values 0.5 and 1 remain and no redraw is
  // scheduled.
  QCOMPARE(form_->State().TravelFrom, 0.5);
  QCOMPARE(form_->State().ColorMultiplier, 1);
  QVERIFY(!Controls(*form_).redrawTimer->isActive());
}

void WindowLayoutTest::SeparatorsFollowTheLocale() {
  // The C locale gives the same separators as US English, and German swaps them.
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
  // Set before the local form is built, so that form formats under German rules. cleanup restores
  // the default.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  PlotForm form(*tone_);
  Controls(form).ButtonRun->click();
  // A Run shows 100000 iterations with German grouping, a dot.
  QCOMPARE(Controls(form).EditIterations->text(), QStringLiteral("100.000"));
  Controls(form).TrackBarFrom->setValue(125);
  // The slider's read-out uses the German decimal comma.
  QCOMPARE(Controls(form).EditFrom->text(), QStringLiteral("1,30"));
}

}  // namespace chaosplane

QTEST_MAIN(chaosplane::WindowLayoutTest)
#include "window_layout_test.moc"
