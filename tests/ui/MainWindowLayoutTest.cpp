// Every control at its place and size, named as the harness names it, and
// readable: texts fit their controls, the radio items fit their rows.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolButton>

#include "WindowFixture.h"
#include "ui/TextFit.h"
#include "ui/WindowFonts.h"
#include "candidates/CandidateTable.h"

namespace quarvel::testing {
namespace {

// One expected position, looked up by object name. The rectangle is written as x, y, width,
// height.
struct PlaceRow {
  const char* name;
  QRect place;  // in the window's client area
};

// Coordinates count from the window's corner even for controls inside a panel or group, since
// InWindow converts them. The rows at the bottom join without a gap: the status bar covers 584 +
// 19 = 603, where the progress bar starts, and 603 + 17 = 620 is the window's height.
const PlaceRow CONTROL_PLACES[] = {
    {"Panel1", {0, 0, 1000, 49}},
    {"SaveAsSpeedButton", {24, 16, 23, 22}},
    {"PrintSpeedButton", {56, 16, 23, 22}},
    {"ChartSpeedButton", {88, 16, 23, 22}},
    {"StatusBar1", {0, 584, 1000, 19}},
    {"ProgressBar1", {0, 603, 1000, 17}},
    {"ValidateButton", {16, 88, 97, 33}},
    {"BenchmarkButton", {16, 136, 97, 33}},
    {"ShowErrorDialogCheckBox", {8, 200, 97, 17}},
    {"AddressEdit", {8, 275, 121, 21}},
    {"ResultEdit", {8, 304, 121, 21}},
    {"FunctionSelectionRadioGroup", {136, 64, 305, 505}},
    {"ReportRichEdit", {448, 72, 409, 433}},
    {"ClearButton", {456, 520, 75, 25}},
    {"ValidateAllButton", {616, 512, 105, 49}},
    {"RunAllBenchmarksButton", {736, 512, 121, 49}},
    {"SpreadBench1Edit", {872, 72, 121, 21}},
    {"SpreadBench2Edit", {872, 112, 121, 21}},
    {"FunctionNameEdit", {872, 152, 121, 21}},
    {"MaxSpreadBenchPercentageEdit", {872, 192, 121, 21}},
    {"AlignSpreadBench1Edit", {872, 248, 121, 21}},
    {"AlignSpreadBench2Edit", {872, 288, 121, 21}},
    {"AlignMaxSpreadBenchPercentageEdit", {872, 328, 121, 21}},
    {"AlignFunctionName1Edit", {872, 368, 121, 21}},
    {"AlignFunctionName2Edit", {872, 408, 121, 21}},
    {"BenchTestButton", {895, 448, 75, 25}},
    {"CloseBitBtn", {912, 544, 75, 25}},
};

// Holds a corner without a size: the width a label needs depends on the font, so the test measures
// it instead.
struct LabelRow {
  const char* name;
  const char* text;
  QPoint topLeft;
};

const LabelRow LABELS[] = {
    {"Label2", "Function Address", {8, 256}},      {"Label7", "Function Name", {456, 56}},
    {"Label6", "Align", {560, 56}},                {"Label3", "SubBench1", {600, 56}},
    {"Label4", "SubBench2", {664, 56}},            {"Label5", "Bench", {752, 56}},
    {"Label8", "Benchmark 1", {872, 56}},          {"Label13", "Benchmark 2", {872, 96}},
    {"Label17", "Function Name", {872, 136}},      {"Label18", "Max Spread [%]", {872, 176}},
    {"Label1", "Benchmark 1", {872, 232}},         {"Label9", "Benchmark 2", {872, 272}},
    {"Label14", "Alignment Max Spread", {872, 312}}, {"Label15", "Function Name 1", {872, 352}},
    {"Label16", "Function Name 2", {872, 392}},
};

// Expected read-only state of one line edit.
struct EditRow {
  const char* name;
  bool readOnly;
};

// ResultEdit is left out on purpose of the loop that uses this table: that loop demands visible
// boxes, and ResultEdit stays hidden, as a test of its own checks.
const EditRow EDITS[] = {
    {"SpreadBench1Edit", false},          {"SpreadBench2Edit", false},
    {"FunctionNameEdit", false},          {"MaxSpreadBenchPercentageEdit", true},
    {"AlignSpreadBench1Edit", true},      {"AlignSpreadBench2Edit", true},
    {"AlignMaxSpreadBenchPercentageEdit", false}, {"AlignFunctionName1Edit", false},
    {"AlignFunctionName2Edit", false},    {"AddressEdit", false},
};

// QWidget::geometry() is relative to the direct parent, so nested controls need mapTo, which adds
// up the offsets to the window. The window must be an ancestor of the widget.
QRect InWindow(const QWidget& widget, const QWidget& window) {
  return QRect(widget.mapTo(&window, QPoint(0, 0)), widget.size());
}

// Compares roles within the widget's own palette, not fixed colour values, so the answer does not
// depend on the colours the platform gives to tool tips. An edit whose Base was changed to a
// spread grade no longer matches unless the colours happen to agree.
bool HasInformationColours(const QWidget& widget) {
  const QPalette& palette = widget.palette();
  return palette.color(QPalette::Base) == palette.color(QPalette::ToolTipBase) &&
         palette.color(QPalette::Text) == palette.color(QPalette::ToolTipText);
}

// Runs start-up before each test of this suite, so the tests see the window after its boxes have
// been emptied. The base set-up comes first and Start() builds on it; a test that needs the state
// before start-up does not belong here.
class MainWindowLayoutTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    Start();
  }
};

