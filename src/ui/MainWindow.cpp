// Building the window: every control from the rows of ControlLayout.h.
#include "ui/MainWindow.h"

#include <QCheckBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>

#include "candidates/CandidateTable.h"
#include "harness/FormEvents.h"
#include "ui/ControlLayout.h"
#include "ui/Latin1Text.h"
#include "ui/ProgressIndicator.h"
#include "ui/RadioGroup.h"
#include "ui/ReportArea.h"
#include "ui/TextBoxStyle.h"
#include "ui/TextFit.h"
#include "ui/ToolIcons.h"
#include "ui/WindowFonts.h"
#include "ui/charts/ChartWindow.h"

namespace quarvel::ui {
namespace {

constexpr QSize TOOL_ICON_SIZE{16, 16};

void Place(QWidget& widget, const TPlace& place) { widget.setGeometry(place.left, place.top, place.width, place.height); }

// Information colours: the tooltip's background and text.
void UseInformationColours(QWidget& widget) {
  // Changes a copy of the palette, which has to be set back on the widget to take effect.
  QPalette palette = widget.palette();
  palette.setColor(QPalette::Base, palette.color(QPalette::ToolTipBase));
  palette.setColor(QPalette::Text, palette.color(QPalette::ToolTipText));
  widget.setPalette(palette);
}

std::vector<std::string> CandidateNames() {
  std::vector<std::string> names;
  // Keeps the order of CandidateEntries, so a name's position in the list is also its position in
  // that table.
  for (const TCandidateEntry& entry : CandidateEntries()) names.push_back(entry.name);
  return names;
}

}  // namespace

MainWindow::MainWindow(bool onScreen) : onScreen_(onScreen), printerSource_(DefaultPrinter) {
  setObjectName("MainForm");
  setWindowTitle(DESIGN_CAPTION);
  // Set before any control is built, because child widgets inherit it and BuildLabels sizes its
  // labels by the font in force at that moment.
  setFont(FormFont());
  setFixedSize(CLIENT_WIDTH, CLIENT_HEIGHT);
  // Without a primary screen the window keeps its default position.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen->availableGeometry()));

  BuildBands();
  BuildSelection();
  BuildReport();
  BuildLabels();
  BuildTextBoxes();
  BuildButtons();
}

// The text boxes use a style the window owns; they go before it does.
MainWindow::~MainWindow() {
  // QWidget would delete these children only after the members, textBoxStyle_ among them, are
  // gone, and setStyle does not take ownership of a style. Deleting a box here also takes it off
  // the window's child list, so it is not deleted twice.
  for (QLineEdit*& edit : edits_) {
    delete edit;
    edit = nullptr;
  }
}

void MainWindow::BuildBands() {
  auto* panel = new QFrame(this);
  panel->setObjectName("Panel1");
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Place(*panel, PANEL_PLACE);
  // These buttons are children of the panel, so their places count from its corner, not the
  // window's. They are only entered in buttons_ here; BuildButtons connects them later.
  for (const TToolButtonRow& row : TOOL_BUTTONS) {
    auto* button = new QToolButton(panel);
    button->setObjectName(row.name);
    button->setToolTip(row.hint);
    button->setAutoRaise(true);
    button->setIconSize(TOOL_ICON_SIZE);
    button->setIcon(row.button == TButton::SaveAsSpeedButton ? SaveIcon(*style()) : PrintIcon(*style()));
    // Without focus, a click on a tool button leaves the keyboard in the control being used.
    button->setFocusPolicy(Qt::NoFocus);
    Place(*button, row.place);
    buttons_[row.button] = button;
  }
  auto* chartButton = new QToolButton(panel);
  chartButton->setObjectName(CHART_TOOL_BUTTON.name);
  chartButton->setToolTip(CHART_TOOL_BUTTON.hint);
  chartButton->setAutoRaise(true);
  chartButton->setIconSize(TOOL_ICON_SIZE);
  chartButton->setIcon(ChartIcon(palette()));
  chartButton->setFocusPolicy(Qt::NoFocus);
  Place(*chartButton, CHART_TOOL_BUTTON.place);
  // Connected directly and left out of buttons_, so this button does not pass through ClickButton.
  connect(chartButton, &QToolButton::clicked, this, [this] { ShowChart(); });

  statusBar_ = new QStatusBar(this);
  statusBar_->setObjectName("StatusBar1");
  statusBar_->setSizeGripEnabled(false);
  Place(*statusBar_, STATUS_BAR_PLACE);

  auto* progressBar = new QProgressBar(this);
  progressBar->setObjectName("ProgressBar1");
  progressBar->setTextVisible(false);
  Place(*progressBar, PROGRESS_BAR_PLACE);
  // Holds a reference to the bar, which the window owns as a child; children are deleted after the
  // members, so the bar outlives the indicator.
  progress_ = std::make_unique<ProgressIndicator>(*progressBar);
}

void MainWindow::BuildSelection() {
  showErrorDialogCheckBox_ = new QCheckBox(CHECK_BOX_NAME, this);
  showErrorDialogCheckBox_->setObjectName(CHECK_BOX_NAME);
  // The caption is wider than the box at any legible size: it is set at the
  // form's size in the report's condensed face, which shows the most of it,
  // and the box cuts the rest; the tooltip shows it whole.
  showErrorDialogCheckBox_->setToolTip(CHECK_BOX_NAME);
  Place(*showErrorDialogCheckBox_, CHECK_BOX_PLACE);
  showErrorDialogCheckBox_->setFont(ReportFont());

  radioGroup_ = new RadioGroup(RADIO_GROUP_CAPTION, CandidateNames(), RADIO_GROUP_COLUMNS, this);
  radioGroup_->setObjectName(RADIO_GROUP_NAME);
  Place(*radioGroup_, RADIO_GROUP_PLACE);
  // Selected before the callback is attached, so the initial choice cannot call RadioIndexChanged
  // while the report and text boxes do not exist yet.
  radioGroup_->SetItemIndex(0);
  radioGroup_->onIndexChanged = [this] { RadioIndexChanged(); };
}

void MainWindow::BuildReport() {
  report_ = new ReportArea(this);
  report_->setObjectName(REPORT_NAME);
  report_->setFont(ReportFont());
  report_->setFocusPolicy(Qt::ClickFocus);
  UseInformationColours(*report_);
  Place(*report_, REPORT_PLACE);
  // Added before onLinesChanged is set, so the design text causes no notification.
  report_->AppendLine(REPORT_DESIGN_TEXT);
  report_->onLinesChanged = [this] {
    // Until the chart has been opened there is no window to tell about changes.
    if (chartWindow_) chartWindow_->ReportChanged();
  };
}

void MainWindow::ShowChart() {
  // The chart window is built on the first request and reused while the pointer is set. It
  // receives functions instead of data, so it reads the report as it stands when it asks; with no
  // form attached, the chart source is an empty text.
  if (!chartWindow_)
    chartWindow_ = new ChartWindow([this] { return report_->Lines(); },
                                   [this] { return form_ ? form_->ReportChartSource() : std::string(); }, this);
  chartWindow_->show();
  // Showing alone would leave an already open chart behind other windows, so it is also raised and
  // activated.
  chartWindow_->raise();
  chartWindow_->activateWindow();
}

void MainWindow::BuildLabels() {
  for (const TLabelRow& row : LABELS) {
    auto* label = new QLabel(row.text, this);
    label->setObjectName(row.name);
    // The heading font must be set before adjustSize, which measures the text in the label's
    // current font.
    if (row.columnHeading) label->setFont(ReportFont());
    label->move(row.left, row.top);
    label->adjustSize();
  }
}

void MainWindow::BuildTextBoxes() {
  // One style serves all the boxes. The window has to keep it alive for as long as they exist,
  // which is why the destructor deletes them first.
  textBoxStyle_ = std::make_unique<TextBoxStyle>();
  for (const TEditRow& row : EDIT_BOXES) {
    auto* edit = new QLineEdit(row.name, this);
    edit->setStyle(textBoxStyle_.get());
    edit->setObjectName(row.name);
    edit->setReadOnly(row.readOnly);
    // Click focus alone takes the box out of the Tab order while it can still be edited with the
    // mouse.
    if (!row.tabStop) edit->setFocusPolicy(Qt::ClickFocus);
    UseInformationColours(*edit);
    Place(*edit, row.place);
    FitText(*edit);
    // An explicit hide also survives the showing of the window, which would otherwise reveal
    // ResultEdit with the other children.
    edit->setVisible(row.visible);
    // The enum value is the slot, so each row needs a different box. The static_assert beside
    // EDIT_BOXES checks only the number of rows; a repeated box would leave another slot unfilled.
    edits_[static_cast<std::size_t>(row.box)] = edit;
  }
}

void MainWindow::BuildButtons() {
  for (const TButtonRow& row : PUSH_BUTTONS) {
    auto* button = new QPushButton(row.caption, this);
    button->setObjectName(row.name);
    button->setAutoDefault(false);
    if (row.button == TButton::ValidateAllButton) button->setFont(ValidateAllButtonFont());
    if (row.button == TButton::CloseBitBtn) button->setIcon(CloseIcon(*style()));
    Place(*button, row.place);
    buttons_[row.button] = button;
  }
  // Runs over the whole map, so it also connects the save and print tool buttons and must come
  // after BuildBands. The button's identity is copied into each handler, since the loop variable
  // is gone by the time of a click.
  for (const auto& [button, widget] : buttons_)
    connect(widget, &QAbstractButton::clicked, this, [this, which = button] { ClickButton(which); });
}

}  // namespace quarvel::ui
