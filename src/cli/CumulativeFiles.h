// --cumulative: the block Validate All or Benchmark All appends to its
// cumulative file in the current folder, written by the harness's own
// append step, so the files stay byte for byte as the window writes them.
#pragma once

#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace quarvel::cli {

enum class TCumulativeKind { Validation, Benchmark };

// Registers --cumulative on a subcommand.
void AddCumulativeOption(CLI::App& command, bool& cumulative, const char* fileKind);

// Appends the two header lines, the report lines and an empty line to the
// cumulative file of that kind. Raises SystemError naming the file and the
// reason; the file then keeps its old contents.
void AppendCumulativeBlock(TCumulativeKind kind, const std::vector<std::string>& reportLines);

}  // namespace quarvel::cli
