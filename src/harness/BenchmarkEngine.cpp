#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <string>

#include "harness/BenchmarkData.h"
#include "harness/BenchmarkWorkloads.h"
#include "harness/HarnessGlobals.h"
#include "harness/MainForm.h"
#include "sysinfo/TextFormat.h"
#include "platform/FaultGuard.h"

namespace quarvel {
namespace {

// Scores are integers written fixed-point with 9 digits and no decimals.
constexpr int SCORE_PRECISION = 9;
constexpr int SCORE_DECIMALS = 0;

using workloads::RunPasses;
using workloads::TSubBenchmark1Workload;
using workloads::TSubBenchmark2Workload;

int64_t ReadCounter(IHarnessEnvironment& environment) {
  int64_t count = 0;
  if (!environment.QueryPerformanceCounter(count)) throw std::runtime_error("QueryPerformanceCounter failed");
  return count;
}

// Runs the workload NOOFRERUNS times, each run between two counter reads,
// shows the result slots in the result box and returns the score of the
// fastest run.
template <class Workload>
double SubBenchmark(TMainForm& form, Workload workload, uint32_t passes, std::size_t first, std::size_t end,
                    double scale) {
  volatile uint32_t slots[Workload::SLOTS] = {};
  for (uint32_t run = 0; run < TMainForm::NOOFRERUNS; ++run) {
    const int64_t StartCount = ReadCounter(form.Environment());
    platform::CallGuarded([&] { RunPasses(workload, passes, first, end, slots); });
    const int64_t EndCount = ReadCounter(form.Environment());
    // Signed 64-bit difference, wrapping like the counter hardware would.
    const int64_t NoOfTicks = static_cast<int64_t>(static_cast<uint64_t>(EndCount) - static_cast<uint64_t>(StartCount));
    if (NoOfTicks < 0) throw std::runtime_error("Tick counter wrapped around");
    form.NoOfTicksArray.at(run) = NoOfTicks;
  }
  for (const volatile uint32_t& slot : slots) form.Window().SetEditText(TEditBox::ResultEdit, std::to_string(slot));

  int64_t MinNoOfTicks = form.NoOfTicksArray.at(0);
  for (uint32_t run = 1; run < TMainForm::NOOFRERUNS; ++run)
    if (form.NoOfTicksArray.at(run) < MinNoOfTicks) MinNoOfTicks = form.NoOfTicksArray.at(run);
  // The one division of the ticks, in extended precision.
  const double RunTimeSec = static_cast<double>(static_cast<long double>(MinNoOfTicks) / form.Frequency);
  // Round to nearest, an exact half to the even neighbour (the mode start-up selects).
  return static_cast<double>(std::nearbyint(static_cast<long double>(RunTimeSec) * scale));
}

std::string ScoreText(double score, char decimalSeparator) {
  return FormatFixed(score, SCORE_PRECISION, SCORE_DECIMALS, decimalSeparator);
}

}  // namespace

double TMainForm::SubBenchmark1() {
  return SubBenchmark(*this, TSubBenchmark1Workload{}, passes_.Sub1, 0, SubStrArray.size() / 2, SUBBENCH1SCALE);
}

double TMainForm::SubBenchmark2() {
  return SubBenchmark(*this, TSubBenchmark2Workload{}, passes_.Sub2, SubStrArray.size() / 2, StringArray.size(),
                      SUBBENCH2SCALE);
}

void TMainForm::BenchmarkPosEX() {
  try {
    const std::string name = CurrentFunctionName();
    const std::string address = CurrentFunctionAddressText();
    window_.SetEditText(TEditBox::AddressEdit, address);
    window_.RepaintNow();
    const double SubBench1 = SubBenchmark1();
    const double SubBench2 = SubBenchmark2();
    const double Bench = SubBench1 + SubBench2;
    const char separator = environment_.DecimalSeparator();
    window_.ReportAppend(name + '\t' + address.back() + '\t' + ScoreText(SubBench1, separator) + '\t' +
                         ScoreText(SubBench2, separator) + '\t' + ScoreText(Bench, separator));
    window_.RepaintNow();
  } catch (const std::exception&) {
    const std::string failed = FAILED_SCORE;
    window_.ReportAppend(CurrentFunctionName() + '\t' + CurrentFunctionAddressText().back() + '\t' + failed + '\t' +
                         failed + '\t' + failed);
  }
}

}  // namespace quarvel