TEST_F(MainWindowLayoutTest, ClientAreaIsFixedAndCentredOnTheScreen) {
  EXPECT_EQ(window->size(), QSize(1000, 620));
  // Equal minimum and maximum sizes are what keeps the user from resizing the window.
  EXPECT_EQ(window->minimumSize(), window->maximumSize());
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // QRect::center() rounds to whole pixels: a width of 1000 starting at 0 has its centre at 499.
  // The tolerance of 2, horizontal and vertical distance added, absorbs such rounding.
  EXPECT_LE((window->geometry().center() - screen.center()).manhattanLength(), 2);
}

TEST_F(MainWindowLayoutTest, EveryControlLiesAtItsPlace) {
  for (const PlaceRow& row : CONTROL_PLACES) {
    // Looked up as plain QWidget, because the table mixes buttons, edits, bars and groups.
    const QWidget& control = Find<QWidget>(row.name);
    EXPECT_EQ(InWindow(control, *window), row.place) << row.name;
  }
}

TEST_F(MainWindowLayoutTest, LabelsShowTheirTextsWhole) {
  for (const LabelRow& row : LABELS) {
    const QLabel& label = Find<QLabel>(row.name);
    EXPECT_EQ(label.text().toStdString(), row.text) << row.name;
    EXPECT_EQ(InWindow(label, *window).topLeft(), row.topLeft) << row.name;
    // Measures with the label's own font, so a font substituted on another system is judged by its
    // real width.
    EXPECT_GE(label.width(), label.fontMetrics().horizontalAdvance(label.text())) << row.name;
    // QRect::right() is the last pixel inside the rectangle, hence 999 for a window 1000 wide.
    EXPECT_LE(InWindow(label, *window).right(), window->width() - 1) << row.name;
  }
}

// The headings stand side by side above the report's columns; none may run
// into the next.
TEST_F(MainWindowLayoutTest, ColumnHeadingsDoNotRunIntoEachOther) {
  // Must be listed from left to right, here x = 456, 560, 600, 664 and 752, because the loop
  // compares each heading with the next one in this array.
  const char* headings[] = {"Label7", "Label6", "Label3", "Label4", "Label5"};
  for (std::size_t i = 0; i + 1 < std::size(headings); ++i) {
    const QLabel& left = Find<QLabel>(headings[i]);
    const QLabel& right = Find<QLabel>(headings[i + 1]);
    // Uses the width of the text, not of the label, since an empty margin may overlap without harm
    // to reading. Both x() values are relative to the parent, so the headings need the same parent
    // for this to mean anything.
    EXPECT_LT(left.x() + left.fontMetrics().horizontalAdvance(left.text()), right.x()) << headings[i];
  }
}

