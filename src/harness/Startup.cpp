/*
 * Brings the main form to its starting state and builds the caption and header texts. FormCreate
 * clears the display, fills the test data, takes over the selected candidate, reads the counter
 * frequency and derives the report file names; only then does it post the message for a run with
 * command-line arguments. System facts come through environment_, and the window is changed
 * through window_.
 */
#include <iterator>
#include <stdexcept>

#include "harness/ChartData.h"
#include "harness/CumulativeBlock.h"
#include "harness/MainForm.h"
#include "harness/ReportHeaders.h"
#include "sysinfo/TextFormat.h"

namespace quarvel {
namespace {

constexpr TEditBox EDIT_BOXES_IN_OWNER_ORDER[] = {
    TEditBox::AddressEdit,
    TEditBox::ResultEdit,
    TEditBox::SpreadBench1Edit,
    TEditBox::SpreadBench2Edit,
    TEditBox::FunctionNameEdit,
    TEditBox::MaxSpreadBenchPercentageEdit,
    TEditBox::AlignSpreadBench1Edit,
    TEditBox::AlignSpreadBench2Edit,
    TEditBox::AlignMaxSpreadBenchPercentageEdit,
    TEditBox::AlignFunctionName1Edit,
    TEditBox::AlignFunctionName2Edit,
};
// Ties the list to EDIT_BOX_COUNT: a changed count without a matching entry stops the build, since
// ClearAllEditBoxes clears just the boxes listed.
static_assert(std::size(EDIT_BOXES_IN_OWNER_ORDER) == EDIT_BOX_COUNT);

constexpr const char* CAPTION_FORMAT = "%s   (%s with %s) (%s : %s)";

}  // namespace

void TMainForm::FormCreate() {
  ClearAllEditBoxes();
  window_.ReportClear();
  window_.ReportSetTabStops(std::vector<int>(std::begin(REPORT_TAB_STOPS), std::end(REPORT_TAB_STOPS)));
  FillTestStringArrays();
  FunctionSelectionRadioGroupClick();
  FillTestSetArray();

  // A failed query throws here, before the caption and the file names are set and before any
  // message is posted.
  if (!environment_.QueryPerformanceFrequency(Frequency))
    throw std::runtime_error("QueryPerformanceFrequency failed");
  NoOfTicksArray.assign(NOOFRERUNS, 0);
  // Reads the present caption and writes the longer one back, so a second call on the same window
  // would extend an already extended caption.
  window_.SetCaption(ExtendedCaption(window_.Caption()));

  TReportFileNames names = ReportFileNames(environment_);
  FValidationFileName = std::move(names.validation);
  FBenchmarkFileName = std::move(names.benchmark);
  FResultsFileName = std::move(names.results);
  FResultList.clear();

  if (!environment_.CommandLineArguments().empty()) window_.PostMessage(WM_POSTPROCESSING);
  // MCW_EM is the mask of the floating-point exception bits; with them set, an operation such as
  // 0/0 yields a NaN instead of trapping.
  environment_.LoadFloatingPointControlWord(MCW_EM);
}

void TMainForm::FormDestroy() {
  FResultList.clear();
  FResultList.shrink_to_fit();
}

void TMainForm::ClearAllEditBoxes() {
  for (TEditBox box : EDIT_BOXES_IN_OWNER_ORDER) window_.SetEditText(box, "");
}

std::string TMainForm::ExtendedCaption(const std::string& designCaption) {
  const std::string compiler = environment_.SystemInfoCompiler();
  const std::string settings = environment_.SystemInfoCompilerSettings();
  const std::string target = environment_.TargetName();
  const std::string details = environment_.SystemInfoCPUDetails();
  return FillPlaceholders(CAPTION_FORMAT, {designCaption, compiler, settings, target, details});
}

std::string TMainForm::ValidationHeaderLine1() {
  return CumulativeHeaderLine1(environment_, TReportFile::Validation);
}

std::string TMainForm::BenchmarkHeaderLine1() { return CumulativeHeaderLine1(environment_, TReportFile::Benchmark); }

// The date and time in the header lines' form, the processor as the report
// files' names give it.
std::string TMainForm::ReportChartSource() {
  const std::string date = environment_.ShortDateText();
  const std::string time = environment_.LongTimeText();
  return ChartSource("the window's report", date + " " + time, environment_.CpuString());
}

std::string TMainForm::HeaderLine2() { return CumulativeHeaderLine2(environment_); }

}  // namespace quarvel
