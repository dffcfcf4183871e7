/*
 * Walks the runs in order and throws at the first fault, changing nothing in them. A checker built
 * per run holds the position that opens each message, and the functions for results and sweeps
 * report through it. Names are checked before the values under them, because the later messages
 * quote those names.
 */
#include "store/ImportChecks.h"

#include <cmath>
#include <cctype>
#include <cstdio>
#include <set>

#include "harness/ReportLine.h"
#include "store/RunFacts.h"
#include "store/StoreText.h"

namespace quarvel::store {
namespace {

// Holds the "file:line: " prefix of one run and the tests that share it, so a message reads like
// "PosEx_1.6.4_Benchmark_Yonah.txt:7: an entry's name is empty". The line is the block's first,
// not that of the faulty entry.
class TRunCheck {
 public:
  explicit TRunCheck(const TImportedRun& run)
      : where_(run.sourceFile + ":" + std::to_string(run.firstLine) + ": ") {}

  [[noreturn]] void Fail(const std::string& why) const { throw TImportError(where_ + why); }

  // TextFault returns the words that describe the fault, or an empty string when there is none.
  void Text(std::string_view what, std::string_view text) const {
    if (const std::string fault = TextFault(text); !fault.empty()) Fail(std::string(what) + " " + fault);
  }

  void RequiredText(std::string_view what, std::string_view text) const {
    if (text.empty()) Fail(std::string(what) + " is empty");
    Text(what, text);
  }

  // A figure, when there is one: finite and above zero.
  void Figure(const std::string& what, const std::optional<double>& value) const {
    if (value) Figure(what, *value);
  }

  void Figure(const std::string& what, double value) const {
    // The isfinite test is needed for NaN, for which value <= 0 is false and which would otherwise
    // pass.
    if (!std::isfinite(value) || value <= 0)
      Fail(what + " is " + NumberText(value) + "; a figure is a finite number above zero");
  }

  // A share or fraction: finite, at least zero, at most Highest.
  void Fraction(const std::string& what, const std::optional<double>& value, double highest) const {
    if (value && (!std::isfinite(*value) || *value < 0 || *value > highest))
      Fail(what + " is " + NumberText(*value) + "; it lies between 0 and " + NumberText(highest));
  }

  // The three figures are tested first, so the comparison below never sees a NaN, which would slip
  // through it. Equal values pass: an interval of 5 - 5 holds the median 5.
  void Interval(const std::string& what, double low, double median, double high) const {
    Figure(what + " (median)", median);
    Figure(what + " (interval low)", low);
    Figure(what + " (interval high)", high);
    if (low > median || median > high)
      Fail(what + ": the interval " + NumberText(low) + " - " + NumberText(high) + " does not hold the median " +
           NumberText(median));
  }

 private:
  static std::string NumberText(double value) {
    // Seventeen significant digits tell any two doubles apart, so 0.1 shows as
    // 0.10000000000000001. The longest such text has 24 characters and fits the buffer.
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
  }

