// SPDX-License-Identifier: MIT
// Faults a new user meets first, each mended: a redraw still due after Reset,
// names a picture is saved under, typing into the displays, a named pipe
// opened, the window shrunk, the icon and the start texts under a locale with
// a decimal comma.
#include <sys/stat.h>

#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "counting_tone.h"
#include "ui/main_window.h"
#include "ui/paint_box.h"
#include "ui/track_bar.h"
#include "window_test_support.h"

namespace chaosplane {

// Each slot gets a fresh temporary folder, tone, scripted dialogs and shown PlotForm with the
// short redraw delay, so timer tests wait only a few multiples of that delay.
class WindowFaultsTest final : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void ResetStopsThePendingRedraw();
  void SavedPicturesEndInPng_data();
  void SavedPicturesEndInPng();
  void DisplaysAreReadOnlyButSelectable();
  void NamedPipeIsRefusedAtOnce();
  void WindowKeepsItsLayoutSizeAtLeast();
  void WindowHasTheIcon();
  void StartTextsUseTheLocaleSeparator();

 private:
  std::unique_ptr<QTemporaryDir> directory_;
  std::unique_ptr<CountingTone> tone_;
  ScriptedDialogs dialogs_;
  std::unique_ptr<PlotForm> form_;
};

void WindowFaultsTest::init() {
  directory_ = std::make_unique<QTemporaryDir>();
  QVERIFY(directory_->isValid());
  tone_ = std::make_unique<CountingTone>();
  dialogs_ = ScriptedDialogs();
  form_ = std::make_unique<PlotForm>(*tone_);
  form_->SetDialogs(dialogs_);
  form_->SetRedrawDelay(kShortRedrawDelay);
  form_->show();
  QVERIFY(QTest::qWaitForWindowActive(form_.get()));
}

// The default locale is restored last, because StartTextsUseTheLocaleSeparator changes it for the
// whole process. Without this, a later slot would read comma decimals.
void WindowFaultsTest::cleanup() {
  form_.reset();
  tone_.reset();
  directory_.reset();
  QLocale::setDefault(QLocale::system());
}

// The colour slider arms the redraw, Reset comes before it is due, then two
// dots are placed: they must still show once the redraw would have come.
void WindowFaultsTest::ResetStopsThePendingRedraw() {
  Controls(*form_).ButtonRun->click();
  Controls(*form_).TrackBarColorMultiplier->setValue(2);
  QVERIFY(Controls(*form_).redrawTimer->isActive());
  Controls(*form_).ButtonReset->click();
  QVERIFY(!Controls(*form_).redrawTimer->isActive());
  form_->PlotMouseDown(Qt::LeftButton, {}, 100, 100);
  form_->PlotMouseDown(Qt::LeftButton, {}, 200, 300);
  // Three delays is past the moment the armed redraw would have fired. Checking only after that
  // wait shows the stopped timer did not paint over the dots.
  QTest::qWait(static_cast<int>(kShortRedrawDelay.count()) * 3);
  const QImage picture = PlotPicture(*form_);
  QVERIFY(HasBlackFrame(picture));
  QCOMPARE(picture.pixel(100, 100), qRgb(0, 0, 0));
  QCOMPARE(picture.pixel(200, 300), qRgb(0, 0, 0));
  // An untouched cell keeps the 0x80 gray background, while both dot cells are black inside the
  // drawn frame.
  QCOMPARE(picture.pixel(150, 150), qRgb(0x80, 0x80, 0x80));
}

// Each row pairs the name given to the save dialog with the single file expected on disk. .png is
// appended unless the name already ends in png, in any case; other suffixes and inner dots are
// kept as they are.
void WindowFaultsTest::SavedPicturesEndInPng_data() {
  QTest::addColumn<QString>("asked");
  QTest::addColumn<QString>("written");
  QTest::newRow("other suffix") << "x.jpg"
                                << "x.jpg.png";
  QTest::newRow("own suffix") << "my.fractal"
                              << "my.fractal.png";
  QTest::newRow("dotted name") << "fractal v1.2"
                               << "fractal v1.2.png";
  QTest::newRow("no suffix") << "fractal"
                             << "fractal.png";
  QTest::newRow("png") << "a.png"
                       << "a.png";
  QTest::newRow("PNG in capitals") << "B.PNG"
                                   << "B.PNG";
  QTest::newRow("mixed case") << "c.PnG"
                              << "c.PnG";
}

