#include "harness/ChartInput.h"

#include "harness/TextLines.h"

namespace quarvel {
namespace {

// The first header line of a block: "[date time] Running "program" ...".
bool IsHeaderLine1(std::string_view line) {
  return line.starts_with('[') && line.find("] Running \"") != std::string_view::npos;
}

bool IsHeaderLine2(std::string_view line) { return line.starts_with("OS: "); }

}  // namespace

TChartData ReadChartInput(std::string_view Contents, char DecimalSeparator) {
  const std::vector<std::string> lines = SplitTextLines(Contents);
  std::size_t first = 0;
  for (std::size_t line = lines.size(); line > 0; --line)
    if (IsHeaderLine1(lines[line - 1])) {
      first = line;
      break;
    }
  if (first > 0 && first < lines.size() && IsHeaderLine2(lines[first])) ++first;

  std::vector<std::string> block;
  for (std::size_t line = first; line < lines.size(); ++line) {
    const std::string& text = lines[line];
    if (text.empty()) {
      if (first > 0) break;  // the end of the last block
      continue;
    }
    if (!ParseBenchmarkLine(text, DecimalSeparator) && !IsValidationLine(text))
      throw ChartInputError("Line " + std::to_string(line + 1) + " is no report line: \"" + text.substr(0, 60) +
                            "\"");
    block.push_back(text);
  }
  TChartData data = BuildChartData(block, DecimalSeparator);
  if (data.Empty())
    throw ChartInputError(first > 0 ? "The last block holds no benchmark results"
                                    : "The file holds no benchmark results");
  return data;
}

}  // namespace quarvel
