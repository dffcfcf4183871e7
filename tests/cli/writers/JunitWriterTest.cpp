// JUnit XML of a validation: a testsuite per entry, a testcase per test of
// the battery, the failing test with its input, the tests after it
// skipped, and no byte of a candidate's input that breaks the XML.
#include <gtest/gtest.h>

#include "cli/ResultWriters.h"
#include "harness/ValidationTestTable.h"
#include "results/ValidationDocument.h"

namespace quarvel::testing {
namespace {

// Turns validation entries into JUnit XML and checks the text itself by searching for fragments,
// without an XML parser. Entry builds an entry from a name and a verdict, Written wraps entries in
// a table and runs the writer, and Count tallies repeated elements. Expected totals come from
// ValidationTestCount, so they follow the battery when tests are added to it.
std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

std::string Written(const std::vector<results::TValidationEntry>& entries) {
  cli::TResultTable table;
  table.kind = results::TDocumentKind::Validation;
  for (const results::TValidationEntry& entry : entries) table.entries.push_back(results::ObjectJson(entry));
  return cli::ResultWriter("junit").write(table, [] { return nlohmann::ordered_json::object(); });
}

results::TValidationEntry Entry(const std::string& name, const std::string& verdict) {
  results::TValidationEntry entry;
  entry.name = name;
  entry.verdict = verdict;
  return entry;
}

TEST(JunitWriter, GivesEveryTestOfTheBatteryAsATestcase) {
  const std::string xml = Written({Entry("PosEx_RTLFixed", "Passed")});
  const int tests = ValidationTestCount();
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test: nothing may come before the XML declaration.
  EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites", 0), 0u);
  EXPECT_NE(xml.find("<testsuite name=\"PosEx_RTLFixed\" tests=\"" + std::to_string(tests) + "\" failures=\"0\""),
            std::string::npos);
  EXPECT_EQ(Count(xml, "<testcase "), static_cast<std::size_t>(tests));
  // The closing slash shows that a passed test has no child element.
  EXPECT_NE(xml.find("name=\"Validate1\"/>"), std::string::npos);
  EXPECT_NE(xml.find("name=\"Validate" + std::to_string(tests) + "\"/>"), std::string::npos);
}

TEST(JunitWriter, ReportsTheFailingTestWithItsInputAndSkipsTheRest) {
  results::TValidationEntry failed = Entry("PosEx", "Failed");
  results::TValidationFailure failure;
  // Tests 1 to 6 count as passed, 7 fails, and the remaining tests - 7 are reported as skipped.
  failure.test = 7;
  failure.reason = "wrong result";
  failure.offset = 1;
  failure.expected = 0;
  failure.returned = 6;
  failure.patternHex = "3c2601";  // "<&" and a control byte
  failure.textHex = "4142";
  failure.message = "test 7: wrong result";
  failed.failure = failure;
  const std::string xml =
      Written({failed, Entry("PosEx_Vell_IA32_6_a", "skipped: the processor lacks SSE2")});
  const int tests = ValidationTestCount();
  EXPECT_NE(xml.find("<testcase classname=\"PosEx\" name=\"Validate7\">\n      <failure message=\"wrong result\""),
            std::string::npos)
      << xml;
  // The control byte appears as the four characters \x01, since XML 1.0 does not allow that
  // character even as a numeric reference.
  EXPECT_NE(xml.find("pattern: &quot;&lt;&amp;\\x01&quot; (3 bytes)"), std::string::npos) << "escaped, no raw byte";
  EXPECT_NE(xml.find("expected: 0\nreturned: 6"), std::string::npos);
  EXPECT_EQ(Count(xml, "<skipped message=\"not run: Validate7 failed\"/>"), static_cast<std::size_t>(tests - 7));
  EXPECT_NE(xml.find("<skipped message=\"the processor lacks SSE2\"/>"), std::string::npos);
  EXPECT_EQ(xml.find('\x01'), std::string::npos);
  // The skipped entry adds one testcase, not a whole battery. With 20 tests, the totals would be
  // 21 tests and 13 + 1 = 14 skipped.
  EXPECT_NE(xml.find("<testsuites name=\"quarvel-cli validation\" tests=\"" + std::to_string(tests + 1) +
                     "\" failures=\"1\" errors=\"0\" skipped=\"" + std::to_string(tests - 7 + 1) + "\">"),
            std::string::npos)
      << xml.substr(0, 200);
}

}  // namespace
}  // namespace quarvel::testing
