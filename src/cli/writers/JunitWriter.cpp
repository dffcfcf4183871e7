// The form every CI service shows as a test report: JUnit XML. A
// validation gives one testsuite per entry and one testcase per test of
// the battery: the tests before a failing one passed, the failing one
// carries a failure with its input, expected and returned answer, and the
// tests after it are skipped (the battery stops at the first failure). A
// fuzz run gives one testsuite per entry with one testcase for the run,
// timed in seconds. A skipped entry is a testsuite whose testcase is
// skipped with the reason.
#include <string_view>

#include "cli/ResultWriters.h"
#include "platform/ByteText.h"
#include "harness/ValidationTestTable.h"
#include "cli/OutputFormat.h"
#include "results/FuzzDocument.h"
#include "results/ValidationDocument.h"

namespace quarvel::cli {
namespace {

using results::TReadJson;

// A named string rather than a literal, because WriteJunitDocument puts its address into a TPlace.
const std::string JUNIT_SOURCE = "the results";
constexpr std::size_t BYTES_SHOWN = 256;
// Has to match the start of the text VerdictText gives a skipped entry, since SkippedBecause
// recognises a skip by this prefix alone.
constexpr std::string_view SKIPPED_PREFIX = "skipped: ";

// Text for an XML attribute or element: the markup characters as entities;
// a byte XML cannot hold (a control byte) as \xNN.
std::string Xml(std::string_view text) {
  constexpr char DIGITS[] = "0123456789abcdef";
  std::string out;
  for (const char c : text) {
    // The cast keeps bytes from 0x80 up positive where char is signed. Without it they would
    // compare below 0x20 and be escaped as control bytes.
    const auto code = static_cast<unsigned char>(c);
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default:
        // Newline and tab stay as they are, so the details keep their lines; a carriage return is
        // escaped. Byte 0x1b, for example, has high half 1 and low half 11, which gives \x1b.
        if (code < 0x20 && c != '\n' && c != '\t') {
          out += "\\x";
          out += DIGITS[code >> 4];
          out += DIGITS[code & 15];
        } else {
          out += c;
        }
    }
  }
  return out;
}

// A string's bytes from the hexadecimal form the results keep them in,
// shown as the text form shows them.
std::string ShownBytes(const std::string& hex) {
  // Hex that cannot be decoded is shown like an empty string, so a report is still written.
  return PrintableBytes(platform::BytesOfHex(hex).value_or(std::string()), BYTES_SHOWN);
}

std::string AnswerText(const std::optional<int32_t>& answer) {
  return answer ? std::to_string(*answer) : std::string("none (the call faulted)");
}

// FuzzSuite and ValidationSuite fill this by position, so the order of the fields matters. An
// empty seconds leaves out the time attribute. The message is written for failed and skipped
// cases, the details for failed ones only. All strings are held unescaped.
struct TJunitCase {
  std::string name;
  std::optional<double> seconds;
  enum class TOutcome { Passed, Failed, Skipped } outcome = TOutcome::Passed;
  std::string message, details;
};

struct TJunitSuite {
  std::string name;
  std::optional<double> seconds;
  std::vector<TJunitCase> cases;
};

// Counts first, because the opening tag carries the totals. Every text passes through Xml here, so
// callers must hand over raw text or it would be escaped twice.
std::string SuiteXml(const TJunitSuite& suite) {
  std::size_t failures = 0, skipped = 0;
  for (const TJunitCase& c : suite.cases) {
    // The comparison adds 1 or 0. A faulted call counts here too, as errors is always written as
    // 0.
    failures += c.outcome == TJunitCase::TOutcome::Failed;
    skipped += c.outcome == TJunitCase::TOutcome::Skipped;
  }
  std::string xml = "  <testsuite name=\"" + Xml(suite.name) + "\" tests=\"" + std::to_string(suite.cases.size()) +
                    "\" failures=\"" + std::to_string(failures) + "\" errors=\"0\" skipped=\"" +
                    std::to_string(skipped) + "\"";
  if (suite.seconds) xml += " time=\"" + std::to_string(*suite.seconds) + "\"";
  xml += ">\n";
  for (const TJunitCase& c : suite.cases) {
    xml += "    <testcase classname=\"" + Xml(suite.name) + "\" name=\"" + Xml(c.name) + "\"";
    if (c.seconds) xml += " time=\"" + std::to_string(*c.seconds) + "\"";
    if (c.outcome == TJunitCase::TOutcome::Passed) {
      xml += "/>\n";
      continue;
    }
    xml += ">\n";
    // The message serves as both message and type of the failure, while the details become the
    // element's text.
    if (c.outcome == TJunitCase::TOutcome::Failed)
      xml += "      <failure message=\"" + Xml(c.message) + "\" type=\"" + Xml(c.message) + "\">" + Xml(c.details) +
             "</failure>\n";
    else
      xml += "      <skipped message=\"" + Xml(c.message) + "\"/>\n";
    xml += "    </testcase>\n";
  }
  return xml + "  </testsuite>\n";
}

// Goes through the cases of all suites before writing any, since the root element states the
// totals. Two suites of three cases with one failure between them give tests 6 and failures 1; no
// suites give zeros and an empty root.
std::string JunitDocument(const std::string& name, const std::vector<TJunitSuite>& suites) {
  std::size_t tests = 0, failures = 0, skipped = 0;
  for (const TJunitSuite& suite : suites)
    for (const TJunitCase& c : suite.cases) {
      ++tests;
      failures += c.outcome == TJunitCase::TOutcome::Failed;
      skipped += c.outcome == TJunitCase::TOutcome::Skipped;
    }
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\"" + Xml(name) + "\" tests=\"" +
                    std::to_string(tests) + "\" failures=\"" + std::to_string(failures) + "\" errors=\"0\" skipped=\"" +
                    std::to_string(skipped) + "\">\n";
  for (const TJunitSuite& suite : suites) xml += SuiteXml(suite);
  return xml + "</testsuites>\n";
}

// Looks for the prefix at position 0 only. "skipped: no AVX2" yields "no AVX2", "Failed" yields
// nothing, and a bare prefix yields an empty reason that still counts as a skip.
std::optional<std::string> SkippedBecause(const std::string& verdict) {
  if (verdict.rfind(SKIPPED_PREFIX, 0) != 0) return std::nullopt;
  return verdict.substr(SKIPPED_PREFIX.size());
}

// The expected answer comes as text because the two callers hold it differently: fuzzing as a
// plain number, validation as an optional one. The result is unescaped; SuiteXml does that.
std::string InputDetails(const std::string& message, const std::string& patternHex, const std::string& textHex,
                         int32_t offset, const std::string& expected, const std::string& returned) {
  return message + "\npattern: " + ShownBytes(patternHex) + "\ntext: " + ShownBytes(textHex) +
         "\noffset: " + std::to_string(offset) + "\nexpected: " + expected + "\nreturned: " + returned + "\n";
}

TJunitSuite ValidationSuite(const results::TValidationEntry& entry) {
  TJunitSuite suite{entry.name, std::nullopt, {}};
  // A skipped entry gets one case in place of the whole battery, so it adds 1 to the test count.
  if (const std::optional<std::string> reason = SkippedBecause(entry.verdict)) {
    suite.cases.push_back({"validation", std::nullopt, TJunitCase::TOutcome::Skipped, *reason, ""});
    return suite;
  }
  // Tests are numbered from 1, which leaves 0 for both no failure and a failure outside the
  // battery; entry.failure tells the two apart below. With a failure in test 3, cases 1 and 2
  // pass, 3 fails and the later ones are skipped.
  const int failedTest = entry.failure ? entry.failure->test : 0;
  for (int test = 1; test <= ValidationTestCount(); ++test) {
    TJunitCase c{"Validate" + std::to_string(test), std::nullopt, TJunitCase::TOutcome::Passed, "", ""};
    if (failedTest != 0 && test == failedTest) {
      const results::TValidationFailure& failure = *entry.failure;
      c.outcome = TJunitCase::TOutcome::Failed;
      c.message = failure.reason;
      c.details = InputDetails(failure.message, failure.patternHex, failure.textHex, failure.offset,
                               AnswerText(failure.expected), AnswerText(failure.returned));
    } else if (failedTest != 0 && test > failedTest) {
      c.outcome = TJunitCase::TOutcome::Skipped;
      c.message = "not run: Validate" + std::to_string(failedTest) + " failed";
    } else if (entry.failure && failedTest == 0) {
      // A failure outside the battery's tests (the candidate could not be run).
      c.outcome = test == 1 ? TJunitCase::TOutcome::Failed : TJunitCase::TOutcome::Skipped;
      // The first case alone carries such a failure, so the entry counts as one failure and not as
      // one per test.
      c.message = test == 1 ? entry.failure->reason : "not run";
      c.details = entry.failure->message;
    }
    suite.cases.push_back(std::move(c));
  }
  return suite;
}

// The skip is tested first, then a recorded failure, then the bare verdict; a case that meets none
// of them stays passed. Suite and case share the same time because the run is the only case.
TJunitSuite FuzzSuite(const results::TFuzzEntry& entry) {
  TJunitSuite suite{entry.name, entry.seconds, {}};
  TJunitCase c{"fuzz (" + std::to_string(entry.cases) + " cases)", entry.seconds, TJunitCase::TOutcome::Passed, "", ""};
  if (const std::optional<std::string> reason = SkippedBecause(entry.verdict)) {
    c.outcome = TJunitCase::TOutcome::Skipped;
    c.message = *reason;
  } else if (entry.failure) {
    const results::TFuzzFailureFields& failure = *entry.failure;
    c.outcome = TJunitCase::TOutcome::Failed;
    // When the check is named it becomes the message; the reason is not lost, as it opens the
    // details either way.
    c.message = failure.check.empty() ? failure.reason : failure.check;
    c.details = InputDetails(failure.reason, failure.patternHex, failure.textHex, failure.offset,
                             std::to_string(failure.expected), AnswerText(failure.returned)) +
                "seed: " + std::to_string(failure.seed) + ", case " + std::to_string(failure.caseNumber) + "\n" +
                (entry.replayCommand ? "replay: " + *entry.replayCommand + "\n" : std::string());
  } else if (entry.verdict != "Passed") {
    // An entry can have failed without a recorded failing call. Its verdict is then all there is
    // to show, and the case must not be left as passed.
    c.outcome = TJunitCase::TOutcome::Failed;
    c.message = entry.verdict;
  }
  suite.cases.push_back(std::move(c));
  return suite;
}

// Works from the table's JSON entries, not its formatted rows, because the cases need the failing
// input and answers as typed fields.
std::string WriteJunitDocument(const TResultTable& table, const TContextSource&) {
  std::vector<TJunitSuite> suites;
  for (const nlohmann::ordered_json& entry : table.entries) {
    const TReadJson read(entry);
    const results::TPlace place{&JUNIT_SOURCE, "entry"};
    // Every kind but Validation is read as a fuzz entry, which relies on the two kinds listed in
    // the registration below. Another kind added there needs its own branch here.
    if (table.kind == results::TDocumentKind::Validation)
      suites.push_back(ValidationSuite(results::ReadAs<results::TValidationEntry>(read, place)));
    else
      suites.push_back(FuzzSuite(results::ReadAs<results::TFuzzEntry>(read, place)));
  }
  return JunitDocument(std::string("quarvel-cli ") + results::KindName(table.kind), suites);
}

}  // namespace
}  // namespace quarvel::cli

QUARVEL_RESULT_WRITER(Junit, {"junit", "junit (JUnit XML, the test report CI services show)", 5, false,
                              quarvel::cli::WriteJunitDocument,
                              {quarvel::results::TDocumentKind::Validation, quarvel::results::TDocumentKind::Fuzz}})
