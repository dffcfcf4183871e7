#include "harness/ChartInput.h"

#include <algorithm>
#include <map>
#include <optional>

#include "harness/ReportHeaders.h"
#include "harness/TextLines.h"
#include "platform/PrintableText.h"

namespace quarvel {
namespace {

// A report line in a message is cut to this many bytes.
constexpr std::size_t SHOWN_BYTES = 60;
// Far above any benchmark's score (a failed run scores 9999), and small
// enough that the value axis and its headroom stay finite.
constexpr double LARGEST_SCORE = 1e12;
constexpr std::string_view CPU_MARK = "CPU :";

// The first header line of a block: "[date time] Running "program" ...".
bool IsHeaderLine1(std::string_view line) {
  return line.starts_with('[') && line.find("] Running \"") != std::string_view::npos;
}

bool IsHeaderLine2(std::string_view line) { return line.starts_with("OS: "); }

// One block of a cumulative file: its lines, and when and where it ran.
struct TBlock {
  std::size_t first = 0;  // the first report line
  std::size_t end = 0;    // past the last
  std::string when;       // the date and time of its first header line
  std::string processor;  // the CPU text of its second
  std::string program;    // the program that ran it
};

std::vector<TBlock> BlocksOf(const std::vector<std::string>& lines) {
  std::vector<TBlock> blocks;
  for (std::size_t line = 0; line < lines.size(); ++line) {
    if (!IsHeaderLine1(lines[line])) continue;
    TBlock block;
    block.when = lines[line].substr(1, lines[line].find(']') - 1);
    if (const std::optional<THeaderLine1> header = ParseHeaderLine1(lines[line])) block.program = header->Program;
    block.first = line + 1;
    if (block.first < lines.size() && IsHeaderLine2(lines[block.first])) {
      const std::string& header2 = lines[block.first];
      if (const std::size_t cpu = header2.find(CPU_MARK); cpu != std::string::npos) {
        block.processor = header2.substr(cpu + CPU_MARK.size());
        if (block.processor.size() >= 3 && block.processor.front() == '"') {
          block.processor = block.processor.substr(1);
          block.processor = block.processor.substr(0, block.processor.rfind('"'));
        }
      }
      ++block.first;
    }
    block.end = block.first;
    while (block.end < lines.size() && !lines[block.end].empty() && !IsHeaderLine1(lines[block.end])) ++block.end;
    blocks.push_back(block);
  }
  return blocks;
}

// Which blocks the chart draws and when they ran, for its subtitle.
std::string SourceOf(const std::vector<TBlock>& chosen, std::size_t number, std::size_t count) {
  if (chosen.size() > 1)
    return ChartSource("all " + std::to_string(count) + " blocks",
                       FourDigitYear(chosen.front().when) + " to " + FourDigitYear(chosen.back().when),
                       chosen.back().processor);
  return ChartSource("block " + std::to_string(number) + " of " + std::to_string(count), chosen.front().when,
                     chosen.back().processor);
}

// The benchmark lines of a block, as a count per line text.
using TLineCounts = std::map<std::string, std::size_t, std::less<>>;

TLineCounts BenchmarkLinesOf(const std::vector<std::string>& lines, const TBlock& block, char decimalSeparator) {
  TLineCounts counts;
  for (std::size_t line = block.first; line < block.end; ++line)
    if (ParseBenchmarkLine(lines[line], decimalSeparator)) ++counts[lines[line]];
  return counts;
}

bool Holds(const TLineCounts& whole, const TLineCounts& part) {
  if (part.empty()) return false;
  return std::all_of(part.begin(), part.end(), [&](const auto& line) {
    const auto found = whole.find(line.first);
    return found != whole.end() && found->second >= line.second;
  });
}

// A run-all operation appends the whole report, and a report that was not
// cleared still holds the previous run's lines: such a block holds every
// benchmark line of an earlier block again. The nearest earlier block a
// block holds, by index; none when it holds none.
std::vector<std::optional<std::size_t>> RepeatedBlocks(const std::vector<std::string>& lines,
                                                       const std::vector<TBlock>& blocks, char decimalSeparator) {
  std::vector<TLineCounts> counts;
  for (const TBlock& block : blocks) counts.push_back(BenchmarkLinesOf(lines, block, decimalSeparator));
  std::vector<std::optional<std::size_t>> repeated(blocks.size());
  for (std::size_t later = 1; later < blocks.size(); ++later)
    for (std::size_t earlier = later; earlier-- > 0;)
      if (Holds(counts[later], counts[earlier])) {
        repeated[later] = earlier;
        break;
      }
  return repeated;
}

// The lines of Block less one of each line of Repeated's benchmark lines.
std::vector<std::size_t> LinesLess(const std::vector<std::string>& lines, const TBlock& block, TLineCounts repeated) {
  std::vector<std::size_t> kept;
  for (std::size_t line = block.first; line < block.end; ++line) {
    const auto found = repeated.find(lines[line]);
    if (found != repeated.end() && found->second > 0) {
      --found->second;
      continue;
    }
    kept.push_back(line);
  }
  return kept;
}

std::string Runs(std::size_t count) { return std::to_string(count) + (count == 1 ? " run" : " runs"); }

std::size_t CountOf(const TLineCounts& counts) {
  std::size_t total = 0;
  for (const auto& line : counts) total += line.second;
  return total;
}

}  // namespace

std::size_t CountBlocks(std::string_view Contents) { return BlocksOf(SplitTextLines(Contents)).size(); }

TChartData ReadChartInput(std::string_view Contents, char DecimalSeparator, const TBlockChoice& Block) {
  const std::vector<std::string> lines = SplitTextLines(Contents);
  const std::vector<TBlock> blocks = BlocksOf(lines);

  // The lines to draw: the chosen blocks, or a saved report's non-empty lines.
  std::vector<std::size_t> drawn;
  std::string source;
  std::vector<std::string> notes;
  if (blocks.empty()) {
    if (Block.Number > 1)
      throw ChartInputError("The file is a saved report, one block: --block " + std::to_string(Block.Number) +
                            " names none");
    for (std::size_t line = 0; line < lines.size(); ++line)
      if (!lines[line].empty()) drawn.push_back(line);
  } else {
    if (Block.Number > blocks.size())
      throw ChartInputError("The file holds " + std::to_string(blocks.size()) + " blocks: --block " +
                            std::to_string(Block.Number) + " names none");
    const std::size_t number = Block.Number == 0 ? blocks.size() : Block.Number;
    const std::vector<TBlock> chosen =
        Block.All ? blocks : std::vector<TBlock>{blocks[number - 1]};
    const std::vector<std::optional<std::size_t>> repeated = RepeatedBlocks(lines, blocks, DecimalSeparator);
    for (std::size_t index = 0; index < blocks.size(); ++index) {
      if (!Block.All && index != number - 1) continue;
      const TBlock& block = blocks[index];
      if (IsCheckedProgram(block.program) &&
          std::find(notes.begin(), notes.end(), CheckedBuildNote(block.program)) == notes.end())
        notes.push_back(CheckedBuildNote(block.program));
      if (!repeated[index]) {
        for (std::size_t line = block.first; line < block.end; ++line) drawn.push_back(line);
        continue;
      }
      const TLineCounts again = BenchmarkLinesOf(lines, blocks[*repeated[index]], DecimalSeparator);
      const std::string which = "Block " + std::to_string(index + 1) + " holds the " + Runs(CountOf(again)) +
                                " of block " + std::to_string(*repeated[index] + 1) + " again";
      if (Block.All || Block.OwnRunsOnly) {
        // Drawn once: the runs together would count those lines twice.
        const std::vector<std::size_t> kept = LinesLess(lines, block, again);
        drawn.insert(drawn.end(), kept.begin(), kept.end());
        notes.push_back(which + " (the report was not cleared between the runs); " +
                        (Block.All ? "they are counted once" : "they are left out"));
      } else {
        for (std::size_t line = block.first; line < block.end; ++line) drawn.push_back(line);
        notes.push_back(which + " (the report was not cleared between the runs); they are drawn with its own");
      }
    }
    source = SourceOf(chosen, number, blocks.size());
  }

  std::vector<std::string> block;
  for (const std::size_t line : drawn) {
    const std::string& text = lines[line];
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
    throw ChartInputError(blocks.empty() ? "The file holds no benchmark results"
                          : Block.All    ? "The file's blocks hold no benchmark results"
                          : Block.Number == 0 ? "The last block holds no benchmark results"
                                              : "Block " + std::to_string(Block.Number) + " holds no benchmark results");
  data.Source = std::move(source);
  for (std::string& note : notes) data.Notes.push_back(platform::PrintableText(note, SHOWN_BYTES * 3));
  return data;
}

}  // namespace quarvel