TEST_F(MainWindowLayoutTest, TextBoxesAreEmptyInInformationColoursWithTheirReadOnlyState) {
  for (const EditRow& row : EDITS) {
    const QLineEdit& edit = Edit(row.name);
    EXPECT_TRUE(edit.text().isEmpty()) << row.name;
    EXPECT_EQ(edit.isReadOnly(), row.readOnly) << row.name;
    EXPECT_TRUE(edit.isVisible()) << row.name;
    EXPECT_TRUE(HasInformationColours(edit)) << row.name;
  }
  // Tests the Tab bit alone: the box is skipped by the Tab key, while focus by mouse click is left
  // open.
  EXPECT_FALSE(Edit("AddressEdit").focusPolicy() & Qt::TabFocus);
}

TEST_F(MainWindowLayoutTest, SpreadGradesAreGreenYellowRed) {
  // Pairs of a grade and the background colour it must produce.
  const struct {
    TEditColour grade;
    QColor colour;
  } grades[] = {{TEditColour::Green, QColor(0, 128, 0)},
                {TEditColour::Yellow, QColor(255, 255, 0)},
                {TEditColour::Red, QColor(255, 0, 0)}};
  for (const auto& row : grades) {
    // The same box takes the grades in turn, so each one also has to replace the colour of the one
    // before.
    window->SetEditColour(TEditBox::MaxSpreadBenchPercentageEdit, row.grade);
    EXPECT_EQ(Edit("MaxSpreadBenchPercentageEdit").palette().color(QPalette::Base), row.colour);
  }
}

TEST_F(MainWindowLayoutTest, ResultEditStaysHiddenWhenWritten) {
  window->SetEditText(TEditBox::ResultEdit, "1234");
  // Gives a show request that might have been queued the chance to take effect before visibility
  // is checked.
  QApplication::processEvents();
  EXPECT_FALSE(Edit("ResultEdit").isVisible());
  EXPECT_EQ(EditText("ResultEdit"), "1234");
}

