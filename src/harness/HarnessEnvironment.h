// Everything the harness reads from the machine besides the window: the
// command line, the high-resolution counter, the clock and the user's locale,
// the floating-point control word and the system description texts. The
// program uses SystemEnvironment(); tests replay recorded answers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quarvel {

class IHarnessEnvironment {
 public:
  virtual ~IHarnessEnvironment() = default;

  // The program's arguments, without the program's own name.
  virtual std::vector<std::string> CommandLineArguments() = 0;

  // The counter; both return false when it cannot be read.
  virtual bool QueryPerformanceFrequency(int64_t& frequency) = 0;
  virtual bool QueryPerformanceCounter(int64_t& count) = 0;

  // The current date in the locale's short date format and the current time
  // in its long time format; each reads the clock anew.
  virtual std::string ShortDateText() = 0;
  virtual std::string LongTimeText() = 0;
  // The user's decimal separator, for parsing and formatting numbers.
  virtual char DecimalSeparator() = 0;

  // Loads the x87 control word; the SSE unit keeps every exception masked
  // and rounds to nearest.
  virtual void LoadFloatingPointControlWord(uint16_t controlWord) = 0;

  // System description texts.
  virtual std::string SystemInfoCompiler() = 0;
  virtual std::string SystemInfoCompilerSettings() = 0;
  virtual std::string SystemInfoCPUDetails() = 0;
  virtual std::string SystemInfoCPU() = 0;
  virtual std::string SystemInfoWindows() = 0;
  virtual std::string GetFormattedVersion() = 0;
  // The processor's target class name, and the processor part of the report
  // file names.
  virtual std::string TargetName() = 0;
  virtual std::string CpuString() = 0;
  // The program file's name without its folder, and its folder.
  virtual std::string ProgramFileName() = 0;
  virtual std::string ProgramFolder() = 0;
};

// The machine the program runs on (process-wide).
IHarnessEnvironment& SystemEnvironment();

}  // namespace quarvel
