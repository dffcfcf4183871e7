/*
 * Runs the window's benchmark of the current candidate. BenchmarkPosEX shows the address, times
 * the two sub-benchmarks one after the other and appends one report line; in between,
 * ShowSubBenchmark copies each measurement into the form. A std::exception on the way yields a
 * failure line instead of scores.
 */
#include <stdexcept>
#include <string>

#include "harness/BenchmarkMeasurement.h"
#include "harness/MainForm.h"
#include "harness/ReportLine.h"

namespace quarvel {

// The sub-benchmark's runs go into NoOfTicksArray and its result slots into
// the result box, one after another.
double TMainForm::ShowSubBenchmark(const TSubBenchmarkMeasurement& measurement) {
  // The checked at() turns more runs than the array holds into an exception, which BenchmarkPosEX
  // reports as a failed benchmark.
  for (std::size_t run = 0; run < measurement.ticks.size(); ++run) NoOfTicksArray.at(run) = measurement.ticks[run];
  for (const uint32_t slot : measurement.results) window_.SetEditText(TEditBox::ResultEdit, std::to_string(slot));
  return measurement.score;
}

double TMainForm::SubBenchmark1() {
  return ShowSubBenchmark(MeasureSubBenchmark(TSubBenchmark::First, passes_.Sub1, {environment_, Frequency}));
}

double TMainForm::SubBenchmark2() {
  return ShowSubBenchmark(MeasureSubBenchmark(TSubBenchmark::Second, passes_.Sub2, {environment_, Frequency}));
}

void TMainForm::BenchmarkPosEX() {
  try {
    const std::string name = CurrentFunctionName();
    const std::string address = CurrentFunctionAddressText();
    window_.SetEditText(TEditBox::AddressEdit, address);
    window_.RepaintNow();
    // Separate statements fix the order of the two; as operands of one sum they could run in
    // either order.
    const double SubBench1 = SubBenchmark1();
    const double SubBench2 = SubBenchmark2();
    const double Bench = SubBench1 + SubBench2;
    window_.ReportAppend(BenchmarkReportLine(name, address.back(), TBenchmarkRun{SubBench1, SubBench2, Bench},
                                             environment_.DecimalSeparator()));
    window_.RepaintNow();
  } catch (const std::exception&) {
    // Name and address are fetched again because the locals of the try block are gone here.
    window_.ReportAppend(FailedBenchmarkReportLine(CurrentFunctionName(), CurrentFunctionAddressText().back()));
  }
}

}  // namespace quarvel