  std::string where_;
};

void CheckResult(const TRunCheck& check, const TImportedRun& run, const TImportedResult& result) {
  check.RequiredText("an entry's name", result.entry);
  const std::string entry = "entry " + result.entry;
  check.Text(entry + ": the alignment digit", result.alignmentDigit);
  // An empty digit is accepted. The cast is needed because isxdigit is undefined for negative char
  // values, which bytes above 127 can be.
  if (result.alignmentDigit.size() > 1 ||
      (result.alignmentDigit.size() == 1 && !std::isxdigit(static_cast<unsigned char>(result.alignmentDigit[0]))))
    check.Fail(entry + ": the alignment digit \"" + result.alignmentDigit + "\" is not one hexadecimal digit");
  // A validation result is judged by its verdict alone; the figure checks below are for the other
  // kinds.
  if (run.kind == TRunKind::Validation) {
    if (result.verdict != PASSED_VERDICT && result.verdict != FAILED_VERDICT)
      check.Fail(entry + ": the verdict \"" + result.verdict + "\" is neither Passed nor Failed");
    return;
  }
  const char* figure = result.figureKind == TFigureKind::TimePerCallNs ? "median ns per call" : "total score";
  check.Figure(entry + ": score 1", result.score1);
  check.Figure(entry + ": score 2", result.score2);
  check.Figure(entry + ": the " + figure, result.figure);
  // An interval is optional, but one end without the other is refused before both are
  // dereferenced.
  if (result.figure && (result.figureLow || result.figureHigh)) {
    if (!result.figureLow || !result.figureHigh) check.Fail(entry + ": an interval needs both its ends");
    check.Interval(entry + ": the " + figure, *result.figureLow, *result.figure, *result.figureHigh);
  }
  if (result.rounds && *result.rounds < 1)
    check.Fail(entry + ": " + std::to_string(*result.rounds) + " rounds; a repeated run has at least one");
  // An entry may lack a figure only if it failed or names no figure kind.
  if (!result.failed && !result.figure && result.figureKind)
    check.Fail(entry + ": neither failed nor measured (no " + figure + ")");
}

// Each cell must have valid intervals for both throughput and time per call, while its share of
// the read bandwidth is optional. That share is tested as a figure, so it must be above zero but
// has no upper limit here.
void CheckSweep(const TRunCheck& check, const TSweepFigures& sweep) {
  for (const TSweepContestantFigures& contestant : sweep.contestants) {
    check.RequiredText("a contestant's name", contestant.name);
    const std::string who = "contestant " + contestant.name;
    check.Text(who + ": its role", contestant.role);
    check.Text(who + ": its failure", contestant.failure);
    for (const TSweepCell& cell : contestant.cells) {
      const std::string where = who + ", " + std::to_string(cell.sizeBytes) + " bytes, " + cell.kind + ", " + cell.state;
      check.Interval(where + ": GB/s", cell.gigabytesPerSecond.low, cell.gigabytesPerSecond.median,
                     cell.gigabytesPerSecond.high);
      check.Interval(where + ": ns per call", cell.nsPerCall.low, cell.nsPerCall.median, cell.nsPerCall.high);
      if (const auto& share = cell.shareOfReadBandwidth)
        check.Interval(where + ": share of the read bandwidth", share->low, share->median, share->high);
    }
  }
  check.Text("the read loop's loads", sweep.readLoopLoads);
}

}  // namespace

// Returns normally only when every run has passed, so one bad run refuses the whole list.
void CheckImportedRuns(const std::vector<TImportedRun>& runs) {
  for (const TImportedRun& run : runs) {
    const TRunCheck check(run);
    check.Text("the file's name", run.sourceFile);
    check.RequiredText("the processor class", run.processorClass);
    check.RequiredText("the target class", run.targetClass);
    check.RequiredText("the processor", run.cpu);
    // These texts may be empty, unlike the required ones above. The pairs hold pointers so that
    // the strings are not copied.
    for (const auto& [what, text] : {std::pair{"the program", &run.program}, {"the compiler settings", &run.compilerSettings},
                                     {"the system", &run.os}, {"the processor's extensions", &run.cpuExtensions},
                                     {"the date", &run.dateText}})
      check.Text(what, *text);
    if (!IsVersionText(run.version))
      check.Fail("the version \"" + run.version + "\" is not a version of this program (such as 1.6.4)");
    for (const std::string& warning : run.noiseWarnings) check.Text("a noise warning", warning);
    check.Fraction("the noise floor", run.noiseFloor, 1);
    check.Fraction("the share of looks that found the core shared", run.coreShared, 1);
    // Fresh for each run: the same entry may appear in several runs, but only once within one.
    std::set<std::string> seen;
    for (const TImportedResult& result : run.results) {
      CheckResult(check, run, result);
      // insert reports false when the name is already in the set, which makes this both the test
      // and the record.
      if (!seen.insert(result.entry).second)
        check.Fail("entry " + result.entry + " is there more than once; a run measures each entry once");
    }
    if (run.kind == TRunKind::Sweep) CheckSweep(check, run.sweep);
  }
}

}  // namespace quarvel::store
