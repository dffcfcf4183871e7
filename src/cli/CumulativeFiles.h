// --cumulative: the block Validate All or Benchmark All appends to its
// cumulative file in the current folder, written by the harness's own
// append step, so the files stay byte for byte as the window writes them.
#pragma once

#include <string>
#include <vector>

#include "cli/OutputFormat.h"

namespace CLI {
class App;
}

namespace quarvel::cli {

enum class TCumulativeKind { Validation, Benchmark };

// Registers --cumulative on a subcommand.
void AddCumulativeOption(CLI::App& command, bool& cumulative, const char* fileKind);

// Raises SystemError naming the cumulative file of that kind and the reason
// when the block could not be appended to it now; run before the work whose
// block it is.
void CheckCumulativeFile(TCumulativeKind kind);

// The checks before a run of the built-in table (wholeTable: every entry)
// or of loaded candidates too: --cumulative takes whole-table runs of the
// built-in entries only (UsageError), and the output file and, with
// cumulative, the cumulative file must be writable now (SystemError), not
// after the run.
void CheckResultFiles(const TOutputOptions& output, bool cumulative, TCumulativeKind kind, bool wholeTable,
                      bool candidatesLoaded);

// Appends the two header lines, the report lines and an empty line to the
// cumulative file of that kind. Raises SystemError naming the file and the
// reason; the file then keeps its old contents.
void AppendCumulativeBlock(TCumulativeKind kind, const std::vector<std::string>& reportLines);

// DeliverResults, then with Cumulative the block of ReportLines: the block
// is appended even when the output file could not be written, and the
// first error is raised once both were tried.
void DeliverResultsAndBlock(const TResultTable& table, const TOutputOptions& output, bool cumulative,
                            TCumulativeKind kind, const std::vector<std::string>& reportLines);

}  // namespace quarvel::cli
