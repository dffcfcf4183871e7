/*
 * Answers the harness's queries from public members that a test may change beforehand. The
 * overrides here note their name in the call log before answering, except the counter query, which
 * takes queued readings from the front and turns to the platform's counter once the queue is
 * empty. QueueRuns() fills that queue with start and end pairs.
 */
#include "support/ReplayEnvironment.h"

#include "platform/PerformanceCounter.h"

namespace quarvel::testing {

// Run lengths 5 and 7 on a new object queue 0, 5, 1005, 1012 and leave the next start at 2012. A
// later call carries on from there, so readings keep rising across calls as long as lengths are
// not negative.
void ReplayEnvironment::QueueRuns(const std::vector<int64_t>& runTicks) {
  for (int64_t ticks : runTicks) {
    counterReadings.push_back(nextReading_);
    nextReading_ += ticks;
    counterReadings.push_back(nextReading_);
    // A gap between runs, so the next start differs from the last end and time outside a run can
    // be told from time inside it.
    nextReading_ += 1000;
  }
}

std::vector<std::string> ReplayEnvironment::CommandLineArguments() {
  calls.push_back("CommandLineArguments");
  return arguments;
}

bool ReplayEnvironment::QueryPerformanceFrequency(int64_t& value) {
  // Logged before the availability check, so a refused query shows up in the order too; value is
  // then left untouched.
  calls.push_back("QueryPerformanceFrequency");
  if (!counterAvailable) return false;
  value = frequency;
  return true;
}

bool ReplayEnvironment::QueryPerformanceCounter(int64_t& count) {
  // Counter queries are not logged. Code that asks more often than readings were queued gets real
  // time, unrelated to the replayed values.
  if (counterReadings.empty()) return platform::QueryCounter(count);
  const int64_t reading = counterReadings.front();
  // Removed before the failure check: a failed reading is used up, and the next query goes on to
  // the one behind it. On failure count keeps its old value.
  counterReadings.pop_front();
  if (reading == FAILED_READING) return false;
  count = reading;
  return true;
}

std::string ReplayEnvironment::ShortDateText() {
  calls.push_back("ShortDateText");
  return shortDate;
}

std::string ReplayEnvironment::LongTimeText() {
  calls.push_back("LongTimeText");
  return longTime;
}

void ReplayEnvironment::LoadFloatingPointControlWord(uint16_t controlWord) {
  calls.push_back("LoadFloatingPointControlWord");
  loadedControlWords.push_back(controlWord);
}

std::string ReplayEnvironment::SystemInfoCompiler() {
  calls.push_back("SystemInfoCompiler");
  return compiler;
}

std::string ReplayEnvironment::SystemInfoCompilerSettings() {
  calls.push_back("SystemInfoCompilerSettings");
  return compilerSettings;
}

std::string ReplayEnvironment::SystemInfoCPUDetails() {
  calls.push_back("SystemInfoCPUDetails");
  return cpuDetails;
}

std::string ReplayEnvironment::SystemInfoCPU() {
  calls.push_back("SystemInfoCPU");
  return cpu;
}

std::string ReplayEnvironment::SystemInfoWindows() {
  calls.push_back("SystemInfoWindows");
  return windows;
}

std::string ReplayEnvironment::GetFormattedVersion() {
  calls.push_back("GetFormattedVersion");
  return version;
}

std::string ReplayEnvironment::TargetName() {
  calls.push_back("TargetName");
  return target;
}

std::string ReplayEnvironment::CpuString() {
  calls.push_back("CpuString");
  return cpuString;
}

std::string ReplayEnvironment::ProgramFileName() {
  calls.push_back("ProgramFileName");
  return programFileName;
}

std::string ReplayEnvironment::ProgramFolder() {
  calls.push_back("ProgramFolder");
  return programFolder;
}

}  // namespace quarvel::testing
