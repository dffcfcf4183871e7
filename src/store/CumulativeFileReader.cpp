/*
 * Turns the text of a cumulative file into runs, one per block, in a single forward pass over its
 * lines. The file's name is read first, because it settles the kind every block must have and the
 * processor class every run is given. One index walks the lines: each block moves it past two
 * header lines, the report lines and the closing empty line. A fault throws at once with the line
 * it was found on, so a caller gets the runs of the whole file or none.
 */
#include "store/CumulativeFileReader.h"

#include <optional>
#include <string_view>

#include "harness/ReportHeaders.h"
#include "harness/ReportLine.h"
#include "harness/TextLines.h"
#include "platform/Sha256.h"
#include "store/RunFacts.h"

namespace quarvel::store {
namespace {

constexpr std::string_view CHALLENGE_PREFIX = "PosEx_";
constexpr std::string_view FILE_SUFFIX = ".txt";
// Scores are written with no decimals, so the separator never shows.
constexpr char SCORE_DECIMAL_SEPARATOR = '.';

struct TFileNameFacts {
  TRunKind kind;
  std::string processorClass;
};

// Line counts from 1, so callers holding an index into the lines add one to it.
[[noreturn]] void FailAt(const std::string& file, std::size_t line, const std::string& why) {
  throw TImportError(file + ":" + std::to_string(line) + ": " + why);
}

// A path without a slash comes back whole; one that ends in a slash gives an empty name, which
// FileNameFacts then refuses.
std::string BaseName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "PosEx_<version>_Validation_<class>.txt" or "..._Benchmark_...".
std::optional<TFileNameFacts> FileNameFacts(const std::string& path) {
  const std::string name = BaseName(path);
  if (!name.starts_with(CHALLENGE_PREFIX) || !name.ends_with(FILE_SUFFIX)) return std::nullopt;
  // The subtraction cannot wrap: the prefix and the suffix share no characters that could overlap,
  // so a name that passed both tests has at least 10. "PosEx_1.6.4_Benchmark_Yonah.txt" leaves
  // "1.6.4_Benchmark_Yonah".
  const std::string_view middle =
      std::string_view(name).substr(CHALLENGE_PREFIX.size(), name.size() - CHALLENGE_PREFIX.size() - FILE_SUFFIX.size());
  for (const auto& [word, kind] : {std::pair{std::string_view("_Validation_"), TRunKind::Validation},
                                   std::pair{std::string_view("_Benchmark_"), TRunKind::Benchmark}}) {
    const std::size_t at = middle.find(word);
    // A word at position 0 would mean an empty version, so it does not count as a match.
    if (at == std::string_view::npos || at == 0) continue;
    // In "1.6.4_Benchmark_Yonah" the word is found at 5 and is 11 long, so the class starts at 16:
    // "Yonah". It is a view into name, hence the copy made on return.
    const std::string_view processorClass = middle.substr(at + word.size());
    if (processorClass.empty()) return std::nullopt;
    return TFileNameFacts{kind, std::string(processorClass)};
  }
  return std::nullopt;
}

// The facts of the second header line into the run.
bool ReadHeaderLine2(std::string_view line, TImportedRun& run) {
  // The run is changed only after the whole line has parsed; on failure it stays as it was.
  const std::optional<THeaderLine2> header = ParseHeaderLine2(line);
  if (!header) return false;
  run.os = header->OS;
  run.cpu = header->CPU;
  run.cpuExtensions = header->CPUDetails;
  return true;
}

TRunKind KindOf(const THeaderLine1& header) { return header.Validation ? TRunKind::Validation : TRunKind::Benchmark; }

// A benchmark line is tried first, then a validation line; nothing comes back when the line is
// neither. Only benchmark lines set figureKind, which is how the caller tells the two apart.
std::optional<TImportedResult> ParseReportLine(const std::string& line) {
  if (const std::optional<TBenchmarkLine> benchmark = ParseBenchmarkLine(line, SCORE_DECIMAL_SEPARATOR)) {
    TImportedResult result;
    result.entry = benchmark->Name;
    result.alignmentDigit = std::string(1, benchmark->AlignmentDigit);
    result.failed = benchmark->Failed;
    result.figureKind = TFigureKind::Score;
    // A failed entry keeps its scores and figure unset, so that it cannot be mistaken for a
    // measured one.
    if (!benchmark->Failed) {
      result.score1 = benchmark->Run.SubBench1;
      result.score2 = benchmark->Run.SubBench2;
      result.figure = benchmark->Run.Total;
    }
    return result;
  }
  if (IsValidationLine(line)) {
    // The columns are indexed without a size test, so this must stay behind IsValidationLine. They
    // are views, copied into the result.
    const std::vector<std::string_view> columns = ReportColumns(line);
    TImportedResult result;
    result.entry = std::string(columns[0]);
    result.alignmentDigit = std::string(columns[1]);
    result.verdict = std::string(columns[2]);
    result.failed = result.verdict == FAILED_VERDICT;
    return result;
  }
  return std::nullopt;
}

// Keeps a damaged or binary line from flooding the error message.
std::string Shortened(const std::string& line) {
  constexpr std::size_t SHOWN = 60;
  return line.size() <= SHOWN ? line : line.substr(0, SHOWN) + "...";
}

}  // namespace

// With no line end, find_first_of gives npos and the whole text is taken as the first line. The
// file's name plays no part here, so ReadCumulativeFile can still refuse a text that passes.
bool LooksLikeCumulativeFile(const std::string& text) {
  const std::size_t end = text.find_first_of("\r\n");
  return ParseHeaderLine1(std::string_view(text).substr(0, end)).has_value();
}

std::vector<TImportedRun> ReadCumulativeFile(const std::string& fileName, const std::string& text,
                                             const std::string& readerVersion) {
  const std::optional<TFileNameFacts> facts = FileNameFacts(fileName);
  if (!facts)
    throw TImportError(fileName +
                       ": a cumulative file is named PosEx_<version>_Validation_<processor class>.txt or "
                       "PosEx_<version>_Benchmark_<processor class>.txt, which gives its processor class; "
                       "keep the name it was written with");
  const std::vector<std::string> lines = SplitTextLines(text);
  std::vector<TImportedRun> runs;
  std::size_t at = 0;
  while (at < lines.size()) {
    if (lines[at].empty()) {  // an extra empty line between blocks
      ++at;
      continue;
    }
    const std::size_t first = at;
    const std::optional<THeaderLine1> header = ParseHeaderLine1(lines[at]);
    if (!header) FailAt(fileName, at + 1, "expected the first header line of a block, found \"" + Shortened(lines[at]) + "\"");
    if (KindOf(*header) != facts->kind)
      FailAt(fileName, at + 1,
           std::string("a ") + RunKindName(KindOf(*header)) + " block in a " + RunKindName(facts->kind) + " file");
    if (IsLaterVersion(header->Version, readerVersion))
      FailAt(fileName, at + 1,
           "written by version " + header->Version + ", later than this program's " + readerVersion +
               "; import it with that version or a later one");

    TImportedRun run;
    run.kind = KindOf(*header);
    run.sourceFile = fileName;
    run.blockNumber = static_cast<int>(runs.size()) + 1;
    run.firstLine = static_cast<int>(first) + 1;
    run.program = header->Program;
    run.version = header->Version;
    run.compilerSettings = header->CompilerSettings;
    run.dateText = header->DateTime;
    run.runTime = IsoFromHeaderDate(header->DateTime);
    run.processorClass = facts->processorClass;
    run.targetClass = TargetClassOf(facts->processorClass);
    ++at;
    // The size test comes first because a file may end right after a first header line, and
    // lines[at] would then be out of range.
    if (at == lines.size() || !ReadHeaderLine2(lines[at], run))
      FailAt(fileName, at + 1, "the second header line (OS: \"...\". CPU :\"... / ...\".) is missing or damaged");
    ++at;
    // Stops at an empty line or at the end of the file; the test after the loop tells them apart.
    // A block with no report lines is accepted and gives a run without results.
    for (; at < lines.size() && !lines[at].empty(); ++at) {
      std::optional<TImportedResult> result = ParseReportLine(lines[at]);
      if (!result) FailAt(fileName, at + 1, "not a report line: \"" + Shortened(lines[at]) + "\"");
      if (run.kind == TRunKind::Benchmark && result->figureKind != TFigureKind::Score)
        FailAt(fileName, at + 1, "a validation line in a benchmark block");
      run.results.push_back(std::move(*result));
    }
    if (at == lines.size())
      FailAt(fileName, at, "the block that starts on line " + std::to_string(first + 1) +
                             " has no closing empty line: the file is truncated");
    // The block's identity is its lines, whatever their line ends, and the
    // processor class of its file's name, which the lines do not hold.
    std::string block = facts->processorClass + '\n';
    for (std::size_t line = first; line < at; ++line) block += lines[line] + '\n';
    run.contentHash = platform::Sha256Hex(block);
    runs.push_back(std::move(run));
    ++at;
  }
  if (runs.empty()) throw TImportError(fileName + ": holds no block");
  return runs;
}

}  // namespace quarvel::store
