// Where every control of the main window lies, in pixels of the client area
// (left, top, width, height), with its name and design-time text. The window
// builds its controls from these rows; nothing else places a control.
#pragma once

#include <iterator>

#include "harness/MainWindowInterface.h"

namespace quarvel::ui {

struct TPlace {
  int left;
  int top;
  int width;
  int height;
};

inline constexpr int CLIENT_WIDTH = 1000;
inline constexpr int CLIENT_HEIGHT = 620;

inline constexpr char DESIGN_CAPTION[] = "Quarvel for Tarnwick Version 1.6.4";

// Top band with the two tool buttons; status line and progress bar at the
// bottom edge.
inline constexpr TPlace PANEL_PLACE{0, 0, CLIENT_WIDTH, 49};
inline constexpr TPlace STATUS_BAR_PLACE{0, CLIENT_HEIGHT - 17 - 19, CLIENT_WIDTH, 19};
inline constexpr TPlace PROGRESS_BAR_PLACE{0, CLIENT_HEIGHT - 17, CLIENT_WIDTH, 17};

struct TToolButtonRow {
  TButton button;
  const char* name;
  const char* hint;
  TPlace place;  // inside the panel
};

inline constexpr TToolButtonRow TOOL_BUTTONS[] = {
    {TButton::SaveAsSpeedButton, "SaveAsSpeedButton", "Save Results", {24, 16, 23, 22}},
    {TButton::PrintSpeedButton, "PrintSpeedButton", "Print Results", {56, 16, 23, 22}},
};

// The third tool button opens the chart window; it is the window's own and
// runs no handler of the form.
struct TChartToolButtonRow {
  const char* name;
  const char* hint;
  TPlace place;  // inside the panel
};
inline constexpr TChartToolButtonRow CHART_TOOL_BUTTON{"ChartSpeedButton", "Show Chart", {88, 16, 23, 22}};

struct TButtonRow {
  TButton button;
  const char* name;
  const char* caption;
  TPlace place;
};

inline constexpr TButtonRow PUSH_BUTTONS[] = {
    {TButton::ValidateButton, "ValidateButton", "Validate", {16, 88, 97, 33}},
    {TButton::BenchmarkButton, "BenchmarkButton", "Benchmark", {16, 136, 97, 33}},
    {TButton::ClearButton, "ClearButton", "Clear", {456, 520, 75, 25}},
    {TButton::ValidateAllButton, "ValidateAllButton", "Validate All", {616, 512, 105, 49}},
    {TButton::RunAllBenchmarksButton, "RunAllBenchmarksButton", "Benchmark All", {736, 512, 121, 49}},
    {TButton::BenchTestButton, "BenchTestButton", "Bench Test", {895, 448, 75, 25}},
    {TButton::CloseBitBtn, "CloseBitBtn", "&Close", {912, 544, 75, 25}},
};

struct TLabelRow {
  const char* name;
  const char* text;
  int left;
  int top;
  bool columnHeading;  // set in the report's face, above its columns
};

inline constexpr TLabelRow LABELS[] = {
    {"Label2", "Function Address", 8, 256, false},
    // Column headings above the report area.
    {"Label7", "Function Name", 456, 56, true},
    {"Label6", "Align", 560, 56, true},
    {"Label3", "SubBench1", 600, 56, true},
    {"Label4", "SubBench2", 664, 56, true},
    {"Label5", "Bench", 752, 56, true},
    // Right column, each above its text box.
    {"Label8", "Benchmark 1", 872, 56, false},
    {"Label13", "Benchmark 2", 872, 96, false},
    {"Label17", "Function Name", 872, 136, false},
    {"Label18", "Max Spread [%]", 872, 176, false},
    {"Label1", "Benchmark 1", 872, 232, false},
    {"Label9", "Benchmark 2", 872, 272, false},
    {"Label14", "Alignment Max Spread", 872, 312, false},
    {"Label15", "Function Name 1", 872, 352, false},
    {"Label16", "Function Name 2", 872, 392, false},
};

struct TEditRow {
  TEditBox box;
  const char* name;  // also the design-time text
  TPlace place;
  bool readOnly;
  bool visible;
  bool tabStop;
};

// In the order the window owns its text boxes.
inline constexpr TEditRow EDIT_BOXES[] = {
    {TEditBox::AddressEdit, "AddressEdit", {8, 275, 121, 21}, false, true, false},
    {TEditBox::ResultEdit, "ResultEdit", {8, 304, 121, 21}, false, false, true},
    {TEditBox::SpreadBench1Edit, "SpreadBench1Edit", {872, 72, 121, 21}, false, true, true},
    {TEditBox::SpreadBench2Edit, "SpreadBench2Edit", {872, 112, 121, 21}, false, true, true},
    {TEditBox::FunctionNameEdit, "FunctionNameEdit", {872, 152, 121, 21}, false, true, true},
    {TEditBox::MaxSpreadBenchPercentageEdit, "MaxSpreadBenchPercentageEdit", {872, 192, 121, 21}, true, true, true},
    {TEditBox::AlignSpreadBench1Edit, "AlignSpreadBench1Edit", {872, 248, 121, 21}, true, true, true},
    {TEditBox::AlignSpreadBench2Edit, "AlignSpreadBench2Edit", {872, 288, 121, 21}, true, true, true},
    {TEditBox::AlignMaxSpreadBenchPercentageEdit, "AlignMaxSpreadBenchPercentageEdit", {872, 328, 121, 21}, false, true,
     true},
    {TEditBox::AlignFunctionName1Edit, "AlignFunctionName1Edit", {872, 368, 121, 21}, false, true, true},
    {TEditBox::AlignFunctionName2Edit, "AlignFunctionName2Edit", {872, 408, 121, 21}, false, true, true},
};
static_assert(std::size(EDIT_BOXES) == EDIT_BOX_COUNT);

inline constexpr char CHECK_BOX_NAME[] = "ShowErrorDialogCheckBox";
inline constexpr TPlace CHECK_BOX_PLACE{8, 200, 97, 17};

inline constexpr char RADIO_GROUP_NAME[] = "FunctionSelectionRadioGroup";
inline constexpr char RADIO_GROUP_CAPTION[] = "r";
inline constexpr int RADIO_GROUP_COLUMNS = 2;
inline constexpr TPlace RADIO_GROUP_PLACE{136, 64, 305, 505};

inline constexpr char REPORT_NAME[] = "ReportRichEdit";
inline constexpr char REPORT_DESIGN_TEXT[] = "BenchmarkResultsRichEdit";
inline constexpr TPlace REPORT_PLACE{448, 72, 409, 433};

}  // namespace quarvel::ui
