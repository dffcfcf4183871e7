#include "harness/ChartInput.h"

#include "harness/TextLines.h"
#include "platform/PrintableText.h"

namespace quarvel {
namespace {

// A report line in a message is cut to this many bytes.
constexpr std::size_t SHOWN_BYTES = 60;
// Far above any benchmark's score (a failed run scores 9999), and small
// enough that the value axis and its headroom stay finite.
constexpr double LARGEST_SCORE = 1e12;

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
    const std::string where = "Line " + std::to_string(line + 1);
    const std::optional<TBenchmarkLine> benchmark = ParseBenchmarkLine(text, DecimalSeparator);
    if (!benchmark && !IsValidationLine(text))
      throw ChartInputError(where + " is no report line: \"" + platform::PrintableText(text, SHOWN_BYTES) + "\"");
    if (benchmark)
      for (const double score : {benchmark->Run.SubBench1, benchmark->Run.SubBench2, benchmark->Run.Total})
        if (!(score >= 0 && score <= LARGEST_SCORE))
          throw ChartInputError(where + " holds a score out of range (0 to 10^12): \"" +
                                platform::PrintableText(text, SHOWN_BYTES) + "\"");
    block.push_back(text);
  }
  TChartData data = BuildChartData(block, DecimalSeparator);
  if (data.Groups.size() > MAX_CHART_ALGORITHMS)
    throw ChartInputError("The file holds " + std::to_string(data.Groups.size()) +
                          " algorithms; a chart shows at most " + std::to_string(MAX_CHART_ALGORITHMS));
  if (data.Empty())
    throw ChartInputError(first > 0 ? "The last block holds no benchmark results"
                                    : "The file holds no benchmark results");
  return data;
}

}  // namespace quarvel
