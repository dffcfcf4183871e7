// The report files of a version and processor, and the block a run-all
// operation appends to its cumulative file: two header lines formatted now,
// the report lines, an empty line. The window form and the terminal program
// both append through here, so the files stay byte for byte alike.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "harness/HarnessEnvironment.h"

namespace quarvel {

inline constexpr const char* CHALLENGE_NAME = "PosEx";

enum class TReportFile { Validation, Benchmark, Results };

// "PosEx_<version>_Validation_<processor>.txt" and its two siblings, without
// a folder: the files live in the current folder.
struct TReportFileNames {
  std::string validation, benchmark, results;
  const std::string& Of(TReportFile file) const;
};
TReportFileNames ReportFileNames(IHarnessEnvironment& environment);

// The first header line of a block of that kind (Validation or Benchmark)
// and the second one, formatted now.
std::string CumulativeHeaderLine1(IHarnessEnvironment& environment, TReportFile kind);
std::string CumulativeHeaderLine2(IHarnessEnvironment& environment);

// The block of a run of that kind over these report lines, its header lines
// formatted now.
std::vector<std::string> CumulativeBlock(IHarnessEnvironment& environment, TReportFile kind,
                                         std::vector<std::string> reportLines);

// Who hears that an append waits for another run's append to the same file.
struct TAppendWaiting {
  std::function<void(const std::string& notice)> begins;  // with WaitNotice's text
  std::function<void()> ends;
};

// Appends the block to the file. Runs appending to one file take turns: the
// lock is held from reading the old contents to the rename of the new file,
// so no run's block is lost. The old contents are streamed into the new file
// (a cumulative file can be large), their line ends made CR LF; the file
// holds either its old or its new contents whatever happens. Whatever stands
// under the name and is no regular file ends the append with an exception
// and stays as it is.
void AppendCumulativeBlock(const std::string& fileName, const std::vector<std::string>& block,
                           const TAppendWaiting& waiting);

// "Waiting for another run to finish writing "<file>"".
std::string WaitNotice(const std::string& fileName);

}  // namespace quarvel
