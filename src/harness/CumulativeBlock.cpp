/*
 * Builds the names of the report files and the text block of a run, and adds such a block to the
 * end of its file. CumulativeBlock puts two header lines, filled from the environment at that
 * moment, before the report lines; AppendCumulativeBlock takes a block in that form. The append
 * copies the old file through a line-end normaliser into a replacement, writes the block after it
 * and commits, all under one file lock.
 */
#include "harness/CumulativeBlock.h"

#include "harness/ReportHeaders.h"
#include "harness/TextLines.h"
#include "platform/FileLock.h"
#include "platform/FileReplacement.h"
#include "sysinfo/TextFormat.h"

namespace quarvel {
namespace {

constexpr const char* VALIDATION_FILE_FORMAT = "%s_%s_Validation_%s.txt";
constexpr const char* BENCHMARK_FILE_FORMAT = "%s_%s_Benchmark_%s.txt";
constexpr const char* RESULTS_FILE_FORMAT = "%s_%s_Results_%s.txt";

}  // namespace

// Date and time are two clock reads, so a line formatted across midnight can carry the old date
// with the new time. A kind other than Validation gets the benchmark format, Results included.
std::string CumulativeHeaderLine1(IHarnessEnvironment& environment, TReportFile kind) {
  const std::string date = environment.ShortDateText();
  const std::string time = environment.LongTimeText();
  const std::string program = environment.ProgramFileName();
  const std::string version = environment.GetFormattedVersion();
  const std::string settings = environment.SystemInfoCompilerSettings();
  return FillPlaceholders(kind == TReportFile::Validation ? VALIDATION_HEADER_FORMAT : BENCHMARK_HEADER_FORMAT,
                          {date, time, program, version, settings});
}

std::string CumulativeHeaderLine2(IHarnessEnvironment& environment) {
  const std::string windows = environment.SystemInfoWindows();
  const std::string cpu = environment.SystemInfoCPU();
  const std::string details = environment.SystemInfoCPUDetails();
  return FillPlaceholders(HEADER_LINE2_FORMAT, {windows, cpu, details});
}

const std::string& TReportFileNames::Of(TReportFile file) const {
  return file == TReportFile::Validation ? validation : file == TReportFile::Benchmark ? benchmark : results;
}

TReportFileNames ReportFileNames(IHarnessEnvironment& environment) {
  // The processor is asked once, the version for each name, as start-up
  // always did.
  const std::string cpuString = environment.CpuString();
  const auto fileName = [&](const char* format) {
    return FillPlaceholders(format, {CHALLENGE_NAME, environment.GetFormattedVersion(), cpuString});
  };
  return {fileName(VALIDATION_FILE_FORMAT), fileName(BENCHMARK_FILE_FORMAT), fileName(RESULTS_FILE_FORMAT)};
}

std::vector<std::string> CumulativeBlock(IHarnessEnvironment& environment, TReportFile kind,
                                         std::vector<std::string> reportLines) {
  std::vector<std::string> block;
  block.push_back(CumulativeHeaderLine1(environment, kind));
  block.push_back(CumulativeHeaderLine2(environment));
  for (std::string& line : reportLines) block.push_back(std::move(line));
  // The empty entry closes the block: BlocksOf in ChartInput.cpp reads a block up to its first
  // empty line.
  block.emplace_back();
  return block;
}

void AppendCumulativeBlock(const std::string& fileName, const std::vector<std::string>& block,
                           const TAppendWaiting& waiting) {
  // Declared before file, so the lock is released only after file is destroyed, on an exception
  // too.
  const platform::TFileLock lock(fileName, [&] {
    if (waiting.begins) waiting.begins(WaitNotice(fileName));
  });
  if (lock.Waited() && waiting.ends) waiting.ends();
  platform::TFileReplacement file(fileName, platform::TOldContents::Read);
  TLineEndNormaliser normaliser;
  for (std::string_view piece = file.ReadOld(); !piece.empty(); piece = file.ReadOld())
    file.Write(normaliser.Piece(piece));
  // What the normaliser gives at the end belongs to the old contents, so it has to precede the
  // block.
  file.Write(normaliser.Finish());
  file.Write(JoinTextLines(block));
  file.Commit();
}

std::string WaitNotice(const std::string& fileName) {
  return "Waiting for another run to finish writing \"" + fileName + "\"";
}

}  // namespace quarvel
