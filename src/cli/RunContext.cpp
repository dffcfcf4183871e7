/*
 * Collects the program, build and machine facts of the system environment into one JSON object,
 * whose members keep the order of the assignments.
 */
#include "cli/RunContext.h"

#include "harness/HarnessEnvironment.h"
#include "platform/IsoTime.h"

namespace quarvel::cli {

nlohmann::ordered_json RunContext() {
  IHarnessEnvironment& environment = SystemEnvironment();
  nlohmann::ordered_json context;
  context["program"] = environment.ProgramFileName();
  context["version"] = environment.GetFormattedVersion();
  context["processor_class"] = environment.CpuString();
  context["target"] = environment.TargetName();
  context["os"] = environment.SystemInfoWindows();
  context["cpu"] = environment.SystemInfoCPU();
  context["cpu_extensions"] = environment.SystemInfoCPUDetails();
  context["compiler"] = environment.SystemInfoCompiler();
  context["compiler_settings"] = environment.SystemInfoCompilerSettings();
  // The time of this call: a context built after the work is dated after it.
  context["date_time"] = platform::LocalDateTimeIso8601();
  return context;
}

}  // namespace quarvel::cli