void WindowFaultsTest::SavedPicturesEndInPng() {
  QFETCH(QString, asked);
  QFETCH(QString, written);
  dialogs_.savePath = directory_->filePath(asked);
  // Ctrl+S is sent to the window handle, so the save goes through the shortcut. DocumentPath must
  // then name the file actually written.
  QTest::keyClick(form_->windowHandle(), Qt::Key_S, Qt::ControlModifier);
  QVERIFY2(dialogs_.errors.isEmpty(), qPrintable(dialogs_.errors.join('\n')));
  QCOMPARE(QDir(directory_->path()).entryList(QDir::Files | QDir::Hidden), QStringList{written});
  QCOMPARE(form_->DocumentPath(), directory_->filePath(written));
}

void WindowFaultsTest::DisplaysAreReadOnlyButSelectable() {
  Controls(*form_).ButtonRun->click();
  // Every QLineEdit child is checked after a Run. Typing and Backspace leave its text unchanged,
  // yet it keeps strong focus and its whole text can still be selected.
  for (QLineEdit* display : form_->findChildren<QLineEdit*>()) {
    QVERIFY(display->isReadOnly());
    QCOMPARE(display->focusPolicy(), Qt::StrongFocus);
    const QString text = display->text();
    display->setFocus();
    QTest::keyClicks(display, "77");
    QTest::keyClick(display, Qt::Key_Backspace);
    QCOMPARE(display->text(), text);
    display->selectAll();
    QCOMPARE(display->selectedText(), text);
  }
  // The settings stay at their starting 1 and 0.5, so the keystrokes reached no setting either.
  QCOMPARE(form_->State().ColorMultiplier, 1);
  QCOMPARE(form_->State().TravelFrom, 0.5);
}

// A pipe without a writer blocks a plain open for ever; the test would time out.
void WindowFaultsTest::NamedPipeIsRefusedAtOnce() {
  // mkfifo makes a named pipe under a .png name. Opening it must give exactly one error saying it
  // is not a regular file, and the vertex placed before must stay.
  const QString pipe = directory_->filePath("p.png");
  QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  form_->PlotMouseDown(Qt::LeftButton, {}, 40, 40);
  dialogs_.openPath = pipe;
  QTest::keyClick(form_->windowHandle(), Qt::Key_O, Qt::ControlModifier);
  QCOMPARE(dialogs_.errors.size(), 1);
  QVERIFY2(dialogs_.errors[0].contains("is not a regular file"), qPrintable(dialogs_.errors[0]));
  QCOMPARE(form_->State().VertexCount, 1);
}

void WindowFaultsTest::WindowKeepsItsLayoutSizeAtLeast() {
  // The form's minimum size is its 857 by 539 layout. Shrinking the main window to 300 by 200 must
  // leave it at least that large, with the 500 by 500 plot still at 16,16.
  QCOMPARE(form_->minimumSize(), QSize(857, 539));
  MainWindow window(*tone_);
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  window.resize(300, 200);
  // The short wait lets the resize be applied before the sizes are read.
  QTest::qWait(20);
  QVERIFY(window.width() >= 857);
  QVERIFY(window.height() >= 539);
  QCOMPARE(window.Form().size(), QSize(857, 539));
  QCOMPARE(Controls(window.Form()).plot->geometry(), QRect(16, 16, 500, 500));
}

void WindowFaultsTest::WindowHasTheIcon() {
  // Both the form and a MainWindow must give a non-empty 32 by 32 pixmap, not just an icon that is
  // not null.
  QVERIFY(!form_->windowIcon().isNull());
  QVERIFY(!form_->windowIcon().pixmap(32, 32).isNull());
  MainWindow window(*tone_);
  QVERIFY(!window.windowIcon().pixmap(32, 32).isNull());
}

void WindowFaultsTest::StartTextsUseTheLocaleSeparator() {
  // The German locale writes a decimal comma and a thousands dot. The start texts must read 0,50
  // and 0,001, and one Run's 100000 iterations must read 100.000. The form is built after
  // setDefault so that it takes the new locale.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  PlotForm form(*tone_);
  QCOMPARE(Controls(form).EditFrom->text(), QStringLiteral("0,50"));
  QCOMPARE(Controls(form).EditTo->text(), QStringLiteral("0,50"));
  QCOMPARE(Controls(form).EditStep->text(), QStringLiteral("0,001"));
  QCOMPARE(Controls(form).EditColorScale->text(), QStringLiteral("1"));
  Controls(form).ButtonRun->click();
  QCOMPARE(Controls(form).EditIterations->text(), QStringLiteral("100.000"));
}

}  // namespace chaosplane

QTEST_MAIN(chaosplane::WindowFaultsTest)
#include "window_faults_test.moc"
