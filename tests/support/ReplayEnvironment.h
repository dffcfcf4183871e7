// A harness environment that answers from recorded values: the command
// line, the counter (replayed readings, or the real counter), the clock, the
// decimal separator and the system texts. It logs the calls that start-up
// makes, so a test can check their order, and keeps every control word it
// was asked to load instead of loading it.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "harness/HarnessEnvironment.h"

namespace quarvel::testing {

class ReplayEnvironment : public IHarnessEnvironment {
 public:
  std::vector<std::string> arguments;
  bool counterAvailable = true;
  int64_t frequency = 1'000'000'000;
  // Readings handed out in order; when none are queued the real counter
  // answers. A reading of FAILED_READING makes that query fail.
  static constexpr int64_t FAILED_READING = INT64_MIN;
  std::deque<int64_t> counterReadings;
  std::string shortDate = "24.12.2007";
  std::string longTime = "18:30:05";
  char decimalSeparator = '.';
  std::vector<uint16_t> loadedControlWords;

  std::string compiler = "GCC12.2.0";
  std::string compilerSettings = "R- Q- O+";
  std::string cpuDetails = "Intel MMX SSE SSE2 SSE3";
  std::string cpu = "Intel(R) Core(TM)2 CPU (GenuineIntel, type 0, family 6, model F, stepping 6), 2400.1 MHz";
  std::string windows = "Debian GNU/Linux 12 (Linux.6.1.0) #1 SMP";
  std::string version = "1.6.4";
  std::string target = "Blended_SSE2";
  std::string cpuString = "Blended_SSE2_Intel_F6_M15";
  std::string programFileName = "quarvel";
  std::string programFolder = "/opt/quarvel/bin";

  // The queries in the order they were made, by name.
  std::vector<std::string> calls;

  // Queues the readings of runs of the given lengths in ticks: a start and
  // an end reading per run.
  void QueueRuns(const std::vector<int64_t>& runTicks);

  std::vector<std::string> CommandLineArguments() override;
  bool QueryPerformanceFrequency(int64_t& value) override;
  bool QueryPerformanceCounter(int64_t& count) override;
  std::string ShortDateText() override;
  std::string LongTimeText() override;
  char DecimalSeparator() override { return decimalSeparator; }
  void LoadFloatingPointControlWord(uint16_t controlWord) override;
  std::string SystemInfoCompiler() override;
  std::string SystemInfoCompilerSettings() override;
  std::string SystemInfoCPUDetails() override;
  std::string SystemInfoCPU() override;
  std::string SystemInfoWindows() override;
  std::string GetFormattedVersion() override;
  std::string TargetName() override;
  std::string CpuString() override;
  std::string ProgramFileName() override;
  std::string ProgramFolder() override;

 private:
  int64_t nextReading_ = 0;
};

}  // namespace quarvel::testing
