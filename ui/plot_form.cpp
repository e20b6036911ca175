// SPDX-License-Identifier: MIT
#include "ui/plot_form.h"

#include <QAction>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <algorithm>
#include <vector>

#include "render/scheme_names.h"
#include "session/controls.h"
#include "ui/locale_separators.h"
#include "ui/paint_box.h"
#include "ui/plot_pointer_hold.h"
#include "ui/session_job.h"
#include "ui/track_bar.h"
#include "ui/window_font.h"
#include "ui/window_text.h"

// The icon's resource lives in a static library, which does not register it
// by itself.
static void LoadIconResource() { Q_INIT_RESOURCE(icons); }

namespace chaosplane {
namespace {

// Every control is placed at fixed pixel positions inside this client area.
constexpr int kClientWidth = 857;
constexpr int kClientHeight = 539;

// Scheme items fill columns six high: index 7 lands at row 7 % 6 = 1, column 7 / 6 = 1.
constexpr int kItemsInFirstColumn = 6;

// A slider over the control's range, at its start value.
TrackBar* MakeSlider(const session::Control& control, int tickInterval, QWidget* parent) {
  return new TrackBar(control.LowestPosition(), control.HighestPosition(), control.StartPosition(),
                      tickInterval, parent);
}

QString Latin1(std::string_view text) {
  // The length is passed explicitly because a string_view need not end in a null character.
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

void Place(QWidget* widget, int left, int top, int width, int height) {
  widget->setGeometry(left, top, width, height);
}

// Labels size themselves to their text, so that no font clips them.
QLabel* MakeLabel(const QString& text, QWidget* parent, int left, int top, int width, int height) {
  auto* label = new QLabel(text, parent);
  const QSize hint = label->sizeHint();
  // A label given 47 wide whose text needs 60 gets 60; the given size is only a floor.
  Place(label, left, top, std::max(width, hint.width()), std::max(height, hint.height()));
  return label;
}

QLineEdit* MakeEdit(const QString& text, QWidget* parent, int left, int top, int width,
                    int height) {
  auto* edit = new QLineEdit(text, parent);
  Place(edit, left, top, width, height);
  return edit;
}

QPushButton* MakeButton(const QString& caption, QWidget* parent, int left, int top, int width,
                        int height) {
  auto* button = new QPushButton(caption, parent);
  Place(button, left, top, width, height);
  return button;
}

}  // namespace

// The plot image is square, ImageSurface::Size on each side, and the decimal separators come from
// the locale in force when the form is built.
PlotForm::PlotForm(Tone& tone, QWidget* parent)
    : QWidget(parent),
      tone_(tone),
      plotImage_(ImageSurface::Size, ImageSurface::Size, QImage::Format_RGB32),
      separators_(LocaleSeparators(QLocale())) {
  setWindowTitle(QStringLiteral("chaosplane"));
  setFont(WindowFont());
  QPalette colors = palette();
  // WindowColor is split into its red, green and blue channels for QColor.
  colors.setColor(QPalette::Window, QColor(static_cast<int>(RedOf(WindowColor)),
                                           static_cast<int>(GreenOf(WindowColor)),
                                           static_cast<int>(BlueOf(WindowColor))));
  colors.setColor(QPalette::WindowText, Qt::black);
  setPalette(colors);
  setAutoFillBackground(true);
  resize(kClientWidth, kClientHeight);
  // Smaller, the window would hide controls.
  setMinimumSize(kClientWidth, kClientHeight);
  setWindowIcon(ProgramIcon());
  // The order matters: MakeReadoutsReadOnly and SetTabOrder walk widgets that CreateControls made,
  // and ConnectHandlers connects the actions that CreateActions made.
  CreateControls();
  MakeReadoutsReadOnly();
  SetTabOrder();
  CreateActions();
  ConnectHandlers();
}

// The installed icon, or the copy built into the program.
QIcon ProgramIcon() {
  // The resource must be registered before the fallback path can load; a theme icon named
  // chaosplane wins when one is installed.
  LoadIconResource();
  return QIcon::fromTheme(QStringLiteral("chaosplane"),
                          QIcon(QStringLiteral(":/chaosplane/chaosplane-64.png")));
}

// The start value as the read-out writes it, with the locale's separator.
QString PlotForm::StartText(const session::Control& control) const {
  if (control.whole) {
    // Whole-number controls show their start as an integer with no separator or decimals.
    return Text(FormatPlain(static_cast<std::int64_t>(control.start)));
  }
  return Text(FormatSlider(control.start, control.decimals, separators_));
}

// The program writes the displays and never reads them: their text can be
// selected and copied but not typed over.
void PlotForm::MakeReadoutsReadOnly() {
  // Only the line edits that exist when the constructor calls this are made read-only.
  for (QLineEdit* readout : findChildren<QLineEdit*>()) {
    readout->setReadOnly(true);
  }
}

// A job still running works on the session: it is stopped and waited for
// before the session goes.
PlotForm::~PlotForm() { delete job_; }

// The window system's window exists once the window is shown.
void PlotForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Each time the form is shown, the hold is pointed at the current native window.
  pointerHold_->Watch(window()->windowHandle());
}

void PlotForm::CreateControls() {
  plot = new PaintBox(this);
  Place(plot, 16, 16, PlaneSize, PlaneSize);
  plot->SetPaintHandler([this](QPainter& painter) { FormPaint(painter); });
  // The hold takes the plot by reference, so it is made after the plot.
  pointerHold_ = new PlotPointerHold(*plot, this);
  ButtonRun = MakeButton(QStringLiteral("Run"), this, 545, 24, 75, 25);
  ButtonReset = MakeButton(QStringLiteral("Reset"), this, 546, 64, 75, 25);
  CreateReadouts();
  CreateTravelControls();
  CreateColorControls();
  redrawTimer = new QTimer(this);
  // Single-shot: each start waits the full interval again, and the timer fires once.
  redrawTimer->setSingleShot(true);
  redrawTimer->setInterval(DefaultRedrawDelay);
  // The job is made last here; ConnectHandlers later ties its Progressed signal to the progress
  // bar.
  job_ = new SessionJob(this);
}

void PlotForm::SetRedrawDelay(std::chrono::milliseconds delay) { redrawTimer->setInterval(delay); }

void PlotForm::CreateReadouts() {
  progressBar = new QProgressBar(this);
  Place(progressBar, 545, 104, 288, 17);
  // The bar counts percent, with its text hidden.
  progressBar->setRange(0, 100);
  progressBar->setValue(0);
  progressBar->setTextVisible(false);
  progressBar->setStyleSheet(
      QStringLiteral("QProgressBar { background: #808080; border: 1px solid #606060; }"
                     "QProgressBar::chunk { background: #00FF00; }"));
  iterationsLabel = MakeLabel(QStringLiteral("Iterations"), this, 649, 32, 47, 13);
  EditIterations = MakeEdit(QStringLiteral("0"), this, 702, 26, 130, 21);
  maxHitsLabel = MakeLabel(QStringLiteral("Max Hits"), this, 649, 69, 41, 13);
  EditMaxHits = MakeEdit(QStringLiteral("0"), this, 702, 66, 76, 21);
  probeLabel = MakeLabel(QStringLiteral("Probe:"), this, 658, 292, 32, 13);
  EditProbe = MakeEdit(QStringLiteral("0"), this, 702, 289, 121, 21);
}

void PlotForm::CreateTravelControls() {
  travelMultiplierLabel = MakeLabel(QStringLiteral("Travel Multiplier:"), this, 550, 135, 79, 13);
  fromLabel = MakeLabel(QStringLiteral("from"), this, 550, 183, 22, 13);
  // Each read-out starts with the same value, formatted the way the read-out writes it, as its
  // slider's start position.
  EditFrom = MakeEdit(StartText(session::TravelFromControl), this, 586, 163, 40, 21);
  // The travel sliders tick every 10 positions; step and colour multiplier tick every 50.
  TrackBarFrom = MakeSlider(session::TravelFromControl, 10, this);
  Place(TrackBarFrom, 632, 166, 200, 30);
  toLabel = MakeLabel(QStringLiteral("to"), this, 550, 219, 10, 13);
  EditTo = MakeEdit(StartText(session::TravelToControl), this, 586, 199, 40, 21);
  TrackBarTo = MakeSlider(session::TravelToControl, 10, this);
  Place(TrackBarTo, 632, 202, 200, 30);
  stepLabel = MakeLabel(QStringLiteral("step"), this, 550, 258, 21, 13);
  EditStep = MakeEdit(StartText(session::TravelStepControl), this, 586, 238, 40, 21);
  TrackBarStep = MakeSlider(session::TravelStepControl, 50, this);
  Place(TrackBarStep, 632, 238, 200, 30);
}

void PlotForm::CreateColorControls() {
  colorMultiplierLabel = MakeLabel(
      QStringLiteral("Color Multiplier:  (not for Faux Shadows or Logs)"), this, 550, 332, 232, 13);
  TrackBarColorMultiplier = MakeSlider(session::ColorMultiplierControl, 50, this);
  Place(TrackBarColorMultiplier, 550, 351, 243, 27);
  EditColorScale = MakeEdit(StartText(session::ColorMultiplierControl), this, 799, 351, 33, 21);

  RadioGroupColor = new QGroupBox(QStringLiteral(" Color "), this);
  Place(RadioGroupColor, 554, 378, 278, 138);
  RadioGroupColorItems = new QButtonGroup(RadioGroupColor);
  auto* grid = new QGridLayout(RadioGroupColor);
  grid->setContentsMargins(8, 2, 4, 2);
  grid->setSpacing(0);
  for (int index = 0; index < static_cast<int>(SchemeCount); ++index) {
    auto* item =
        new QRadioButton(Latin1(SchemeCaptions[static_cast<std::size_t>(index)]), RadioGroupColor);
    // Each button's id is its scheme index, so idToggled hands the scheme index to the handler.
    RadioGroupColorItems->addButton(item, index);
    grid->addWidget(item, index % kItemsInFirstColumn, index / kItemsInFirstColumn);
  }
  // This runs before ConnectHandlers, so the first scheme is checked without calling
  // RadioGroupColorClick.
  RadioGroupColorItems->button(0)->setChecked(true);
}

void PlotForm::SetTabOrder() {
  // The progress bar takes no focus; Tab goes from EditIterations to EditProbe.
  // The scheme items sit together in the chain, and only the checked one is a
  // tab stop, so the group is one stop entered at its checked item.
  std::vector<QWidget*> order = {ButtonRun,   ButtonReset,    TrackBarColorMultiplier,
                                 EditMaxHits, EditColorScale, TrackBarFrom,
                                 TrackBarTo,  TrackBarStep,   EditFrom,
                                 EditTo,      EditStep};
  for (QAbstractButton* item : RadioGroupColorItems->buttons()) {
    order.push_back(item);
  }
  order.push_back(EditIterations);
  order.push_back(EditProbe);
  // Each widget is chained to the one before it, so the list order is the Tab order.
  for (std::size_t i = 1; i < order.size(); ++i) {
    QWidget::setTabOrder(order[i - 1], order[i]);
  }
  // Runs after the chain is built, so of the scheme items only the checked one keeps Tab focus.
  KeepCheckedSchemeTheTabStop();
}

// Tab reaches the checked item only; the others take focus from a click or from
// the arrow keys, which select as they move (the toolkit's radio-group keys).
void PlotForm::KeepCheckedSchemeTheTabStop() {
  for (QAbstractButton* item : RadioGroupColorItems->buttons()) {
    // StrongFocus takes focus from both Tab and click; ClickFocus takes it from a click only.
    item->setFocusPolicy(item->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
  }
}

void PlotForm::ConnectHandlers() {
  connect(plot, &PaintBox::MouseDown, this, &PlotForm::PlotMouseDown);
  connect(plot, &PaintBox::MouseMove, this, &PlotForm::PlotMouseMove);
  connect(ButtonRun, &QPushButton::clicked, this, &PlotForm::ButtonRunClick);
  connect(ButtonReset, &QPushButton::clicked, this, &PlotForm::ButtonResetClick);
  connect(TrackBarColorMultiplier, &TrackBar::Change, this,
          &PlotForm::TrackBarColorMultiplierChange);
  connect(TrackBarStep, &TrackBar::Change, this, &PlotForm::TrackBarStepChange);
  connect(TrackBarTo, &TrackBar::Change, this, &PlotForm::TrackBarToChange);
  connect(TrackBarFrom, &TrackBar::Change, this, &PlotForm::TrackBarFromChange);
  // idClicked also fires for the item already selected; only a new selection counts.
  connect(RadioGroupColorItems, &QButtonGroup::idToggled, this, [this](int /*id*/, bool checked) {
    if (checked) {
      KeepCheckedSchemeTheTabStop();
      RadioGroupColorClick();
    }
  });
  // Each timeout of the single-shot timer calls the redraw handler once.
  connect(redrawTimer, &QTimer::timeout, this, &PlotForm::RedrawTimerTimer);
  connect(ActionCopy, &QAction::triggered, this, &PlotForm::ActionCopyExecute);
  connect(ActionSave, &QAction::triggered, this, &PlotForm::ActionSaveExecute);
  connect(ActionSaveAs, &QAction::triggered, this, &PlotForm::ActionSaveAsExecute);
  connect(ActionSaveRecipe, &QAction::triggered, this, &PlotForm::ActionSaveRecipeExecute);
  connect(ActionExportPicture, &QAction::triggered, this, &PlotForm::ActionExportPictureExecute);
  connect(ActionExportVideo, &QAction::triggered, this, &PlotForm::ActionExportVideoExecute);
  connect(ActionChoiceRule, &QAction::triggered, this, &PlotForm::ActionChoiceRuleExecute);
  connect(ActionPlaceVertices, &QAction::triggered, this, &PlotForm::ActionPlaceVerticesExecute);
  connect(ActionOpen, &QAction::triggered, this, &PlotForm::ActionOpenExecute);
  connect(ActionUndo, &QAction::triggered, this, &PlotForm::ActionUndoExecute);
  // The Run and Reset actions share the buttons' handlers, so a shortcut and a click do the same
  // work.
  connect(ActionRun, &QAction::triggered, this, &PlotForm::ButtonRunClick);
  connect(ActionReset, &QAction::triggered, this, &PlotForm::ButtonResetClick);
  connect(ActionStop, &QAction::triggered, this, &PlotForm::ActionStopExecute);
  connect(ActionSweepValues, &QAction::triggered, this, &PlotForm::ActionSweepValuesExecute);
  // The job's progress reaches the form through this signal.
  connect(job_, &SessionJob::Progressed, this, &PlotForm::ShowJobProgress);
}

}  // namespace chaosplane