TEST_F(MainWindowLayoutTest, ReportIsReadOnlyPlainTextWithBothScrollBarsInInformationColours) {
  const auto& report = Find<QPlainTextEdit>("ReportRichEdit");
  EXPECT_TRUE(report.isReadOnly());
  // Without wrapping, one line of the report stays one row on the screen and its columns stay
  // aligned.
  EXPECT_EQ(report.lineWrapMode(), QPlainTextEdit::NoWrap);
  EXPECT_EQ(report.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(report.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_TRUE(HasInformationColours(report));
  EXPECT_FALSE(report.focusPolicy() & Qt::TabFocus);
}

TEST_F(MainWindowLayoutTest, ReportTabStopsLieAtTheirPointsFromTheLeftEdge) {
  const auto& report = Find<QPlainTextEdit>("ReportRichEdit");
  const QList<QTextOption::Tab> tabs = report.document()->defaultTextOption().tabs();
  // Tab stops in points of 1/72 inch. Four stops give room for five columns, which is what a
  // benchmark line with its four tabs needs.
  const int points[] = {90, 125, 170, 225};
  // Has to stop the test on a mismatch, because the loop below indexes the tabs by the number of
  // points.
  ASSERT_EQ(tabs.size(), static_cast<qsizetype>(std::size(points)));
  for (std::size_t i = 0; i < std::size(points); ++i)
    EXPECT_DOUBLE_EQ(tabs[static_cast<qsizetype>(i)].position, points[i] * report.logicalDpiX() / 72.0);
}

// The longest name of the table still ends before the second column starts.
TEST_F(MainWindowLayoutTest, ReportNamesFitTheirColumn) {
  const auto& report = Find<QPlainTextEdit>("ReportRichEdit");
  // Already in pixels, the same unit as the font metrics it is compared with.
  const double firstStop = report.document()->defaultTextOption().tabs().at(0).position;
  for (const TCandidateEntry& entry : CandidateEntries())
    EXPECT_LT(report.fontMetrics().horizontalAdvance(QString::fromStdString(entry.name)), firstStop) << entry.name;
}

TEST_F(MainWindowLayoutTest, RadioGroupHoldsTheTableInTwoColumnsOfReadableRows) {
  const auto& group = Find<QGroupBox>("FunctionSelectionRadioGroup");
  EXPECT_EQ(group.title().toStdString(), "r");
  // Relies on the buttons being found in the order of the table; the text comparison in the loop
  // fails if they are not.
  const auto items = group.findChildren<QRadioButton*>();
  const auto entries = CandidateEntries();
  // Guards the indexing below, where entries and items are read with the same index.
  ASSERT_EQ(items.size(), static_cast<qsizetype>(entries.size()));
  // Rounds up, so an odd number leaves the longer column on the left: 5 entries give 3 rows, with
  // items 0 to 2 on the left and 3 and 4 on the right.
  const int rows = (static_cast<int>(entries.size()) + 1) / 2;
  for (int i = 0; i < items.size(); ++i) {
    const QRadioButton& item = *items[i];
    SCOPED_TRACE(entries[static_cast<std::size_t>(i)].name);
    EXPECT_EQ(item.text().toStdString(), entries[static_cast<std::size_t>(i)].name);
    // Both rectangles are in the group's coordinates, provided the item is a direct child of the
    // group.
    EXPECT_TRUE(group.contentsRect().contains(item.geometry()));
    // Column by column, top to bottom, rows not overlapping.
    const QRadioButton& columnTop = *items[i < rows ? 0 : rows];
    EXPECT_EQ(item.x(), columnTop.x());
    // The top item of a column has no neighbour above it; with 3 rows these are items 0 and 3.
    // Item 3 would otherwise be compared with the bottom of the left column.
    if (i % rows != 0) {
      // QRect::bottom() is the last pixel row of the item, so one more is the first free row;
      // items may touch but not overlap.
      EXPECT_GE(item.y(), items[i - 1]->geometry().bottom() + 1);
    }
    // Text and its descent fit the row; the indicator and the text fit the width.
    const QFontMetrics metrics = item.fontMetrics();
    EXPECT_GE(item.height(), metrics.height());
    // The space left for the text depends on the style, which takes its share for the indicator
    // and spacing. The option describes the button to the style, and the style then returns the
    // rectangle that remains for the label.
    QStyleOptionButton option;
    option.initFrom(&item);
    option.text = item.text();
    const QRect label = item.style()->subElementRect(QStyle::SE_RadioButtonContents, &option, &item);
    EXPECT_GE(label.width(), metrics.horizontalAdvance(item.text()));
  }
  // Item number rows is the first of the second column, so this checks that the columns stand side
  // by side.
  EXPECT_LT(items[0]->x(), items[rows]->x());
}

TEST_F(MainWindowLayoutTest, ToolButtonsAreFlatWithPicturesAndHints) {
  const struct {
    const char* name;
    const char* hint;
  } buttons[] = {{"SaveAsSpeedButton", "Save Results"},
                 {"PrintSpeedButton", "Print Results"},
                 {"ChartSpeedButton", "Show Chart"}};
  for (const auto& row : buttons) {
    const auto& button = Find<QToolButton>(row.name);
    EXPECT_TRUE(button.autoRaise()) << row.name;
    EXPECT_FALSE(button.icon().isNull()) << row.name;
    EXPECT_EQ(button.toolTip().toStdString(), row.hint) << row.name;
    // The tool buttons are children of the panel, although the table of places gives their
    // position in the window.
    EXPECT_EQ(button.parentWidget(), &Find<QWidget>("Panel1")) << row.name;
  }
}

TEST_F(MainWindowLayoutTest, ButtonsCarryTheirCaptions) {
  const struct {
    const char* name;
    const char* caption;
  } buttons[] = {{"ValidateButton", "Validate"},       {"BenchmarkButton", "Benchmark"},
                 {"ClearButton", "Clear"},             {"ValidateAllButton", "Validate All"},
                 {"RunAllBenchmarksButton", "Benchmark All"}, {"BenchTestButton", "Bench Test"},
                 {"CloseBitBtn", "&Close"}};
  for (const auto& row : buttons) {
    const auto& button = Find<QPushButton>(row.name);
    EXPECT_EQ(button.text().toStdString(), row.caption) << row.name;
    // The ampersand marks the shortcut letter and is not drawn, so "&Close" is measured as
    // "Close".
    QString shown = button.text();
    shown.remove('&');
    EXPECT_GE(button.width(), button.fontMetrics().horizontalAdvance(shown)) << row.name;
  }
  EXPECT_FALSE(Find<QPushButton>("CloseBitBtn").icon().isNull());
}

TEST_F(MainWindowLayoutTest, CheckBoxIsUntickedAndShowsItsWholeCaptionAsHint) {
  const auto& box = Find<QCheckBox>("ShowErrorDialogCheckBox");
  EXPECT_FALSE(box.isChecked());
  EXPECT_EQ(box.text().toStdString(), "ShowErrorDialogCheckBox");
  EXPECT_EQ(box.toolTip(), box.text());
}

// The longest names are shown whole, in a condensed face where the form's
// font is too wide; the boxes stay put. The check box's caption fits its
// box at no legible size: it keeps the form's size (a 7-pixel face is
// barely legible) and its hint shows it whole.
TEST_F(MainWindowLayoutTest, NamesFitTheirBoxesAndTheCheckBoxCaptionStaysLegible) {
  const auto& box = Find<QCheckBox>("ShowErrorDialogCheckBox");
  EXPECT_EQ(box.font().pixelSize(), ui::FormFont().pixelSize());
  EXPECT_EQ(box.toolTip(), box.text());
  // A width of zero or less would mean that no room for text was worked out at all.
  EXPECT_GT(ui::TextWidthOf(box), 0);
  const char* const nameBoxes[] = {"FunctionNameEdit", "AlignFunctionName1Edit", "AlignFunctionName2Edit",
                                   "AddressEdit"};
  for (const char* name : nameBoxes) {
    QLineEdit& edit = Edit(name);
    // Taken before the texts change, to show afterwards that fitting altered the font and not the
    // box.
    const QRect place = InWindow(edit, *window);
    for (const TCandidateEntry& entry : CandidateEntries()) {
      // Writes to the widget directly, so FitText has to be called by hand before the width is
      // measured.
      edit.setText(QString::fromStdString(entry.name));
      ui::FitText(edit);
      // Stops at the first name that does not fit, instead of repeating the failure for further
      // names and boxes.
      ASSERT_LE(edit.fontMetrics().horizontalAdvance(edit.text()), ui::TextWidthOf(edit)) << name << " " << entry.name;
    }
    EXPECT_EQ(InWindow(edit, *window), place) << name;
  }
  // The loop may have left a condensed font in this box. Writing a short text through the window
  // has to bring the form's font back.
  window->SetEditText(TEditBox::FunctionNameEdit, "PosEx_RTLFixed");
  EXPECT_EQ(Edit("FunctionNameEdit").font(), ui::FormFont()) << "a text that fits keeps the form's font";
}

TEST_F(MainWindowLayoutTest, StatusLineAndProgressBarStartEmpty) {
  EXPECT_EQ(StatusText(), "");
  const auto& progress = Find<QProgressBar>("ProgressBar1");
  EXPECT_FALSE(progress.isTextVisible());
  // A progress bar that has merely been reset reports a value below its minimum, so this asks for
  // one that was set to the minimum.
  EXPECT_EQ(progress.value(), progress.minimum());
}

}  // namespace
}  // namespace quarvel::testing
