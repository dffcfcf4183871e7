#include <iterator>
#include <stdexcept>

#include "harness/ChartData.h"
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
static_assert(std::size(EDIT_BOXES_IN_OWNER_ORDER) == EDIT_BOX_COUNT);

constexpr const char* CAPTION_FORMAT = "%s   (%s with %s) (%s : %s)";
constexpr const char* VALIDATION_FILE_FORMAT = "%s_%s_Validation_%s.txt";
constexpr const char* BENCHMARK_FILE_FORMAT = "%s_%s_Benchmark_%s.txt";
constexpr const char* RESULTS_FILE_FORMAT = "%s_%s_Results_%s.txt";

std::string HeaderLine1(IHarnessEnvironment& environment, const char* format) {
  const std::string date = environment.ShortDateText();
  const std::string time = environment.LongTimeText();
  const std::string program = environment.ProgramFileName();
  const std::string version = environment.GetFormattedVersion();
  const std::string settings = environment.SystemInfoCompilerSettings();
  return FillPlaceholders(format, {date, time, program, version, settings});
}

}  // namespace

void TMainForm::FormCreate() {
  ClearAllEditBoxes();
  window_.ReportClear();
  window_.ReportSetTabStops(std::vector<int>(std::begin(REPORT_TAB_STOPS), std::end(REPORT_TAB_STOPS)));
  FillTestStringArrays();
  FunctionSelectionRadioGroupClick();
  FillTestSetArray();

  if (!environment_.QueryPerformanceFrequency(Frequency))
    throw std::runtime_error("QueryPerformanceFrequency failed");
  NoOfTicksArray.assign(NOOFRERUNS, 0);
  window_.SetCaption(ExtendedCaption(window_.Caption()));

  const std::string cpuString = environment_.CpuString();
  auto fileName = [&](const char* format) {
    return FillPlaceholders(format, {CHALLENGE_NAME, environment_.GetFormattedVersion(), cpuString});
  };
  FValidationFileName = fileName(VALIDATION_FILE_FORMAT);
  FBenchmarkFileName = fileName(BENCHMARK_FILE_FORMAT);
  FResultsFileName = fileName(RESULTS_FILE_FORMAT);
  FResultList.clear();

  if (!environment_.CommandLineArguments().empty()) window_.PostMessage(WM_POSTPROCESSING);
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

std::string TMainForm::ValidationHeaderLine1() { return HeaderLine1(environment_, VALIDATION_HEADER_FORMAT); }

std::string TMainForm::BenchmarkHeaderLine1() { return HeaderLine1(environment_, BENCHMARK_HEADER_FORMAT); }

// The date and time in the header lines' form, the processor as the report
// files' names give it.
std::string TMainForm::ReportChartSource() {
  const std::string date = environment_.ShortDateText();
  const std::string time = environment_.LongTimeText();
  return ChartSource("the window's report", date + " " + time, environment_.CpuString());
}

std::string TMainForm::HeaderLine2() {
  const std::string windows = environment_.SystemInfoWindows();
  const std::string cpu = environment_.SystemInfoCPU();
  const std::string details = environment_.SystemInfoCPUDetails();
  return FillPlaceholders(HEADER_LINE2_FORMAT, {windows, cpu, details});
}

}  // namespace quarvel
