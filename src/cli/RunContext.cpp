/*
 * Gathers the facts about program, build and machine from the system environment into one typed
 * record and turns it into JSON.
 */
#include "cli/RunContext.h"

#include "harness/HarnessEnvironment.h"
#include "platform/IsoTime.h"
#include "results/MachineContext.h"

namespace quarvel::cli {

nlohmann::ordered_json RunContext() {
  IHarnessEnvironment& environment = SystemEnvironment();
  results::TMachineContext context;
  context.program = environment.ProgramFileName();
  context.version = environment.GetFormattedVersion();
  context.processorClass = environment.CpuString();
  context.target = environment.TargetName();
  context.os = environment.SystemInfoWindows();
  context.cpu = environment.SystemInfoCPU();
  context.cpuExtensions = environment.SystemInfoCPUDetails();
  context.compiler = environment.SystemInfoCompiler();
  context.compilerSettings = environment.SystemInfoCompilerSettings();
  // Taken anew on each call, so the time is that of building the context, not of program start.
  context.dateTime = platform::LocalDateTimeIso8601();
  return results::ObjectJson(context);
}

}  // namespace quarvel::cli
